/*
 * Runs layers from a synthetic source through the codec and through whole saved files. Before each
 * test a small job is set up in the shared machine settings, the preview's print summary and the
 * static layer source; the format singleton then writes it to a temporary directory. Some tests
 * compare the file's bytes at fixed offsets, others load it again and compare pixels with the
 * source. Since the settings and the format object outlive a test, the setup has to write again
 * what a test may have changed, and a test that loads a file has to release the model it got.
 */
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "support/FileBytes.h"
#include "core/Model.h"
#include "core/SliceFileOutput.h"
#include "formats/CxdlpLayout.h"
#include "formats/GooDlpFormat.h"
#include "formats/GooLayerCodec.h"
#include "formats/GooWriter.h"
#include "support/PreviewDouble.h"
#include "settings/CurrentMachinePara.h"
#include "slicer/LayerRunImage.h"
#include "support/LayerSourceDouble.h"

#include <algorithm>
#include <memory>

using GooLayerCodec::Bytes;

using FileBytes::contentOf;

namespace {
// Floats are stored as their IEEE bits in big-endian order. The bits are put together as an
// integer first and then copied with memcpy, because reading them through a float pointer would
// break the aliasing rules.
float beF32(const QByteArray& b, int at)
{
    const uint32_t bits = CxdlpLayout::be32(b.constData() + at);
    float v = 0;
    std::memcpy(&v, &bits, 4);
    return v;
}

// The pixel a reader shows at (x, y) of a layer stored with the flips.
uint8_t shown(const LayerSourceDouble& s, int layer, int x, int y)
{
    return uint8_t(s.image(layer)[size_t(y) * size_t(s.width) + size_t(x)] & 0xFF);
}
} // namespace

// The goo and prz files: run codes, head and layer layout, and the layers
// a saved file gives back when opened.
class TestGooDlpFormat : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase once, but init before each test function and again before each
    // data row, so a row that changes the printer or the project type does not affect the next
    // one.
    void initTestCase();
    void init();

    void runCodes_data();
    void runCodes();
    void decodeRoundTrip();
    void runImageCodesAsItsSamples_data();
    void runImageCodesAsItsSamples();
    void layersAsRunsGiveTheSameFile_data();
    void layersAsRunsGiveTheSameFile();
    void decoderStaysInsideBuffers();
    void checksum();
    void flips_data();
    void flips();
    void headLayout();
    void roundTrip_data();
    void roundTrip();
    void przHasNoDifferenceCodes();
    void missingLayerKeepsOlderFile();
    void damagedLayerCount();
    void copyTakesTheEditedValues();
    void progressRisesWhileWriting();
    void slicedWithoutWallThickness();
    void largeJobRoundTrip();

private:
    QString save(const QString& name);

    QTemporaryDir home;
    QTemporaryDir dir;
    std::unique_ptr<PreviewDouble> preview;
    // The static layer source holds a plain pointer to this object. Whoever replaces it must
    // register the new one before the next save, or the writer would follow a pointer to a deleted
    // source.
    std::unique_ptr<LayerSourceDouble> source;
};

void TestGooDlpFormat::initTestCase()
{
    // Has to come before the preview and the settings are first created here, so that whatever
    // looks up its configuration directory through this variable finds the temporary one and not
    // the user's.
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    preview.reset(new PreviewDouble);
}

void TestGooDlpFormat::init()
{
    // Five layers of 36 x 20 samples, 0.05 apart. The resolution below must agree with this size,
    // and the layer height with the print summary's.
    source.reset(new LayerSourceDouble(5, 36, 20, 0.05f));
    source->noiseColumns = 2;
    SliceFileFormat::setLayerSource(source.get());
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->resolutionX = 36;
    m->resolutionY = 20;
    m->machineWidth = 72;
    m->machineDepth = 40;
    m->machineHeight = 150;
    m->machineType = QStringLiteral("Some Printer");
    m->projectType = QStringLiteral("Normal");
    m->normalLightIntensityPWM = 255;
    m->bottomLightIntensityPWM = 250;
    m->resinUnit = QStringLiteral("$/ml");
    preview->editPrintSummary([](PrintSummary& s) {
        s.layerHeight = 0.05;
        s.normalExposureTime = 2.5;
        s.bottomLayerExposureTime = 30;
        s.bottomLayerCount = 2;
        s.volume = 1.5;
        s.printWaitMode = 0;
        s.normalRestTimeAfterLift = 1;
    });
}

