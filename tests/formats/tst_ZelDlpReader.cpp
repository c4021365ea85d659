#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QtEndian>

#include "common/PatientWaits.h"
#include "core/Model.h"
#include "formats/FileCrc.h"
#include "formats/SettingsCipher.h"
#include "formats/ZelDlp.h"
#include "formats/ZelDlpLayerCodec.h"
#include "formats/ZelDlpSecrets.h"
#include "support/PreviewDouble.h"
#include "settings/CurrentMachinePara.h"
#include "slicer/LonelyIslandTools.h"
#include "support/SlicedScene.h"

#include <functional>
#include <memory>

using R = ZelDlpRecords;
#include "support/ByteDamage.h"

namespace {

const char kDescribeArgument[] = "--describe-load";

// What a load of the file shows: the result, the print values and a CRC
// of every layer picture. Equal descriptions mean equal loads.
QStringList describeLoad(const QString& path)
{
    ZelDlp* format = ZelDlp::getInstance();
    QStringList lines;
    lines << QStringLiteral("code %1").arg(format->load(path, nullptr));
    int count = 0;
    format->paintPreviewLayerCnt(count);
    QSize size;
    format->getLayerImageSizeSlot(size);
    const PrintSummary s = LayerPreviewPort::current()->printSummary();
    lines << QStringLiteral("layers %1 size %2x%3").arg(count).arg(size.width()).arg(size.height())
          << QStringLiteral("values %1 %2 %3 %4 %5 %6 %7 %8")
                 .arg(s.layerHeight)
                 .arg(s.normalExposureTime)
                 .arg(s.bottomLayerExposureTime)
                 .arg(s.bottomLayerCount)
                 .arg(s.normalLayerLiftHeight)
                 .arg(s.normalLayerLiftSpeed)
                 .arg(s.printHeight)
                 .arg(s.machineType);
    for (int i = 0; i < count; ++i) {
        QVector<unsigned char> data;
        format->getLayerImageDataSlot(i, data);
        lines << QStringLiteral("layer %1 %2").arg(i).arg(FileCrc::ofBuffer(QByteArray(
                                                              reinterpret_cast<const char*>(data.constData()), data.size())));
    }
    SlicedScene::dropLoadedModel(*format);
    return lines;
}

// One pixel of the picture a reader shows for a stored grey.
int shownGrey(const QString& suffix, int grey, int sets)
{
    if (suffix == QLatin1String("zeldlp") || suffix == QLatin1String("lumora")) {
        int lit = 0;
        for (int s = 0; s < sets; ++s)
            lit += grey > ZelDlpLayerCodec::binaryThreshold(s, sets) ? 1 : 0;
        return 255 * lit / sets;
    }
    if (suffix == QLatin1String("phz") || suffix == QLatin1String("fdg"))
        return std::min((((grey * 124) / 255) * 255) / 124, 255);
    return (grey >> 1) * 2;
}

void putU32(QByteArray& bytes, qint64 at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

quint32 u32At(const QByteArray& bytes, qint64 at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

void refreshFooter(QByteArray& bytes)
{
    putU32(bytes, bytes.size() - 4, FileCrc::ofBuffer(bytes.left(bytes.size() - 4)));
}

// Changes the enciphered settings of a protected file and seals them again
// (the signature covers only the creation time).
void editProtectedSettings(QByteArray& bytes, const std::function<void(QByteArray&)>& edit)
{
    const ZelDlpSecrets secrets = ZelDlpSecrets::defaults();
    const SettingsCipher cipher(secrets.cipherKey, secrets.cipherIv);
    const qint64 at = qint64(qFromLittleEndian<quint64>(bytes.constData() + 8));
    QByteArray settings = bytes.mid(int(at), int(u32At(bytes, 4)));
    cipher.decipher(settings.data(), settings.size());
    edit(settings);
    cipher.encipher(settings.data(), settings.size());
    bytes.replace(int(at), settings.size(), settings);
}

} // namespace

// Files of every generation open again as they were saved; damaged files
// are refused with a clear result and nothing is left open.
class TestZelDlpReader : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyGenerationOpensAsSaved_data();
    void everyGenerationOpensAsSaved();
    void printValuesComeBack_data();
    void printValuesComeBack();
    void freshProcessOpensTheFile_data();
    void freshProcessOpensTheFile();
    void copyOfAnOpenedFileOpensAlike_data();
    void copyOfAnOpenedFileOpensAlike();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
    void fuzzedFilesAreRefused_data();
    void fuzzedFilesAreRefused();
    void unopenablePathIsAnError();
    void setCountZeroOfPlainHeadIsOneSet();
    void tooLargeLayersFailAfterTheSummary();
    void previewQueries();
    void paintingShowsTheLayer();

private:
    QString save(const QString& suffix, int layers, int width, int height, int sets = 1,
                 const QString& projectType = QStringLiteral("Normal"));

    SlicedScene scene;
    QTemporaryDir dir;
};

void TestZelDlpReader::initTestCase()
{
    scene.setUp();
}

void TestZelDlpReader::init()
{
    scene.resetPrinter(QStringLiteral("Reader Printer"));
    CurrentMachinePara::getInstance()->bAntiAliasing = true;
    scene.preview->editPrintSummary([](PrintSummary& s) { s.bottomLayerExposureTime = 20; });
}

void TestZelDlpReader::cleanup()
{
    SlicedScene::dropLoadedModel(*ZelDlp::getInstance());
}

QString TestZelDlpReader::save(const QString& suffix, int layers, int width, int height, int sets,
                               const QString& projectType)
{
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->antiAliasLevel = sets;
    m->projectType = projectType;
    // Wide pictures get leading noise so protected layers carry enciphered windows.
    scene.slice(layers, width, height).noiseColumns = width > 1000 ? 200 : 0;
    const QString path = dir.filePath(QStringLiteral("part%1x%2s%3%4.").arg(width).arg(height).arg(sets).arg(projectType)
                                      + suffix);
    if (SlicedScene::save(*ZelDlp::getInstance(), path) != 0)
        return QString();
    return path;
}

void TestZelDlpReader::everyGenerationOpensAsSaved_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("sets");
    QTest::addColumn<QString>("projectType");
    QTest::newRow("zeldlp") << "zeldlp" << 64 << 1 << "Normal";
    QTest::newRow("zeldlp four sets") << "zeldlp" << 64 << 4 << "Normal";
    QTest::newRow("zeldlp mirrored") << "zeldlp" << 64 << 1 << "LCD_mirror";
    QTest::newRow("lumora") << "lumora" << 64 << 2 << "Normal";
    QTest::newRow("vxr") << "vxr" << 64 << 1 << "Normal";
    QTest::newRow("vxr mirrored") << "vxr" << 64 << 1 << "LCD_mirror";
    QTest::newRow("vxr protected") << "vxr" << 4096 << 1 << "Normal";
    QTest::newRow("phz") << "phz" << 64 << 1 << "Normal";
    QTest::newRow("fdg") << "fdg" << 64 << 1 << "Normal";
    QTest::newRow("gf") << "gf" << 64 << 1 << "Normal";
}

