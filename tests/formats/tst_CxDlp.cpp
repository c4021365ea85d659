/*
 * Saves, reloads and damages small cxdlp files, checking them byte by byte and through the loader.
 * A four-layer source double and a preview double feed the CxDlp singleton, and saveFor picks the
 * layout by printer name and writes into one shared temporary directory. Some tests call the
 * layout and writer helpers directly, without a file. The singletons keep their state between
 * tests, so init puts the machine values and print summary back before each one. A test that loads
 * a file successfully frees the resulting Model itself.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "support/FileBytes.h"
#include "core/Model.h"
#include "formats/CxDlp.h"
#include "formats/CxDlpWriter.h"
#include "formats/CxdlpCheck.h"
#include "formats/CxdlpLayout.h"
#include "formats/SliceSaveInputs.h"
#include "support/PreviewDouble.h"
#include "settings/CurrentMachinePara.h"
#include "support/LayerSourceDouble.h"

#include <cstring>
#include <limits>
#include <memory>

using L = CxdlpLayout;

using FileBytes::contentOf;

namespace {
uint32_t le32(const QByteArray& b, int at)
{
    // Each byte goes through uint8_t first, because a plain char may be signed and a byte such as
    // 0xC8 would otherwise spread ones over the higher bytes.
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16
           | uint32_t(uint8_t(b[at + 3])) << 24;
}

// Writes the bytes of a file with its checksum dropped, then a new checksum
// over them: a damage the check cannot see.
bool rewriteWithChecksum(const QString& path, QByteArray bytes)
{
    // The array was passed by value, so the caller's copy keeps its old trailer.
    bytes.chop(4);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return false;
    // The file has to be closed before appendFileCrc opens it by path, or bytes still buffered
    // here would be left out of the checksum.
    f.close();
    return CxdlpCheck::appendFileCrc(path) == 0;
}
} // namespace

// The cxdlp files: their byte layouts in both versions and the layers a
// saved file gives back when opened.
class TestCxDlp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test runs this before every test function and again for every data row, while
    // initTestCase runs once.
    void init();

    void modelCodesAndLayouts_data();
    void modelCodesAndLayouts();
    void lineRecordBits();
    void linesSplitAtColumnEnds();
    void numberTexts_data();
    void numberTexts();
    void previewRuns();
    void version3Layout();
    void version3SpeedsAreRounded_data();
    void version3SpeedsAreRounded();
    void version4Layout();
    void roundTrip_data();
    void roundTrip();
    void mirroredVersion4();
    void otherPrinterRefused();
    void missingLayerRefused();
    void damagedFileRefused();
    void lineCountBeyondFileRefused();
    void numberTextOfAnotherKindRefused_data();
    void numberTextOfAnotherKindRefused();
    void heightsAndIndices();
    void bottomCountOfAnyStoredFloat_data();
    void bottomCountOfAnyStoredFloat();

private:
    // Gives the path of the saved file, or a null string when the save reports an error.
    QString saveFor(const QString& machineType, const QString& name);

    QTemporaryDir home;
    // Shared by the whole run, so a later save under a name already used replaces the earlier
    // file.
    QTemporaryDir dir;
    std::unique_ptr<PreviewDouble> preview;
    // Replaced before each test. SliceFileFormat is handed only the raw pointer, so this member
    // has to keep the object alive while a save runs.
    std::unique_ptr<LayerSourceDouble> source;
};

void TestCxDlp::initTestCase()
{
    // Set ahead of the first getInstance call in this class, so that settings looked up through
    // the XDG path land in the temporary directory and not in the user's own.
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    preview.reset(new PreviewDouble);
}

void TestCxDlp::init()
{
    // Four layers of 40 x 24 pixels, each 0.05 thick. The byte offsets and counts expected further
    // down follow from these numbers.
    source.reset(new LayerSourceDouble(4, 40, 24, 0.05f));
    source->noiseColumns = 3;
    SliceFileFormat::setLayerSource(source.get());
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->resolutionX = 40;
    m->resolutionY = 24;
    m->machineWidth = 68.04;
    m->machineDepth = 120;
    m->machineHeight = 200.7;
    // mirroredVersion4 changes this value and otherPrinterRefused clears the flag below. Without
    // the reset here the tests would depend on the order they run in.
    m->projectType = QStringLiteral("Normal");
    m->isZIDUV = true;
    m->bImageBlur = false;
    m->imageBlurPixel = 0;
    m->normalLightIntensityPWM = 255;
    m->bottomLightIntensityPWM = 200;
    preview->editPrintSummary([](PrintSummary& s) {
        // With two bottom layers, layers 0 and 1 are exposed for 30 s and layers 2 and 3 for 2.5
        // s, which version4Layout checks entry by entry.
        s.layerHeight = 0.05;
        s.normalExposureTime = 2.5;
        s.bottomLayerExposureTime = 30;
        s.bottomLayerCount = 2;
        s.lightOffTime = 1;
        s.bottomLightOffTime = 3;
        s.normalLayerLiftSpeed = 120;
        s.normalLayerLiftHeight = 6;
        s.printWaitMode = 1;
    });
}

QString TestCxDlp::saveFor(const QString& machineType, const QString& name)
{
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->machineType = machineType;
    // The machine type must already be set when this is called, and the call must come before
    // save, since the type decides between the version 3 and version 4 layout.
    CxDlp::getInstance()->onMachineTypeChanged();
    const QString path = dir.filePath(name);
    const int code = CxDlp::getInstance()->save(path);
    return code == 0 ? path : QString();
}

void TestCxDlp::modelCodesAndLayouts_data()
{
    QTest::addColumn<QString>("machineType");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("version");
    QTest::newRow("mage pro") << "ZIDUV-MAGE PRO" << "CL-103" << 4;
    QTest::newRow("one") << "ZIDUV-ONE" << "CL-60" << 3;
    QTest::newRow("cl-103l") << "CREALITY CL-103L" << "CREALITY CL-103L" << 4;
    // A name outside the list gets an empty code and falls back to layout version 3.
    QTest::newRow("unlisted") << "ZIDUV-OTHER" << "" << 3;
}

void TestCxDlp::modelCodesAndLayouts()
{
    QFETCH(QString, machineType);
    QFETCH(QString, code);
    QFETCH(int, version);
    QCOMPARE(L::modelCodeFor(machineType), code);
    QCOMPARE(L::layoutVersionFor(machineType), version);
    // The way back from code to name is tried only where there is a code to start from.
    if (!code.isEmpty())
        QCOMPARE(L::machineTypeFor(code), machineType);
}

void TestCxDlp::lineRecordBits()
{
    // x and y start are the largest values their 14 and 13 bits hold, so a field one bit too
    // narrow or shifted would show. The y start lies above the y end here: packing takes the
    // values as they are and does not order them.
    const L::Line line{16383, 8191, 5, 0xAB};
    char packed[L::kLineBytes];
    L::packLine(line, packed);
    // y start 8191 in bits 47..35, y end 5 in 34..22, x in 21..8, grey last.
    QCOMPARE(QByteArray(packed, 6), QByteArray("\xFF\xF8\x01\x7F\xFF\xAB", 6));
    QCOMPARE(L::unpackLine(packed), line);
}

void TestCxDlp::linesSplitAtColumnEnds()
{
    // 2 x 3: column 0 lit at the bottom, column 1 lit at the top, same grey;
    // a single pixel in the bottom-right corner of another grey.
    const uint16_t image[] = {0, 7, 0, 0, 7, 9};
    // Read column by column, the last pixel of column 0 and the first of column 1 follow each
    // other with the same grey 7. They must still become two lines, as a line record holds a
    // single x.
    const std::vector<L::Line> lines = L::buildLayerLines(image, 2, 3);
    const std::vector<L::Line> expected{{0, 2, 2, 7}, {1, 0, 0, 7}, {1, 2, 2, 9}};
    QCOMPARE(lines.size(), expected.size());
    for (size_t k = 0; k < lines.size(); ++k)
        QVERIFY(lines[k] == expected[k]);
    // The region is the bottom row, where greys 7 and 9 touch. Differing greys do not split a
    // region, and the lit pixel at the top has no lit neighbour.
    QCOMPARE(L::largestLitRegion(image, 2, 3), 2u);
}

void TestCxDlp::numberTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("bytes");
    // The text is a big-endian byte count followed by two bytes per character: four characters
    // give 8. The literal is cut before digits because a hex escape would swallow them, and the
    // explicit size keeps the embedded zeros.
    QTest::newRow("0.05") << 0.05 << QByteArray("\x00\x00\x00\x08\x00" "0\x00.\x00" "0\x00" "5", 12);
    QTest::newRow("68.04") << 68.04 << QByteArray("\x00\x00\x00\x0A\x00" "6\x00" "8\x00.\x00" "0\x00" "4", 14);
    // The count still covers both characters of "-2", so it is 4. The digit moves to the front and
    // the place it leaves is filled with zeros.
    QTest::newRow("minus dropped") << -2.0 << QByteArray("\x00\x00\x00\x04\x00" "2\x00\x00", 8);
}

void TestCxDlp::numberTexts()
{
    QFETCH(double, value);
    QFETCH(QByteArray, bytes);
    const QByteArray text = L::numberToWideText(value);
    QCOMPARE(text, bytes);
    // A negative value cannot be read back, since its sign is gone. mid(4) skips the byte count,
    // which wideTextToFloat does not expect.
    if (value > 0)
        QCOMPARE(L::wideTextToFloat(text.mid(4)), float(value));
}

void TestCxDlp::previewRuns()
{
    // One pixel wider than the longest run, so the encoder has to close a run and start again.
    // Lengths are stored less one: 4095 becomes 4094, or 0xFFE, and with 0x3000 gives the bytes FE
    // 3F.
    QImage image(4096, 1, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    // One run of 4095 (flag bit 5 set, then 0x3000 | 4094) and one pixel.
    QCOMPARE(L::encodePreviewRuns(image), QByteArray("\xFF\xFF\xFE\x3F\xDF\xFF", 6));
    QImage two(2, 1, QImage::Format_RGB32);
    two.fill(qRgb(0, 4, 0)); // green's lowest bit is the run flag
    // Green 4 becomes 1 in its six bits, which is exactly bit 5 of the pixel. It is cleared so
    // that the pixel is not taken for a run, and two equal pixels are written singly.
    QCOMPARE(L::encodePreviewRuns(two), QByteArray("\x00\x00\x00\x00", 4));
}

void TestCxDlp::version3Layout()
{
    const QString path = saveFor(QStringLiteral("ZIDUV-ONE"), QStringLiteral("v3.cxdlp"));
    QVERIFY(!path.isEmpty());
    // The file stores each layer's wall thickness: the run measures it.
    QVERIFY(source->slicedWithWallThickness);
    const QByteArray b = contentOf(path);
    // The count 9 includes the terminating zero of the magic text. With the two version bytes the
    // head is 4 + 9 + 2 = 15 bytes long.
    QCOMPARE(b.left(15), QByteArray("\x00\x00\x00\x09" "CXSW3DV2\x00\x00\x03", 15));
    QCOMPARE(b.mid(15, 10), QByteArray("\x00\x00\x00\x06" "CL-60\x00", 10));
    // Layer count 4, width 40 and height 24, as big-endian 16-bit words.
    QCOMPARE(b.mid(25, 6), QByteArray("\x00\x04\x00\x28\x00\x18", 6));
    QCOMPARE(b.mid(31, 4), QByteArray("\x00\x00\x00\xC8", 4)); // 200.7 truncated
    // Everything before the number texts has a fixed size for this printer code, so the sum lands
    // on the first of them. A code of another length would move it.
    int at = 31 + 64 + 26914 + 2 * 168202;
    QCOMPARE(b.mid(at - 2, 2), QByteArray("\r\n"));
    QCOMPARE(b.mid(at, 4 + 10), QByteArray("\x00\x00\x00\x0A\x00" "6\x00" "8\x00.\x00" "0\x00" "4", 14));
    // Steps over the three number texts, each with its 4-byte count: "68.04" takes 10 bytes, "120"
    // takes 6 and "0.05" takes 8.
    at += 14 + 4 + 6 + 4 + 8;
    // Exposure x 10, light-off, bottom exposure, bottom count, ... PWMs.
    QCOMPARE(b.mid(at, 8), QByteArray("\x00\x19\x00\x01\x00\x1E\x00\x02", 8));
    QCOMPARE(b.mid(at + 14, 2), QByteArray("\x00\x02", 2)); // 120 mm/min / 60
    // The bottom layers' PWM of 200 comes first, then the normal 255.
    QCOMPARE(b.mid(at + 18, 4), QByteArray("\x00\xC8\x00\xFF", 4));
    at += 22 + 4 * 4;
    QCOMPARE(b.mid(at, 2), QByteArray("\r\n"));
    QCOMPARE(b.mid(at + 2, 11), QByteArray("\x00\x00\x00\x07v1.9.5\x00", 11));
    // The closing text takes 4 + 7 bytes and the checksum the last 4, hence 15 from the end.
    QCOMPARE(b.right(15).left(11), QByteArray("\x00\x00\x00\x07" "CXSW3D\x00", 11));
    QCOMPARE(CxdlpCheck::checkFileIntegrity(path), 0);
}

void TestCxDlp::version3SpeedsAreRounded_data()
{
    QTest::addColumn<double>("mmPerMinute");
    QTest::addColumn<int>("stored");
    // 50 / 60 is 0.83. Cutting the fraction off would store 0, a lift that does not move; rounding
    // stores 1.
    QTest::newRow("slow lift stays moving") << 50.0 << 1;
    QTest::newRow("half rounds up") << 90.0 << 2;
    QTest::newRow("below half rounds down") << 200.0 << 3;
    // 179 / 60 is 2.98, which truncation would turn into 2.
    QTest::newRow("just under a whole") << 179.0 << 3;
    QTest::newRow("still") << 0.0 << 0;
}

void TestCxDlp::version3SpeedsAreRounded()
{
    QFETCH(double, mmPerMinute);
    QFETCH(int, stored);
    SliceSaveInputs in;
    in.hasSummary = true;
    // All three speeds get the same value, so one expected number serves for each of the words
    // read below.
    in.summary.bottomLayerLiftSpeed = mmPerMinute;
    in.summary.normalLayerLiftSpeed = mmPerMinute;
    in.summary.normalLayerDropSpeed = mmPerMinute;
    const QByteArray block = CxDlpWriter::printBlockV3(in);
    QCOMPARE(block.size(), 22);
    // Bottom lift, lift and drop speed, big-endian words 5, 7 and 8.
    for (int word : {5, 7, 8})
        QCOMPARE(int(CxdlpLayout::be16(block.constData() + 2 * word)), stored);
}

void TestCxDlp::version4Layout()
{
    const QString path = saveFor(QStringLiteral("ZIDUV-MAGE PRO"), QStringLiteral("v4.cxdlp"));
    QVERIFY(!path.isEmpty());
    const QByteArray b = contentOf(path);
    QCOMPARE(b.mid(13, 2), QByteArray("\x00\x04", 2));
    const int h = 15 + 4 + 7; // "CL-103" and its zero
    // From here the header is little-endian, unlike the head before it: 40 is stored as 28 00.
    QCOMPARE(b.mid(h, 4), QByteArray("\x28\x00\x18\x00", 4));
    QCOMPARE(le32(b, h + 36), 4u);
    QCOMPARE(le32(b, h + 28), uint32_t(h + 80));
    QCOMPARE(le32(b, h + 56), 68u);
    QCOMPARE(le32(b, h + 76), 76u);
    const uint32_t table = le32(b, h + 32);
    // The layer table follows directly on a block of 76 bytes whose own offset stands at h + 72.
    QCOMPARE(table, le32(b, h + 72) + 76);
    for (int i = 0; i < 4; ++i) {
        // One table entry is 40 bytes: height at 0, exposure at 4, data offset at 12 and data size
        // at 16.
        const int e = int(table) + 40 * i;
        float z = 0, exposure = 0;
        const uint32_t zBits = le32(b, e), exposureBits = le32(b, e + 4);
        // The bits are copied because a value cast would convert the integer to a float instead of
        // reinterpreting it.
        std::memcpy(&z, &zBits, 4);
        std::memcpy(&exposure, &exposureBits, 4);
        QCOMPARE(z, source->layerTopHeight(i));
        QCOMPARE(exposure, i < 2 ? 30.0f : 2.5f);
        const uint32_t offset = le32(b, e + 12);
        // Layer data is packed without gaps. The first block starts behind the four entries, 4 *
        // 40 = 160 bytes after the table start, and each later one where the previous block ends.
        QCOMPARE(offset, i == 0 ? table + 160 : le32(b, e - 40 + 12) + le32(b, e - 40 + 16));
    }
    const uint32_t crc = CxdlpCheck::trailerCrc(0, b.constData(), b.size() - 4);
    // The checksum is stored big-endian in this version too, although the header fields are
    // little-endian.
    const char trailer[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
    QCOMPARE(b.right(4), QByteArray(trailer, 4));
}

void TestCxDlp::roundTrip_data()
{
    QTest::addColumn<QString>("machineType");
    QTest::addColumn<int>("version");
    QTest::newRow("version 3") << "ZIDUV-ONE" << 3;
    QTest::newRow("version 4") << "CREALITY CL-103" << 4;
}

void TestCxDlp::roundTrip()
{
    QFETCH(QString, machineType);
    QFETCH(int, version);
    const QString path = saveFor(machineType, QStringLiteral("round.cxdlpv4"));
    QVERIFY(!path.isEmpty());
    CxDlp* f = CxDlp::getInstance();
    QCOMPARE(f->load(path, nullptr), 0);
    QCOMPARE(f->fileVersion, version);
    QCOMPARE(f->layerCount, 4);
    QCOMPARE(f->width, 40);
    QCOMPARE(f->height, 24);
    QCOMPARE(f->layerHeight, 0.05f);
    QCOMPARE(f->displayWidth, 68.04f);
    for (int i = 0; i < 4; ++i) {
        std::vector<uint8_t> got(40 * 24, 0);
        QCOMPARE(f->decodeLayer(i, got.data()), 0);
        const std::vector<uint16_t> want = source->image(i);
        for (size_t k = 0; k < got.size(); ++k) {
            // Version 3 gives back the low eight bits unchanged, while version 4 loses the lowest
            // bit: a grey of 255 returns as 255 from the first and as 254 from the second.
            const int expected = version == 3 ? want[k] & 0xFF : (want[k] >> 1) << 1;
            if (got[k] != expected)
                QFAIL(qPrintable(QStringLiteral("layer %1 pixel %2: %3, wanted %4").arg(i).arg(k).arg(got[k]).arg(expected)));
        }
    }
    // Loading writes the file's values into the print summary. The total layer count and machine
    // type were not set by init, so they show that this happened.
    const PrintSummary s = preview->printSummary();
    QCOMPARE(s.totalLayer, 4);
    QCOMPARE(s.machineType, machineType);
    QCOMPARE(s.bottomLayerCount, 2);
    QCOMPARE(int(s.bottomLayerExposureTime), 30);
    // Version 3 keeps tenths of a second.
    QCOMPARE(s.normalExposureTime, 2.5);
    // One retract speed for every layer.
    QCOMPARE(s.bottomLayerDropSpeed, s.normalLayerDropSpeed);
    // The cast gives delete the real type, so the Model's destructor runs. The pointer is cleared
    // because the singleton outlives this test and would keep a dangling one.
    delete static_cast<Model*>(f->result);
    f->result = nullptr;
}

void TestCxDlp::mirroredVersion4()
{
    CurrentMachinePara::getInstance()->projectType = QStringLiteral("LCD_mirror");
    const QString path = saveFor(QStringLiteral("ZIDUV-MAGE"), QStringLiteral("mirror.cxdlp"));
    QVERIFY(!path.isEmpty());
    // One flip is recorded for the whole save, not one for each of the four layers.
    QCOMPARE(source->flips, std::vector<int>{0});
    const QString v3 = saveFor(QStringLiteral("ZIDUV-ONE"), QStringLiteral("mirror3.cxdlp"));
    QVERIFY(!v3.isEmpty());
    // The list held a 0 after the first save, so the empty list also shows that the double starts
    // it afresh for each save.
    QVERIFY(source->flips.empty());
}

void TestCxDlp::otherPrinterRefused()
{
    CurrentMachinePara::getInstance()->isZIDUV = false;
    QVERIFY(saveFor(QStringLiteral("SOME OTHER"), QStringLiteral("other.cxdlp")).isEmpty());
    // A refused save leaves no file behind.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("other.cxdlp"))));
    QVERIFY(CxDlp::getInstance()->errorText.contains(QLatin1String("SOME OTHER")));
    // The newer printers need no flag.
    QVERIFY(!saveFor(QStringLiteral("CREALITY CL-103"), QStringLiteral("other.cxdlp")).isEmpty());
}

void TestCxDlp::missingLayerRefused()
{
    const QString path = dir.filePath(QStringLiteral("missing.cxdlp"));
    QFile older(path);
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("older");
    older.close();
    // Layers are counted from zero here and from one in the message, so layer 2 is reported as
    // "Layer 3".
    source->failingLayer = 2;
    for (const char* type : {"ZIDUV-ONE", "ZIDUV-MAGE"}) {
        QVERIFY(saveFor(QString::fromLatin1(type), QStringLiteral("missing.cxdlp")).isEmpty());
        QVERIFY(CxDlp::getInstance()->errorText.contains(QLatin1String("Layer 3")));
        // The failed save leaves the file already stored under that name as it was, in both
        // layouts.
        QCOMPARE(contentOf(path), QByteArray("older"));
    }
}

void TestCxDlp::damagedFileRefused()
{
    const QString path = saveFor(QStringLiteral("ZIDUV-ONE"), QStringLiteral("damaged.cxdlp"));
    QByteArray b = contentOf(path);
    // Byte 200 lies well behind the magic text and version word, so the file is still recognised
    // as version 3 and the checksum is what gives the change away.
    b[200] = char(b[200] ^ 1);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(b);
    f.close();
    QCOMPARE(CxDlp::getInstance()->load(path, nullptr), -1);
}

void TestCxDlp::lineCountBeyondFileRefused()
{
    const QString path = saveFor(QStringLiteral("ZIDUV-ONE"), QStringLiteral("count.cxdlp"));
    QByteArray b = contentOf(path);
    // The first layer's line count sits after the extra block and its marker.
    const int extraEnd = b.indexOf(QByteArray("\xFF", 1) + char(0) + char(0) + "\r\n", 300000);
    // indexOf gives -1 when the marker is absent, and the replacement below would then hit the
    // wrong bytes. The search starts at 300000 to pass over most of the image data, which could
    // hold the same bytes.
    QVERIFY(extraEnd > 0);
    const int count = extraEnd + 3 + 2 + 4;
    // The largest signed 32-bit number. At 6 bytes a line it asks for about 12.9 billion bytes, a
    // product that does not fit 32 bits either.
    b.replace(count, 4, QByteArray("\x7F\xFF\xFF\xFF", 4));
    QVERIFY(rewriteWithChecksum(path, b));
    // The code differs from the -1 of a failed checksum, so the load got past that check and
    // stopped at the count.
    QCOMPARE(CxDlp::getInstance()->load(path, nullptr), -3);
}

void TestCxDlp::numberTextOfAnotherKindRefused_data()
{
    // Offsets of one character inside the three number texts of the file
    // that version3Layout reads: "68.04", "120", "0.05".
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("message");
    // Past the 4-byte count, characters take two bytes with the low one second. Offset 7 is the
    // low byte of the second character, turning "68.04" into "6x.04".
    QTest::newRow("display width") << 7 << R"("display width" is not a number ("6x.04"))";
    QTest::newRow("display depth") << 14 + 7 << R"("display depth" is not a number ("1x0"))";
    // The first two texts take 14 + 10 = 24 bytes, and offset 9 within the third is its third
    // character.
    QTest::newRow("layer height") << 24 + 9 << R"("layer height" is not a number ("0.x5"))";
}

// The file's checksum holds: its number texts are what the writer refuses.
void TestCxDlp::numberTextOfAnotherKindRefused()
{
    QFETCH(int, offset);
    QFETCH(QString, message);
    const QString path = saveFor(QStringLiteral("ZIDUV-ONE"), QStringLiteral("texts.cxdlp"));
    QVERIFY(!path.isEmpty());
    QByteArray b = contentOf(path);
    const int texts = 31 + 64 + 26914 + 2 * 168202;
    b[texts + offset] = 'x';
    QVERIFY(rewriteWithChecksum(path, b));
    // Has to be announced before the load. Qt Test also fails the test if the warning never
    // arrives.
    QTest::ignoreMessage(QtWarningMsg, qPrintable("file refused: " + message));
    QCOMPARE(CxDlp::getInstance()->load(path, nullptr), MeshLoaderBase::errOwnMessage);
    QCOMPARE(CxDlp::getInstance()->errorText, "The file cannot be opened: its value " + message + ".");
}

void TestCxDlp::heightsAndIndices()
{
    const QString path = saveFor(QStringLiteral("ZIDUV-ONE"), QStringLiteral("heights.cxdlp"));
    CxDlp* f = CxDlp::getInstance();
    QCOMPARE(f->load(path, nullptr), 0);
    int index = 0;
    f->paintPreviewGetHeightIndex(-1.0f, index);
    // A negative height gives the layer count, 4, and not the first index.
    QCOMPARE(index, 4);
    f->paintPreviewGetHeightIndex(0.07f, index);
    // 0.07 is 1.4 layer heights up and gives 2.
    QCOMPARE(index, 2);
    f->paintPreviewGetHeightIndex(9.0f, index);
    // 9 is far above the print's total height of 0.2 and is held at the last layer's index, 3.
    QCOMPARE(index, 3);
    float z = 0;
    f->paintPreviewGetIndexHeight(9, z);
    // An index past the end gives the full height of the print.
    QCOMPARE(z, 4 * 0.05f);
    delete static_cast<Model*>(f->result);
    f->result = nullptr;
}

void TestCxDlp::bottomCountOfAnyStoredFloat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("bottomCount");
    // Version 4 stores the bottom layer count as a float; the fuzz target
    // found files holding NaN and 1.5e13 there.
    QTest::newRow("not a number") << "bottom-count-nan.cxdlp" << 0;
    // Converting a float outside the range of int is undefined in C++, so the loader has to bound
    // the value first. 1.5e13 ends at the largest int, and the NaN above becomes 0.
    QTest::newRow("beyond an int") << "bottom-count-huge.cxdlp" << std::numeric_limits<int>::max();
}

void TestCxDlp::bottomCountOfAnyStoredFloat()
{
    QFETCH(QString, name);
    QFETCH(int, bottomCount);
    CxDlp* f = CxDlp::getInstance();
    // An odd bottom count alone does not make the load fail.
    QCOMPARE(f->load(QStringLiteral(VOLMIRAX_FIXTURES "/damaged/") + name, nullptr), 0);
    QCOMPARE(preview->printSummary().bottomLayerCount, bottomCount);
    delete static_cast<Model*>(f->result);
    f->result = nullptr;
}

QTEST_MAIN(TestCxDlp)
#include "tst_CxDlp.moc"