QString TestGooDlpFormat::save(const QString& name)
{
    const QString path = dir.filePath(name);
    // An empty string stands for a failed save, which is why callers test isEmpty before they open
    // the path. A name used again in the same run replaces the earlier file.
    return GooDlpFormat::getInstance()->save(path) == 0 ? path : QString();
}

void TestGooDlpFormat::runCodes_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("goo");
    QTest::addColumn<QByteArray>("code");
    // The first byte holds the kind in its top two bits (0 dark, 1 grey, 2 difference, 3 lit),
    // then the number of further length bytes, then the low four bits of the length. Here 0x50 is
    // grey with one length byte and low bits 0, 0x80 is the value, and 0x01 counts sixteens: 1 *
    // 16 + 0 = 16.
    QTest::newRow("grey 16") << 128 << 0 << 16 << true << QByteArray("\x50\x80\x01", 3);
    // A difference code uses its bits otherwise: the low four hold the size of the step, bit 4
    // says that a length byte follows and bit 5 that the step goes down. 0x95 is therefore a step
    // up by 5, and 0x03 the whole length.
    QTest::newRow("goo difference") << 5 << 0 << 3 << true << QByteArray("\x95\x03", 2);
    QTest::newRow("prz grey") << 5 << 0 << 3 << false << QByteArray("\x43\x05", 2);
    // Three length bytes, highest first: 0x010000 is 65536 sixteens, which makes 1048576. Two
    // bytes reach only 0xFFFFF, one less than this run.
    QTest::newRow("empty 1048576") << 0 << 200 << 1048576 << true << QByteArray("\x30\x01\x00\x00", 4);
    QTest::newRow("lit 4096") << 255 << 0 << 4096 << true << QByteArray("\xE0\x01\x00", 3);
    // One length byte ends at 4095, so 4096 is the shortest run that needs two: 0x0100 is 256
    // sixteens.
    QTest::newRow("equal value") << 7 << 7 << 1 << true << QByteArray("\xA0", 1);
    // From 10 to 3 is a step down by 7: 0xB7 has both the down bit and the length bit set, and
    // 0x14 is the length 20. The row above has a step of 0 and length 1, which needs no length
    // byte.
    QTest::newRow("down") << 3 << 10 << 20 << true << QByteArray("\xB7\x14", 2);
}

void TestGooDlpFormat::runCodes()
{
    QFETCH(int, value);
    QFETCH(int, previous);
    QFETCH(int, length);
    QFETCH(bool, goo);
    QFETCH(QByteArray, code);
    Bytes out;
    GooLayerCodec::putRun(value, previous, uint32_t(length), out, goo);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(out.data()), int(out.size())), code);
    // Decoding needs the previous value: put a run of it first.
    Bytes lead;
    // The leading run is written without difference codes, so it decodes to the same grey whatever
    // came before it. The code under test then starts from a known value.
    GooLayerCodec::putRun(previous, 0, 1, lead, false);
    lead.insert(lead.end(), out.begin(), out.end());
    // One byte more than the run, for the leading pixel. The filler 99 is not a value of any row,
    // so a last pixel that was never written fails the check.
    std::vector<uint8_t> decoded(size_t(length) + 1, 99);
    QCOMPARE(GooLayerCodec::decodeRuns(lead.data(), uint32_t(lead.size()), decoded.data(), uint32_t(length + 1)),
             uint32_t(length + 1));
    QCOMPARE(int(decoded[0]), previous);
    QCOMPARE(int(decoded[size_t(length)]), value);
}

void TestGooDlpFormat::decodeRoundTrip()
{
    const std::vector<uint16_t> image = source->image(3);
    // Both dialects must decode with the same function: the decoder is not told which one it gets,
    // since the prz codes are the goo codes without differences.
    for (bool goo : {true, false}) {
        Bytes out;
        GooLayerCodec::encodeImage(image.data(), uint32_t(image.size()), out, goo);
        std::vector<uint8_t> back(image.size(), 0);
        QCOMPARE(GooLayerCodec::decodeRuns(out.data(), uint32_t(out.size()), back.data(), uint32_t(back.size())),
                 uint32_t(image.size()));
        for (size_t k = 0; k < image.size(); ++k)
            QCOMPARE(int(back[k]), int(image[k] & 0xFF));
    }
}