void TestZelDlpReader::everyGenerationOpensAsSaved()
{
    QFETCH(QString, suffix);
    QFETCH(int, width);
    QFETCH(int, sets);
    QFETCH(QString, projectType);
    const int layers = 12, height = 24;
    const QString path = save(suffix, layers, width, height, sets, projectType);
    QVERIFY(!path.isEmpty());
    const bool mirrored = projectType == QLatin1String("LCD_mirror");
    ZelDlp* format = ZelDlp::getInstance();
    QCOMPARE(format->load(path, nullptr), 0);
    QCOMPARE(format->opened.protectedGeneration, width >= 4096);
    QVERIFY(format->holdsOpenedFile);
    int count = 0;
    format->paintPreviewLayerCnt(count);
    QCOMPARE(count, layers);
    QSize size;
    format->getLayerImageSizeSlot(size);
    QCOMPARE(size, QSize(width, height));
    for (int i = 0; i < layers; ++i) {
        QVector<unsigned char> got;
        format->getLayerImageDataSlot(i, got);
        QCOMPARE(got.size(), width * height);
        // The double renders without the writer's mirror, so a mirrored file
        // shows its pictures mirrored back.
        const std::vector<uint16_t> want = scene.source->image(i);
        for (int k = 0; k < width * height; ++k) {
            const int x = k % width, y = k / width;
            const int from = mirrored ? y * width + (width - 1 - x) : k;
            const int grey = shownGrey(suffix, want[size_t(from)], sets);
            if (got[k] != grey)
                QFAIL(qPrintable(QStringLiteral("layer %1 pixel %2: %3, wanted %4").arg(i).arg(k).arg(got[k]).arg(grey)));
        }
    }
    QVERIFY(format->result);
    delete static_cast<Model*>(format->result);
    format->result = nullptr;
}

void TestZelDlpReader::printValuesComeBack_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("width");
    for (const char* s : {"zeldlp", "vxr", "phz", "fdg", "gf"})
        QTest::newRow(s) << QString::fromLatin1(s) << 32;
    QTest::newRow("vxr protected") << "vxr" << 4096;
}

void TestZelDlpReader::printValuesComeBack()
{
    QFETCH(QString, suffix);
    QFETCH(int, width);
    const QString path = save(suffix, 5, width, 8);
    QVERIFY(!path.isEmpty());
    const PrintSummary saved = scene.preview->printSummary();
    scene.preview->resetPrintInfo();
    QCOMPARE(ZelDlp::getInstance()->load(path, nullptr), 0);
    const PrintSummary s = scene.preview->printSummary();
    QCOMPARE(float(s.layerHeight), 0.05f);
    QCOMPARE(s.normalExposureTime, 2.5);
    QCOMPARE(s.bottomLayerExposureTime, 20.0);
    QCOMPARE(s.bottomLayerCount, 2);
    QCOMPARE(s.totalLayer, 5);
    QCOMPARE(s.normalLayerLiftHeight, 5.0);
    QCOMPARE(s.normalLayerLiftSpeed, 60.0);
    QCOMPARE(s.normalLayerDropSpeed, 150.0);
    QCOMPARE(s.bottomLayerLiftHeight, 6.0);
    QCOMPARE(s.bottomLayerLiftSpeed, 50.0);
    // The one retract of the file serves the bottom layers too.
    QCOMPARE(s.bottomLayerDropSpeed, 150.0);
    const auto asStored = [](double v) { return double(float(v)); };
    for (double PrintSummary::*stored :
         {&PrintSummary::normalLayerLiftHeight2, &PrintSummary::normalLayerLiftSpeed2,
          &PrintSummary::bottomLayerLiftHeight2, &PrintSummary::bottomLayerLiftSpeed2,
          &PrintSummary::normalLayerDropHeight2, &PrintSummary::normalLayerDropSpeed2,
          &PrintSummary::normalRestTimeBeforeLift, &PrintSummary::normalRestTimeAfterLift,
          &PrintSummary::normalRestTimeAfterRetract})
        QCOMPARE(s.*stored, asStored(saved.*stored));
    QCOMPARE(s.machineType, QStringLiteral("Reader Printer"));
    QCOMPARE(s.plateSizeX, 128.0);
    QCOMPARE(s.plateSizeY, 80.0);
    QCOMPARE(float(s.printHeight), 5 * 0.05f);
    QCOMPARE(float(s.volume), float(saved.volume));
    QCOMPARE(s.currFileName, QFileInfo(path).fileName());
}

void TestZelDlpReader::freshProcessOpensTheFile_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("width");
    QTest::newRow("zeldlp") << "zeldlp" << 48;
    QTest::newRow("vxr protected") << "vxr" << 4096;
    QTest::newRow("gf") << "gf" << 48;
}

void TestZelDlpReader::freshProcessOpensTheFile()
{
    QFETCH(QString, suffix);
    QFETCH(int, width);
    const QString path = save(suffix, 6, width, 16);
    QVERIFY(!path.isEmpty());
    const QStringList here = describeLoad(path);
    QCOMPARE(here.first(), QStringLiteral("code 0"));
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kDescribeArgument), path});
    QVERIFY(child.waitForFinished(kPatientWaitMs));
    QCOMPARE(child.exitCode(), 0);
    const QStringList there = QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(there, here);
}

void TestZelDlpReader::copyOfAnOpenedFileOpensAlike_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("width");
    QTest::newRow("zeldlp") << "zeldlp" << 40;
    QTest::newRow("phz") << "phz" << 40;
}