void TestGooDlpFormat::runImageCodesAsItsSamples_data()
{
    // Rows of samples, each a list of (grey, length) runs.
    QTest::addColumn<int>("width");
    QTest::addColumn<QVector<QVector<int>>>("rows");
    QTest::newRow("dark") << 4 << QVector<QVector<int>>{{0, 4}, {0, 4}};
    // The first row ends in 128 and the second starts with it, so the image has one run of 4 + 3 =
    // 7 pixels there. Likewise 2 + 6 + 1 = 9 lit pixels span three rows. Coding row by row would
    // give other bytes.
    QTest::newRow("grey runs on over row ends")
        << 6 << QVector<QVector<int>>{{0, 2, 128, 4}, {128, 3, 130, 1, 255, 2}, {255, 6}, {255, 1, 0, 5}};
    // The step from 5 to 20 is 15, the largest that four bits hold; the one from 18 to 4 goes down
    // by 14. The 18 also runs on over the row end.
    QTest::newRow("small steps")
        << 5 << QVector<QVector<int>>{{3, 1, 5, 1, 20, 1, 18, 2}, {18, 1, 4, 1, 0, 3}};
    // 255 and 0x1FF share the low byte 0xFF, so the first row must become one lit run of 3, and
    // 0x100 with 0 one dark run of 3, although the run image keeps them apart.
    QTest::newRow("high byte ignored") << 3 << QVector<QVector<int>>{{255, 1, 0x1FF, 2}, {0x100, 1, 0, 2}};
    QTest::newRow("long rows") << 5000 << QVector<QVector<int>>{{0, 4999, 255, 1}, {255, 5000}, {7, 300, 0, 4700}};
}

void TestGooDlpFormat::runImageCodesAsItsSamples()
{
    QFETCH(int, width);
    QFETCH(QVector<QVector<int>>, rows);
    LayerRunImage runs;
    runs.reset(width, rows.size());
    std::vector<uint16_t> samples;
    for (const QVector<int>& row : rows) {
        int x = 0;
        for (int k = 0; k + 1 < row.size(); k += 2) {
            // Both ends of a run are inclusive, hence the - 1: a run of 4 from x = 2 covers 2 to
            // 5.
            runs.add(x, x + row[k + 1] - 1, int16_t(row[k]));
            samples.insert(samples.end(), size_t(row[k + 1]), uint16_t(row[k]));
            x += row[k + 1];
        }
        // The lengths of a row must add up to the width; otherwise the samples and the run image
        // would describe different pictures and the comparison below would mean nothing.
        QCOMPARE(x, width);
        runs.endRow();
    }
    for (bool goo : {true, false}) {
        Bytes fromSamples, fromRuns;
        GooLayerCodec::encodeImage(samples.data(), uint32_t(samples.size()), fromSamples, goo);
        GooLayerCodec::encodeRunImage(runs, fromRuns, goo);
        QCOMPARE(fromRuns, fromSamples);
    }
}

void TestGooDlpFormat::layersAsRunsGiveTheSameFile_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("printer");
    QTest::newRow("goo") << "goo" << "Some Printer";
    QTest::newRow("prz") << "prz" << "Some Printer";
    QTest::newRow("goo mars 4 dlp") << "goo" << "ELEGOO MARS 4 DLP";
}

void TestGooDlpFormat::layersAsRunsGiveTheSameFile()
{
    QFETCH(QString, suffix);
    QFETCH(QString, printer);
    CurrentMachinePara::getInstance()->machineType = printer;
    source->noiseColumns = 5;
    const QString fromSamples = save(QStringLiteral("samples.") + suffix);
    QVERIFY(!fromSamples.isEmpty());
    source->givesRuns = true;
    const QString fromRuns = save(QStringLiteral("runs.") + suffix);
    QVERIFY(!fromRuns.isEmpty());
    // Without this count the test could pass with both files made from samples: it shows that the
    // second save took all five layers as runs.
    QCOMPARE(source->runLayers.load(), 5);
    // All but the time of writing, which may have moved on.
    const auto undated = [](const QString& path) {
        // The fields before the time take 68 bytes, so bytes 68 to 91 are cut out. What follows
        // from 92 on is still compared, the printer name at 124 included.
        const int at = 4 + 8 + 32 + 24, width = 24;
        const QByteArray bytes = contentOf(path);
        return bytes.left(at) + bytes.mid(at + width);
    };
    QCOMPARE(undated(fromRuns), undated(fromSamples));
}

void TestGooDlpFormat::decoderStaysInsideBuffers()
{
    std::vector<uint8_t> image(8, 1);
    // 0xDF is a lit run with one length byte and low bits 15, so its length is 0x10 * 16 + 15 =
    // 271. The decoder is given room for 4 and must stop there; the fifth byte still holding 1
    // shows that it did.
    const uint8_t tooLong[] = {0xC0 | 0x10 | 0x0F, 0x10}; // 271 lit pixels
    QCOMPARE(GooLayerCodec::decodeRuns(tooLong, 2, image.data(), 4), 4u);
    QCOMPARE(int(image[4]), 1);
    // 0x05 is a dark run of 5. 0x70 announces a value byte and three length bytes, but the data
    // ends, so just the first 5 pixels count.
    const uint8_t cut[] = {0x05, 0x70}; // grey code without its value byte
    QCOMPARE(GooLayerCodec::decodeRuns(cut, 2, image.data(), 8), 5u);
}

void TestGooDlpFormat::checksum()
{
    const uint8_t bytes[] = {0x00, 0x01};
    // The bytes add up to 1, and inverting the bits of that in one byte gives 0xFE, which is 254.
    QCOMPARE(int(GooLayerCodec::gooChecksum(bytes, 2)), 254);
}

void TestGooDlpFormat::flips_data()
{
    QTest::addColumn<QString>("printer");
    QTest::addColumn<bool>("goo");
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<std::vector<int>>("flips");
    // The printer name is matched without regard to case: this row has it in lower case, the next
    // in capitals. The expected lists depend on all three inputs, as the same printer gets a flip
    // for goo and none for prz.
    QTest::newRow("mars 4 dlp goo") << "elegoo mars 4 dlp" << true << false << std::vector<int>{1};
    QTest::newRow("mars 4 dlp prz") << "ELEGOO MARS 4 DLP" << false << true << std::vector<int>{};
    QTest::newRow("saturn goo mirror") << "ELEGOO SATURN 3 Ultra" << true << true << std::vector<int>{0, 2};
    QTest::newRow("saturn prz mirror") << "ELEGOO MARS 4 MAX" << false << true << std::vector<int>{};
    QTest::newRow("other mirror") << "Other" << false << true << std::vector<int>{0};
    QTest::newRow("other") << "Other" << true << false << std::vector<int>{};
}

void TestGooDlpFormat::flips()
{
    QFETCH(QString, printer);
    QFETCH(bool, goo);
    QFETCH(bool, mirror);
    QFETCH(std::vector<int>, flips);
    QCOMPARE(GooWriter::flipsFor(printer, goo, mirror), flips);
}

void TestGooDlpFormat::headLayout()
{
    const QString path = save(QStringLiteral("head.goo"));
    QVERIFY(!path.isEmpty());
    const QByteArray b = contentOf(path);
    QCOMPARE(b.left(12), QByteArray("V3.0\x07\x00\x00\x00\x44\x4C\x50\x00", 12));
    QCOMPARE(b.mid(12, 16), QByteArray("VOLMIRAX V1.9.5\x00", 16));
    QCOMPARE(b.mid(124, 13), QByteArray("Some Printer\x00", 13));
    QCOMPARE(b.mid(27106, 2), QByteArray("\r\n"));
    // The two line ends close the preview blocks, so their offsets pin the block sizes: from the
    // end of the first at 27108 to the second at 195308 lie 168200 bytes. Everything after them
    // would shift if a preview had another size.
    QCOMPARE(b.mid(195308, 2), QByteArray("\r\n"));
    QCOMPARE(CxdlpLayout::be32(b.constData() + 195310), 5u);
    QCOMPARE(CxdlpLayout::be16(b.constData() + 195314), uint16_t(36));
    QCOMPARE(CxdlpLayout::be16(b.constData() + 195316), uint16_t(20));
    QCOMPARE(beF32(b, 195320), 72.0f);
    QCOMPARE(beF32(b, 195332), 0.05f);
    QCOMPARE(beF32(b, 195361), 1.0f);
    QCOMPARE(CxdlpLayout::be32(b.constData() + 195373), 2u);
    QCOMPARE(CxdlpLayout::be16(b.constData() + 195441), uint16_t(250));
    // The summary's volume of 1.5 is stored a thousand times larger.
    QCOMPARE(beF32(b, 195450), 1500.0f);
    // The unit has a fixed field of 8 bytes: four characters, and zeros up to its end.
    QCOMPARE(b.mid(195462, 8), QByteArray("$/ml\x00\x00\x00\x00", 8));
    QCOMPARE(CxdlpLayout::be32(b.constData() + 195470), 195477u);
    // The first layer record: heights of layer 1, bottom exposure.
    const int r = GooWriter::kHeadSize;
    QCOMPARE(beF32(b, r + 2), 0.05f);
    QCOMPARE(beF32(b, r + 10), 30.0f);
    QCOMPARE(b.mid(r + 64, 2), QByteArray("\r\n"));
    // The stored size also counts the 0x55 byte before the codes and the checksum after them, so
    // the codes themselves are 2 bytes shorter.
    const uint32_t n = CxdlpLayout::be32(b.constData() + r + 66) - 2;
    QCOMPARE(uint8_t(b[r + 70]), uint8_t(0x55));
    const uint8_t* coded = reinterpret_cast<const uint8_t*>(b.constData()) + r + 71;
    // The checksum comes right after the last code and covers the codes alone, without the leading
    // 0x55.
    QCOMPARE(uint8_t(b[int(r + 71 + n)]), GooLayerCodec::gooChecksum(coded, n));
    QCOMPARE(b.right(11), GooWriter::ending());
}