void TestZelDlpReader::copyOfAnOpenedFileOpensAlike()
{
    QFETCH(QString, suffix);
    QFETCH(int, width);
    const QString path = save(suffix, 5, width, 12);
    QVERIFY(!path.isEmpty());
    const QStringList original = describeLoad(path);
    QCOMPARE(original.first(), QStringLiteral("code 0"));
    const QString copyPath = dir.filePath(QStringLiteral("copy.") + suffix);
    QCOMPARE(ZelDlp::getInstance()->copy(copyPath), 0);
    const QStringList copied = describeLoad(copyPath);
    QCOMPARE(ZelDlp::getInstance()->opened.protectedGeneration, width >= 4096);
    QCOMPARE(copied, original);
}

void TestZelDlpReader::damagedFilesAreRefused_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("width");
    QTest::addColumn<std::function<void(QByteArray&)>>("damage");
    using Damage = std::function<void(QByteArray&)>;
    const Damage plainCount = [](QByteArray& b) { putU32(b, R::HeadLayerCount, 0x0FFFFFFF); refreshFooter(b); };
    const Damage plainDefinitions = [](QByteArray& b) { putU32(b, R::HeadDefinitions, quint32(b.size()) + 100); refreshFooter(b); };
    const Damage plainLayerData = [](QByteArray& b) {
        putU32(b, u32At(b, R::HeadDefinitions) + R::DefOffsetLow, quint32(b.size()) + 10);
        refreshFooter(b);
    };
    // Longer than the picture and than the file: no layer of this file.
    const Damage plainLayerSize = [](QByteArray& b) {
        putU32(b, u32At(b, R::HeadDefinitions) + R::DefSize, 0xE0000000u);
        refreshFooter(b);
    };
    const Damage changedByte = [](QByteArray& b) { b[b.size() - 1] = char(b[b.size() - 1] ^ 0x5A); };
    const Damage halved = [](QByteArray& b) { b.truncate(b.size() / 2); };
    const Damage tiny = [](QByteArray& b) { b.truncate(10); };
    const Damage empty = [](QByteArray& b) { b.clear(); };
    // phz head: layer count +40, set count +56, layer definitions +36.
    const Damage phzCount = [](QByteArray& b) { putU32(b, 40, 0x0FFFFFFF); };
    const Damage phzSets = [](QByteArray& b) { putU32(b, 56, 0); };
    // A count past INT_MAX with no set asks for no definitions at all.
    const Damage phzHugeCount = [](QByteArray& b) { putU32(b, 40, 0x80000000u); putU32(b, 56, 0); };
    const Damage phzLayerData = [](QByteArray& b) { putU32(b, u32At(b, 36) + R::DefSize, 8); putU32(b, u32At(b, 36) + R::DefOffsetLow, quint32(b.size()) - 4); };
    // gf head: layer definitions at +40.
    const Damage gfDefinitions = [](QByteArray& b) { putU32(b, 40, quint32(b.size())); };
    // Protected settings: layer count +64, set count +120, layer table +8.
    const Damage protectedCount = [](QByteArray& b) {
        editProtectedSettings(b, [](QByteArray& s) { putU32(s, 64, 0x0FFFFFFF); });
        refreshFooter(b);
    };
    const Damage protectedSets = [](QByteArray& b) {
        editProtectedSettings(b, [](QByteArray& s) { putU32(s, 120, 0); });
        refreshFooter(b);
    };
    const Damage protectedTable = [](QByteArray& b) {
        const quint32 size = quint32(b.size());
        editProtectedSettings(b, [size](QByteArray& s) { putU32(s, 8, size - 8); });
        refreshFooter(b);
    };
    const Damage protectedRecord = [](QByteArray& b) {
        quint32 table = 0;
        editProtectedSettings(b, [&table](QByteArray& s) { table = u32At(s, 8); });
        putU32(b, table, quint32(b.size()) + 1000);
        refreshFooter(b);
    };
    const Damage protectedSignature = [](QByteArray& b) {
        const qint64 at = qint64(qFromLittleEndian<quint64>(b.constData() + 24));
        b[int(at)] = char(b[int(at)] ^ 1);
        refreshFooter(b);
    };
    QTest::newRow("layer count past the end") << "zeldlp" << 32 << plainCount;
    QTest::newRow("definitions past the end") << "zeldlp" << 32 << plainDefinitions;
    QTest::newRow("layer data past the end") << "vxr" << 32 << plainLayerData;
    QTest::newRow("layer data longer than the file") << "vxr" << 32 << plainLayerSize;
    QTest::newRow("footer differs") << "zeldlp" << 32 << changedByte;
    QTest::newRow("halved") << "zeldlp" << 32 << halved;
    QTest::newRow("ten bytes") << "vxr" << 32 << tiny;
    QTest::newRow("empty") << "zeldlp" << 32 << empty;
    QTest::newRow("phz layer count past the end") << "phz" << 32 << phzCount;
    QTest::newRow("phz set count zero") << "phz" << 32 << phzSets;
    QTest::newRow("phz layer data past the end") << "phz" << 32 << phzLayerData;
    QTest::newRow("phz layer count above INT_MAX") << "phz" << 32 << phzHugeCount;
    QTest::newRow("phz halved") << "phz" << 32 << halved;
    QTest::newRow("gf definitions past the end") << "gf" << 32 << gfDefinitions;
    QTest::newRow("protected layer count past the end") << "vxr" << 4096 << protectedCount;
    QTest::newRow("protected set count zero") << "vxr" << 4096 << protectedSets;
    QTest::newRow("protected table past the end") << "vxr" << 4096 << protectedTable;
    QTest::newRow("protected record past the end") << "vxr" << 4096 << protectedRecord;
    QTest::newRow("protected signature changed") << "vxr" << 4096 << protectedSignature;
    QTest::newRow("protected footer differs") << "vxr" << 4096 << changedByte;
    QTest::newRow("protected halved") << "vxr" << 4096 << halved;
}