void TestGooDlpFormat::roundTrip_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QString>("project");
    QTest::newRow("goo") << "goo" << "Some Printer" << "Normal";
    QTest::newRow("prz") << "prz" << "Some Printer" << "Normal";
    QTest::newRow("goo mirrored") << "goo" << "Some Printer" << "LCD_mirror";
    QTest::newRow("goo mars 4 dlp") << "goo" << "ELEGOO MARS 4 DLP" << "Normal";
    QTest::newRow("goo saturn mirrored") << "goo" << "ELEGOO SATURN 3 Ultra" << "LCD_mirror";
}

void TestGooDlpFormat::roundTrip()
{
    QFETCH(QString, suffix);
    QFETCH(QString, printer);
    QFETCH(QString, project);
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->machineType = printer;
    m->projectType = project;
    const QString path = save(QStringLiteral("round.") + suffix);
    QVERIFY(!path.isEmpty());
    // The double renders unflipped; the writer asked for the printer's flips.
    QCOMPARE(source->flips, GooWriter::flipsFor(printer, suffix == QLatin1String("goo"),
                                                project == QLatin1String("LCD_mirror")));
    GooDlpFormat* f = GooDlpFormat::getInstance();
    QCOMPARE(f->load(path, nullptr), 0);
    QCOMPARE(f->layerCount, 5);
    QCOMPARE(f->width, 36);
    QCOMPARE(f->height, 20);
    QCOMPARE(preview->printSummary().machineType, printer);
    QCOMPARE(preview->printSummary().bottomLayerCount, 2);
    // The reader undoes the flips: what it shows is the double's image with
    // the flips applied and then undone, which the double never applied.
    const std::vector<int> flips = source->flips;
    for (int i = 0; i < 5; ++i) {
        std::vector<uint8_t> got(36 * 20, 0);
        QCOMPARE(f->readLayerImage(got.data(), i), 0);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 36; ++x) {
                // With {1} and with {0, 2} the picture comes back upside down, so row 0 shows the
                // source's row 19; with {0} it comes back mirrored sideways, so column 0 shows
                // column 35. Without flips it matches directly.
                int sx = x, sy = y;
                // Undoing what was never applied mirrors the stored image.
                if (flips == std::vector<int>{1} || flips == std::vector<int>{0, 2})
                    sy = 19 - y;
                else if (flips == std::vector<int>{0})
                    sx = 35 - x;
                QCOMPARE(int(got[size_t(y * 36 + x)]), int(shown(*source, i, sx, sy)));
            }
    }
    // A successful load leaves a model in result that the test has to delete, through a cast to
    // its real type. Clearing the pointer keeps later users of the singleton from reaching the
    // deleted model.
    delete static_cast<Model*>(f->result);
    f->result = nullptr;
}

void TestGooDlpFormat::przHasNoDifferenceCodes()
{
    const QString goo = save(QStringLiteral("codes.goo"));
    const QString prz = save(QStringLiteral("codes.prz"));
    const auto codes = [](const QString& path) {
        const QByteArray b = contentOf(path);
        const int r = GooWriter::kHeadSize;
        const int n = int(CxdlpLayout::be32(b.constData() + r + 66)) - 2;
        return b.mid(r + 71, n);
    };
    const auto hasDifference = [](const QByteArray& coded) {
        // Walk the codes: a 0x80..0xBF first byte is a difference code.
        for (int at = 0; at < coded.size();) {
            const uint8_t c = uint8_t(coded[at++]);
            if ((c >> 6) == 2)
                return true;
            // Steps to the next code: one value byte if the kind is grey, plus as many length
            // bytes as bits 4 and 5 say. Difference codes count differently, but the walk has
            // already returned when it meets one.
            at += ((c >> 6) == 1 ? 1 : 0) + ((c >> 4) & 3);
        }
        return false;
    };
    // The goo file must contain a difference code, which proves that the layer has steps small
    // enough for one; without that the prz check below would hold for a layer that never offers
    // the choice.
    QVERIFY(hasDifference(codes(goo)));
    QVERIFY(!hasDifference(codes(prz)));
}

void TestGooDlpFormat::missingLayerKeepsOlderFile()
{
    const QString path = dir.filePath(QStringLiteral("older.goo"));
    QFile older(path);
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("older");
    older.close();
    // Layers count from 0 here and from 1 in the message, so layer 1 is reported as Layer 2.
    source->failingLayer = 1;
    QVERIFY(save(QStringLiteral("older.goo")).isEmpty());
    QVERIFY(GooDlpFormat::getInstance()->errorText.contains(QLatin1String("Layer 2")));
    QCOMPARE(contentOf(path), QByteArray("older"));
}

void TestGooDlpFormat::damagedLayerCount()
{
    const QString path = save(QStringLiteral("count.goo"));
    QByteArray b = contentOf(path);
    // Read in big-endian order this is 0x10000000, or 268435456 layers, while the file holds five.
    // The load has to refuse it and not trust the count.
    b.replace(195310, 4, QByteArray("\x10\x00\x00\x00", 4));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(b);
    f.close();
    QCOMPARE(GooDlpFormat::getInstance()->load(path, nullptr), -3);
    b.replace(0, 4, "V2.0");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(b);
    f.close();
    QCOMPARE(GooDlpFormat::getInstance()->load(path, nullptr), -3);
}

void TestGooDlpFormat::copyTakesTheEditedValues()
{
    const QString path = save(QStringLiteral("opened.goo"));
    QVERIFY(!path.isEmpty());
    GooDlpFormat* f = GooDlpFormat::getInstance();
    QCOMPARE(f->load(path, nullptr), 0);
    // The pixels are read before the copy, so the copy can later be compared with what the opened
    // file showed and not with the source.
    std::vector<std::vector<uint8_t>> layers(5, std::vector<uint8_t>(36 * 20, 0));
    for (int i = 0; i < 5; ++i)
        QCOMPARE(f->readLayerImage(layers[size_t(i)].data(), i), 0);
    preview->editPrintSummary([](PrintSummary& s) {
        s.bottomLayerExposureTime = 44;
        s.normalLayerLiftHeight = 7;
    });
    const QString target = dir.filePath(QStringLiteral("copy.goo"));
    QCOMPARE(f->copy(target), 0);
    QVERIFY(SliceFileOutput::temporaryFilesOf(target).isEmpty());
    const QByteArray original = contentOf(path), copied = contentOf(target);
    // Levels and both previews with their delimiters stay as they were.
    QCOMPARE(copied.mid(188, 195310 - 188), original.mid(188, 195310 - 188));
    // The exposure is stored twice, in the head and in each layer's own record. The copy must
    // change both: layer 0 is one of the two bottom layers, so its record takes the bottom value
    // too.
    QCOMPARE(beF32(copied, 195369), 44.0f);
    QCOMPARE(beF32(copied, GooWriter::kHeadSize + 10), 44.0f);
    QCOMPARE(copied.right(11), GooWriter::ending());
    delete static_cast<Model*>(f->result);
    f->result = nullptr;

    QCOMPARE(f->load(target, nullptr), 0);
    QCOMPARE(preview->printSummary().bottomLayerExposureTime, 44.0);
    QCOMPARE(preview->printSummary().normalLayerLiftHeight, 7.0);
    for (int i = 0; i < 5; ++i) {
        std::vector<uint8_t> got(36 * 20, 0);
        QCOMPARE(f->readLayerImage(got.data(), i), 0);
        QCOMPARE(got, layers[size_t(i)]);
    }
    delete static_cast<Model*>(f->result);
    f->result = nullptr;
}