void TestZelDlpReader::damagedFilesAreRefused()
{
    QFETCH(QString, suffix);
    QFETCH(int, width);
    QFETCH(std::function<void(QByteArray&)>, damage);
    const QString path = save(suffix, 6, width, 8);
    QVERIFY(!path.isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    damage(bytes);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    ZelDlp* format = ZelDlp::getInstance();
    QCOMPARE(format->load(path, nullptr), int(MeshLoaderBase::errInvalid));
    QVERIFY(!format->holdsOpenedFile);
    QVERIFY(!format->opened.file.isOpen());
    QCOMPARE(MeshLoaderBase::resultText(MeshLoaderBase::errInvalid), QStringLiteral("Invalid file!"));
}

void TestZelDlpReader::fuzzedFilesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    // 949 bytes announcing 6145 x 4096 pixels, with layers of 0.9 and 4.2
    // GB: the preview of their empty pictures took half a minute.
    QTest::newRow("layer data past the end") << "layer-data-past-end.vxr";
    // 0x80000000 layers in no set: a summary index overflowed.
    QTest::newRow("layer count above INT_MAX") << "layer-count-above-int.phz";
}

// Inputs the fuzz targets found, as they were found.
void TestZelDlpReader::fuzzedFilesAreRefused()
{
    QFETCH(QString, name);
    const QString path = dir.filePath(name);
    QVERIFY(QFile::copy(QStringLiteral(VOLMIRAX_FIXTURES "/damaged/") + name, path));
    ZelDlp* format = ZelDlp::getInstance();
    QCOMPARE(format->load(path, nullptr), int(MeshLoaderBase::errInvalid));
    QVERIFY(!format->holdsOpenedFile);
}

void TestZelDlpReader::unopenablePathIsAnError()
{
    ZelDlp* format = ZelDlp::getInstance();
    QCOMPARE(format->load(dir.filePath(QStringLiteral("missing.vxr")), nullptr), int(MeshLoaderBase::errOpen));
    QVERIFY(!format->holdsOpenedFile);
    QCOMPARE(format->load(dir.path(), nullptr), int(MeshLoaderBase::errOpen));
}

void TestZelDlpReader::setCountZeroOfPlainHeadIsOneSet()
{
    const QString path = save(QStringLiteral("zeldlp"), 4, 32, 8);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    putU32(bytes, R::HeadSetCount, 0);
    refreshFooter(bytes);
    file.seek(0);
    file.write(bytes);
    file.close();
    QCOMPARE(ZelDlp::getInstance()->load(path, nullptr), 0);
    QCOMPARE(ZelDlp::getInstance()->opened.setCount(), 1);
}