// The bar follows the layers as they are written: a long export that only
// showed its start and its end would look hung.
void TestGooDlpFormat::progressRisesWhileWriting()
{
    const int layers = 48;
    source.reset(new LayerSourceDouble(layers, 36, 20, 0.05f));
    source->givesRuns = true;
    SliceFileFormat::setLayerSource(source.get());
    // The spy has to exist before the save starts, as it records just the signals sent after it
    // was made.
    QSignalSpy given(GooDlpFormat::getInstance(), &Job::pogressSig);
    QVERIFY(!save(QStringLiteral("progress.goo")).isEmpty());
    QList<float> values;
    for (const QList<QVariant>& signal : given)
        values << signal.at(0).toFloat();
    // The bar goes back to empty once the file is written.
    QVERIFY(!values.isEmpty());
    // The closing 0 is taken off the list here; left in, it would count as a fall in the loop
    // below.
    QCOMPARE(values.takeLast(), 0.0f);
    int between = 0;
    for (int i = 0; i < values.size(); ++i) {
        if (i > 0)
            QVERIFY2(values[i] >= values[i - 1], qPrintable(QStringLiteral("fell at value %1").arg(i)));
        if (values[i] > 0.0f && values[i] < 1.0f)
            ++between;
    }
    // It moves with the layers written, not with the batches rendered side
    // by side: a machine with many cores renders a short job in one or two.
    QVERIFY2(between >= layers / 2, qPrintable(QStringLiteral("%1 values between empty and full").arg(between)));
    QCOMPARE(source->runLayers.load(), layers);
}

// The file carries no wall thickness: measuring it made the slicing run of
// a goo export cost more than the zip's of the same job.
void TestGooDlpFormat::slicedWithoutWallThickness()
{
    QVERIFY(!save(QStringLiteral("thin.goo")).isEmpty());
    QVERIFY(!source->slicedWithWallThickness);
    // Writers after it get the figures again.
    QVERIFY(source->wallThicknessWanted);
}

// A printer's full screen, coded from runs on every worker: runs longer
// than the shorter length codes, rows of many runs, and layers finished out
// of order all come back as they were rendered.
void TestGooDlpFormat::largeJobRoundTrip()
{
    // A layer has 4098 * 2560 = 10490880 samples, ten times what two length bytes can count, so a
    // mostly dark layer can need the three-byte form.
    const int layers = 24, w = 4098, h = 2560;
    source.reset(new LayerSourceDouble(layers, w, h, 0.05f));
    source->givesRuns = true;
    source->noiseColumns = 300;
    SliceFileFormat::setLayerSource(source.get());
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    // The settings still hold the small 36 x 20 job from init and have to follow the new source
    // before the save.
    m->resolutionX = w;
    m->resolutionY = h;
    const QString path = save(QStringLiteral("large.goo"));
    QVERIFY(!path.isEmpty());
    QCOMPARE(source->runLayers.load(), layers);
    GooDlpFormat* f = GooDlpFormat::getInstance();
    QCOMPARE(f->load(path, nullptr), 0);
    QCOMPARE(f->layerCount, layers);
    std::vector<uint8_t> got(size_t(w) * size_t(h));
    for (int i = 0; i < layers; ++i) {
        // The buffer is shared by all layers, so it is filled with 1 before each read: pixels the
        // reader leaves out then hold 1 and not the matching pixels of the layer before.
        std::fill(got.begin(), got.end(), uint8_t(1));
        QCOMPARE(f->readLayerImage(got.data(), i), 0);
        const std::vector<uint16_t> want = source->image(i);
        QVERIFY2(std::equal(got.begin(), got.end(), want.begin(),
                            [](uint8_t a, uint16_t b) { return a == uint8_t(b & 0xFF); }),
                 qPrintable(QStringLiteral("layer %1 differs").arg(i)));
    }
    delete static_cast<Model*>(f->result);
    f->result = nullptr;
}

QTEST_MAIN(TestGooDlpFormat)
#include "tst_GooDlpFormat.moc"