void TestZelDlpReader::tooLargeLayersFailAfterTheSummary()
{
    const QString path = save(QStringLiteral("phz"), 3, 32, 8);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    putU32(bytes, 24, 10000); // phz resolution X
    putU32(bytes, 28, 10001); // phz resolution Y
    file.seek(0);
    file.write(bytes);
    file.close();
    scene.preview->resetPrintInfo();
    QCOMPARE(ZelDlp::getInstance()->load(path, nullptr), int(MeshLoaderBase::errInvalid));
    QCOMPARE(scene.preview->printSummary().totalLayer, 3);
}

void TestZelDlpReader::previewQueries()
{
    const QString path = save(QStringLiteral("vxr"), 3, 16, 8);
    ZelDlp* format = ZelDlp::getInstance();
    QCOMPARE(format->load(path, nullptr), 0);
    const QVector<QPair<float, int>> heights{{0.07f, 1}, {0.10f, 1}, {0.05f, 0}, {0.0f, 0}, {-0.1f, 3}, {0.2f, 3}};
    for (const auto& h : heights) {
        int layer = -7;
        format->paintPreviewGetHeightIndex(h.first, layer);
        QCOMPARE(layer, h.second);
    }
    float height = -1;
    format->paintPreviewGetIndexHeight(1000, height);
    QCOMPARE(height, 0.15f);
    format->paintPreviewGetIndexHeight(-1, height);
    QCOMPARE(height, 0.0f);
    QVector<unsigned char> untouched{1, 2, 3};
    format->getLayerImageDataSlot(-1, untouched);
    format->getLayerImageDataSlot(3, untouched);
    QCOMPARE(untouched, (QVector<unsigned char>{1, 2, 3}));
}

void TestZelDlpReader::paintingShowsTheLayer()
{
    const QString path = save(QStringLiteral("zeldlp"), 4, 40, 20, 2);
    ZelDlp* format = ZelDlp::getInstance();
    QCOMPARE(format->load(path, nullptr), 0);
    int layer = -1;
    format->paintPreviewImage(0.1f, layer);
    QCOMPARE(layer, 1);
    const QImage& image = scene.preview->layerImage;
    QCOMPARE(image.size(), QSize(40, 20));
    const std::vector<uint16_t> want = scene.source->image(1);
    for (int k = 0; k < 40 * 20; ++k) {
        const int g = shownGrey(QStringLiteral("zeldlp"), want[size_t(k)], 2);
        QCOMPARE(image.pixel(k % 40, k / 40), qRgb(g, g, g));
    }
    // The island overlay went with the layer: it is the current one.
    QCOMPARE(LonelyIslandTools::getInstance()->modelCurrentLayer, 1);
    // Past the last layer nothing shows, and the view behind stays visible.
    format->paintPreviewImageNr(4);
    for (int k = 0; k < 40 * 20; ++k)
        QCOMPARE(image.pixel(k % 40, k / 40), 0u);
    QCOMPARE(LonelyIslandTools::getInstance()->modelCurrentLayer, 1);
    format->paintPreviewImageNr(2);
    QCOMPARE(LonelyIslandTools::getInstance()->modelCurrentLayer, 2);
    const std::vector<uint16_t> third = scene.source->image(2);
    for (int k = 0; k < 40 * 20; ++k) {
        const int g = shownGrey(QStringLiteral("zeldlp"), third[size_t(k)], 2);
        QCOMPARE(image.pixel(k % 40, k / 40), qRgb(g, g, g));
    }
}

// Run with the describe argument and a path, the binary loads that file in
// a process of its own and prints what the load shows.
static int zelDlpReaderMain(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], kDescribeArgument) == 0) {
        PreviewDouble preview;
        QTextStream(stdout) << describeLoad(QString::fromLocal8Bit(argv[2])).join(QLatin1Char('\n')) << '\n';
        return 0;
    }
    TestZelDlpReader test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
VOLMIRAX_TEST_ENTRY(zelDlpReaderMain)

#include "tst_ZelDlpReader.moc"
