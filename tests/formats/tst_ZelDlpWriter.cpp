#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include "common/SmallDisk.h"
#include "support/FileBytes.h"
#include "core/SliceFileOutput.h"
#include "formats/FileCrc.h"
#include "formats/ZelDlp.h"
#include "formats/ZelDlpWriter.h"
#include "support/PreviewDouble.h"
#include "settings/CurrentMachinePara.h"
#include "support/LayerSourceDouble.h"
#include "support/SliceFileProbe.h"
#include "support/StoredGreys.h"
#include "support/SlicedScene.h"

#include <atomic>
#include <memory>

using R = ZelDlpRecords;

using FileBytes::contentOrMissing;

using StoredGreys::storedAsExpected;

// Saving a slicing result as every generation of the family: the byte
// layout of heads, blocks, definitions and footers, and the layer images
// the file gives back.
class TestZelDlpWriter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void plainLayout();
    void layersComeBackPixelForPixel_data();
    void layersComeBackPixelForPixel();
    void antiAliasedPlainHasOneSetPerLevel();
    void protectedGeneration();
    void bottomLayerCountInEveryHead_data();
    void bottomLayerCountInEveryHead();
    void resolutionDecidesVxrGeneration_data();
    void resolutionDecidesVxrGeneration();
    void printTimeOfTheLayers_data();
    void printTimeOfTheLayers();
    void gfPreviewsForKestranoPrinters_data();
    void gfPreviewsForKestranoPrinters();
    void mirroredPrinters_data();
    void mirroredPrinters();
    void sameHeightLayer();
    void layersStayInOrderWithManyWorkers();
    void displayCorrectionReachesTheRenders_data();
    void displayCorrectionReachesTheRenders();
    void islandPixelsReachTheFile();
    void unrenderableLayerRefusesTheSave();
    void cancelKeepsOlderFile();
    void fullDiskIsNamed_data();
    void fullDiskIsNamed();
    void noSummaryFails();
    void windowIndices_data();
    void windowIndices();
    void windowStart();

private:
    int saveAs(const QString& suffix, std::unique_ptr<LayerSourceDouble>& source, QString* pathOut = nullptr);

    SlicedScene scene;
    QTemporaryDir dir;
};

void TestZelDlpWriter::initTestCase()
{
    scene.setUp();
}

void TestZelDlpWriter::init()
{
    scene.resetPrinter(QStringLiteral("Test Printer 8K"));
}

int TestZelDlpWriter::saveAs(const QString& suffix, std::unique_ptr<LayerSourceDouble>& source, QString* pathOut)
{
    const CurrentMachinePara* m = CurrentMachinePara::getInstance();
    if (!source)
        source.reset(new LayerSourceDouble(6, m->resolutionX, m->resolutionY));
    SliceFileFormat::setLayerSource(source.get());
    const QString path = dir.filePath(QStringLiteral("part.") + suffix);
    if (pathOut)
        *pathOut = path;
    return SlicedScene::save(*ZelDlp::getInstance(), path);
}

void TestZelDlpWriter::plainLayout()
{
    std::unique_ptr<LayerSourceDouble> source;
    QString path;
    QCOMPARE(saveAs(QStringLiteral("zeldlp"), source, &path), 0);
    QVERIFY(SliceFileOutput::temporaryFilesOf(path).isEmpty());
    // The file carries no wall thickness: the run does not measure it.
    QVERIFY(!source->slicedWithWallThickness);
    SliceFileProbe p;
    QVERIFY(p.open(path));
    const ZelDlpRecord& h = p.records.head;
    QCOMPARE(h.u32(R::HeadMagic), R::kMagicPlain);
    QCOMPARE(h.u32(R::HeadVersion), 4u);
    QCOMPARE(h.f32(R::HeadPlatformWidth), 128.0f);
    QCOMPARE(h.u32(R::HeadLayerCount), 6u);
    QCOMPARE(h.u32(R::HeadResolutionX), 64u);
    QCOMPARE(h.u32(R::HeadSetCount), 1u);
    QCOMPARE(h.u32(R::HeadKey), 0u);
    QCOMPARE(h.u32(R::HeadLargePreview), 112u);
    QCOMPARE(h.u32(R::HeadPrintSize), 60u);
    QCOMPARE(h.u32(R::HeadSlicerSize), 76u);
    QCOMPARE(h.u16(R::HeadBottomPwm), uint16_t(200));
    QVERIFY(qAbs(h.f32(R::HeadTotalHeight) - 0.3f) < 1e-6f);
    // The blocks follow each other: print block, slicer block, machine
    // name, notice, extension block, definitions.
    QCOMPARE(h.u32(R::HeadSlicerOffset), h.u32(R::HeadPrintOffset) + 60);
    const ZelDlpRecord& c = p.records.slicer;
    QCOMPARE(c.u32(R::SlicerNameOffset), h.u32(R::HeadSlicerOffset) + 76);
    QCOMPARE(p.bytes.mid(int(c.u32(R::SlicerNameOffset)), int(c.u32(R::SlicerNameLength))),
             QByteArray("Test Printer 8K"));
    QCOMPARE(c.u32(R::SlicerVersion), 0x01090500u);
    QCOMPARE(c.u32(R::SlicerFlags), 0u);
    const ZelDlpRecord& e = p.records.extension;
    QCOMPARE(e.u32(R::ExtNoticeOffset), c.u32(R::SlicerNameOffset) + c.u32(R::SlicerNameLength));
    QCOMPARE(e.u32(R::ExtNoticeLength), 320u);
    QCOMPARE(p.bytes.mid(int(e.u32(R::ExtNoticeOffset)), 320), p.secrets.notice);
    QCOMPARE(c.u32(R::SlicerExtensionOffset), e.u32(R::ExtNoticeOffset) + 320);
    QCOMPARE(h.u32(R::HeadDefinitions), c.u32(R::SlicerExtensionOffset) + 464);
    QCOMPARE(e.u32(R::ExtLastLayer), 5u);
    QCOMPARE(e.u32(R::ExtBottomCount), 2u);
    QCOMPARE(p.records.print.u32(R::PrintCrcFlag), 1u);
    QCOMPARE(p.records.print.f32(R::PrintBottomLift), 6.0f);
    QCOMPARE(p.records.print.f32(R::PrintVolume), 1.0f); // 1000 mm³
    QCOMPARE(p.records.print.f32(R::PrintWeight), 1.1f);

    // Layer definitions and the layer heads in front of each layer's data.
    qint64 expectedAt = h.u32(R::HeadDefinitions) + 6 * 36;
    for (int i = 0; i < 6; ++i) {
        const ZelDlpRecord& d = p.definitions[i];
        QCOMPARE(d.u32(R::DefHeadSize), 84u);
        QCOMPARE(qint64(d.u32(R::DefOffsetLow)), expectedAt + 84);
        QCOMPARE(d.u32(R::DefOffsetHigh), 0u);
        QVERIFY(qAbs(d.f32(R::DefHeight) - 0.05f * (i + 1)) < 1e-6f);
        QCOMPARE(d.f32(R::DefExposure), i < 2 ? 30.0f : 2.5f);
        const QByteArray head = p.bytes.mid(int(expectedAt), 84);
        QCOMPARE(head.left(36), d.data());
        const ZelDlpRecord layerHead = ZelDlpRecord::fromBytes(head, 84);
        QCOMPARE(layerHead.u32(36), d.u32(R::DefSize) + 84);
        QCOMPARE(layerHead.f32(40), i < 2 ? 6.0f : 5.0f);
        QCOMPARE(layerHead.f32(80), i < 2 ? 200.0f : 255.0f);
        expectedAt += 84 + d.u32(R::DefSize);
    }
    // The CRC footer closes the file.
    QCOMPARE(qint64(p.bytes.size()), expectedAt + 4);
    uint32_t footer = 0;
    QVERIFY(FileCrc::readFooter(path, footer));
    QCOMPARE(footer, FileCrc::withoutFooter(path));
}

void TestZelDlpWriter::layersComeBackPixelForPixel_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<uint32_t>("magic");
    QTest::addColumn<uint32_t>("flags");
    for (const auto& row : {std::make_tuple("zeldlp", R::kMagicPlain, 0u), std::make_tuple("lumora", R::kMagicPlain, 0u),
                            std::make_tuple("vxr", R::kMagicVxr, 0x7u), std::make_tuple("phz", R::kMagicPhz, 0x14u),
                            std::make_tuple("fdg", R::kMagicFdg, 0x44u), std::make_tuple("gf", R::kMagicGf, 0x20u)})
        QTest::newRow(std::get<0>(row)) << QString::fromLatin1(std::get<0>(row)) << std::get<1>(row)
                                        << std::get<2>(row);
}

void TestZelDlpWriter::layersComeBackPixelForPixel()
{
    QFETCH(QString, suffix);
    QFETCH(uint32_t, magic);
    QFETCH(uint32_t, flags);
    CurrentMachinePara::getInstance()->bAntiAliasing = suffix != QLatin1String("zeldlp")
                                                       && suffix != QLatin1String("lumora");
    std::unique_ptr<LayerSourceDouble> source;
    QString path;
    QCOMPARE(saveAs(suffix, source, &path), 0);
    SliceFileProbe p;
    QVERIFY(p.open(path));
    QCOMPARE(p.bytes.left(4), QByteArray(reinterpret_cast<const char*>(&magic), 4));
    const bool aa = CurrentMachinePara::getInstance()->bAntiAliasing;
    QCOMPARE(p.flags(), flags | (aa ? 0x8u : 0u));
    QCOMPARE(p.key() != 0, bool(flags & 0x4));
    QCOMPARE(p.layerCount(), 6);
    const bool grey = suffix != QLatin1String("zeldlp") && suffix != QLatin1String("lumora");
    const QString expectAs = grey ? suffix : QStringLiteral("zeldlp");
    for (int layer = 0; layer < 6; ++layer) {
        const std::vector<uint16_t> image = source->image(layer);
        const std::vector<uint8_t> got = p.layerImage(layer, grey);
        for (size_t i = 0; i < image.size(); ++i)
            if (!storedAsExpected(image[i], got[i], expectAs))
                QFAIL(qPrintable(QStringLiteral("layer %1 pixel %2: %3 for grey %4")
                                     .arg(layer).arg(i).arg(got[i]).arg(image[i])));
    }
    uint32_t footer = 0;
    QVERIFY(FileCrc::readFooter(path, footer));
    QCOMPARE(footer, FileCrc::withoutFooter(path));
}

void TestZelDlpWriter::antiAliasedPlainHasOneSetPerLevel()
{
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->bAntiAliasing = true;
    m->antiAliasLevel = 4;
    std::unique_ptr<LayerSourceDouble> source;
    QString path;
    QCOMPARE(saveAs(QStringLiteral("zeldlp"), source, &path), 0);
    SliceFileProbe p;
    QVERIFY(p.open(path));
    QCOMPARE(p.setCount(), 4);
    QCOMPARE(p.definitions.size(), 24);
    for (int set = 0; set < 4; ++set) {
        const int threshold = (set * 510 + 255) / 8;
        const std::vector<uint16_t> image = source->image(3);
        const std::vector<uint8_t> got = p.layerImage(3, false, set);
        for (size_t i = 0; i < image.size(); ++i)
            QCOMPARE(int(got[i]), image[i] > threshold ? 1 : 0);
    }
    // Data are written layer by layer: all sets of layer 0 come first.
    QVERIFY(p.definitions[6].u32(R::DefOffsetLow) < p.definitions[1].u32(R::DefOffsetLow));
}

void TestZelDlpWriter::protectedGeneration()
{
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->resolutionX = 4096;
    m->resolutionY = 6;
    m->bAntiAliasing = true;
    std::unique_ptr<LayerSourceDouble> source(new LayerSourceDouble(14, 4096, 6));
    source->noiseColumns = 200;
    QString path;
    QCOMPARE(saveAs(QStringLiteral("VXR"), source, &path), 0);
    SliceFileProbe p;
    QVERIFY(p.open(path));
    QVERIFY(p.isProtected);
    const ZelDlpRecord& ph = p.protectedHead;
    QCOMPARE(ph.u32(0), R::kMagicProtected);
    QCOMPARE(ph.u32(4), 288u);
    QCOMPARE(ph.u64(8), 48ull);
    QCOMPARE(ph.u32(16), 4u);
    QCOMPARE(ph.u32(20), 32u);
    QCOMPARE(ph.u16(32), uint16_t(1));
    QCOMPARE(ph.u16(34), uint16_t(1));
    QCOMPARE(p.bytes.mid(40, 8), QByteArray("*\0\0\0\0\0\0\0", 8));
    const ZelDlpRecord& st = p.settings;
    QCOMPARE(st.u32(68), 336u); // the large preview follows the settings
    QCOMPARE(st.u32(64), 14u);
    QCOMPARE(st.u32(56), 4096u);
    QCOMPARE(st.u32(120), 1u);
    QCOMPARE(st.u32(268), 320u);
    QCOMPARE(p.bytes.mid(int(st.u32(264)), 320), p.secrets.notice);
    QCOMPARE(st.u32(272), 1u);
    QVERIFY(st.u32(128) != 0);
    // Signature: the SHA-256 of the creation time, enciphered, at the end
    // of the layers.
    const SettingsCipher cipher(p.secrets.cipherKey, p.secrets.cipherIv);
    const QByteArray digest = QCryptographicHash::hash(st.data().left(8), QCryptographicHash::Sha256);
    QCOMPARE(p.bytes.mid(int(ph.u64(24)), 32), cipher.encryptBuffer(digest.constData(), 32));
    QCOMPARE(qint64(p.bytes.size()), qint64(ph.u64(24)) + 32 + 4);
    // Records: data right behind them; windows only in drawn layers of at
    // least 512 bytes, inside the data and on a 512-byte step.
    int windows = 0;
    for (int i = 0; i < 14; ++i) {
        const ZelDlpRecord& r = p.layerRecords[i];
        QCOMPARE(r.u32(0), 88u);
        QCOMPARE(r.u64(16), p.table[i].u64(0) + 88);
        QCOMPARE(p.table[i].u64(8), 88ull);
        if (r.u32(36) != 0) {
            ++windows;
            QCOMPARE(r.u32(36), 512u);
            QCOMPARE(r.u32(32) % 512, 0u);
            QVERIFY(r.u32(32) + 512 <= r.u32(24));
        }
        const std::vector<uint16_t> image = source->image(i);
        const std::vector<uint8_t> got = p.layerImage(i, true);
        for (size_t k = 0; k < image.size(); ++k)
            QVERIFY2(storedAsExpected(image[k], got[k], QStringLiteral("vxr")),
                     qPrintable(QStringLiteral("layer %1 pixel %2: %3 for grey %4").arg(i).arg(k).arg(got[k]).arg(image[k])));
    }
    QVERIFY(windows > 0);
    QVERIFY(windows <= 10);
    uint32_t footer = 0;
    QVERIFY(FileCrc::readFooter(path, footer));
    QCOMPARE(footer, FileCrc::withoutFooter(path));
}

void TestZelDlpWriter::bottomLayerCountInEveryHead_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("width");
    QTest::newRow("zeldlp") << "zeldlp" << 64;
    QTest::newRow("vxr") << "vxr" << 64;
    QTest::newRow("protected") << "vxr" << 4096;
    QTest::newRow("phz") << "phz" << 64;
    QTest::newRow("fdg") << "fdg" << 64;
    QTest::newRow("gf") << "gf" << 64;
}

void TestZelDlpWriter::bottomLayerCountInEveryHead()
{
    QFETCH(QString, suffix);
    QFETCH(int, width);
    CurrentMachinePara::getInstance()->bottomLayerCount = 3;
    scene.preview->editPrintSummary([](PrintSummary& s) { s.bottomLayerCount = 3; });
    std::unique_ptr<LayerSourceDouble> source(new LayerSourceDouble(6, width, 6));
    CurrentMachinePara::getInstance()->resolutionX = width;
    CurrentMachinePara::getInstance()->resolutionY = 6;
    QString path;
    QCOMPARE(saveAs(suffix, source, &path), 0);
    SliceFileProbe p;
    QVERIFY(p.open(path));
    if (p.isProtected) {
        QCOMPARE(p.settings.u32(52), 3u);
        QCOMPARE(p.settings.u32(192 + R::ExtBottomCount), 3u);
    } else {
        QCOMPARE(p.records.head.u32(R::HeadBottomCount), 3u);
        QCOMPARE(p.records.extension.u32(R::ExtBottomCount), 3u);
    }
    const uint32_t magic = qFromLittleEndian<quint32>(p.bytes.constData());
    if (magic == R::kMagicPlain || magic == R::kMagicVxr)
        QCOMPARE(p.records.print.u32(R::PrintBottomCount), 3u);
}

void TestZelDlpWriter::resolutionDecidesVxrGeneration_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("kind");
    QTest::newRow("4096 x 2160") << 4096 << 2160 << int(ZelDlpWriter::Kind::Protected);
    QTest::newRow("4095 x 4095") << 4095 << 4095 << int(ZelDlpWriter::Kind::Vxr);
    QTest::newRow("tall") << 100 << 4096 << int(ZelDlpWriter::Kind::Protected);
}

void TestZelDlpWriter::resolutionDecidesVxrGeneration()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, kind);
    QCOMPARE(int(ZelDlpWriter::kindForPath(QStringLiteral("/a/b.VXR"), x, y)), kind);
    QCOMPARE(int(ZelDlpWriter::kindForPath(QStringLiteral("/a/b.zeldlp"), x, y)), int(ZelDlpWriter::Kind::Plain));
}

void TestZelDlpWriter::printTimeOfTheLayers_data()
{
    QTest::addColumn<QString>("machine");
    QTest::addColumn<int>("levels");
    QTest::newRow("one set") << "Test Printer 8K" << 1;
    // Each layer counts once, whatever the number of anti-aliasing sets.
    QTest::newRow("four sets") << "Test Printer 8K" << 4;
    QTest::newRow("printer counting data") << "elegoo mars 3" << 1;
}

void TestZelDlpWriter::printTimeOfTheLayers()
{
    QFETCH(QString, machine);
    QFETCH(int, levels);
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->machineType = machine;
    m->bAntiAliasing = levels > 1;
    m->antiAliasLevel = levels;
    m->normalRestTimeAfterLift = 1.5;
    std::unique_ptr<LayerSourceDouble> source;
    QString path;
    QCOMPARE(saveAs(QStringLiteral("zeldlp"), source, &path), 0);
    m->normalRestTimeAfterLift = 0;
    SliceFileProbe p;
    QVERIFY(p.open(path));
    // 2 bottom layers of 30 s, 4 normal ones of 2.5 s with 1.5 s rest
    // after their lift.
    double expected = 2 * 30 + 4 * 2.5 + 4 * 1.5;
    if (machine.startsWith(QLatin1String("elegoo"))) {
        for (const ZelDlpRecord& d : p.definitions)
            expected += d.u32(R::DefSize) * 0.000005 + 0.4263;
    }
    QVERIFY(qAbs(p.records.extension.f32(R::ExtPrintTime) - expected) < 1e-3);
}

void TestZelDlpWriter::gfPreviewsForKestranoPrinters_data()
{
    QTest::addColumn<QString>("machine");
    QTest::addColumn<QSize>("size");
    QTest::newRow("kestrano") << "KESTRANO Lumora X" << QSize(224, 168);
    QTest::newRow("other") << "Other" << QSize(400, 300);
}

void TestZelDlpWriter::gfPreviewsForKestranoPrinters()
{
    QFETCH(QString, machine);
    QFETCH(QSize, size);
    CurrentMachinePara::getInstance()->machineType = machine;
    std::unique_ptr<LayerSourceDouble> source(new LayerSourceDouble(2, 64, 40));
    source->showBlockInScene();
    QString path;
    QCOMPARE(saveAs(QStringLiteral("gf"), source, &path), 0);
    SliceFileProbe p;
    QVERIFY(p.open(path));
    const ZelDlpRecord large = ZelDlpRecord::fromBytes(p.bytes.mid(int(p.records.head.u32(R::HeadLargePreview)), 32), 32);
    QCOMPARE(QSize(int(large.u32(0)), int(large.u32(4))), size);
    QCOMPARE(large.u32(8), p.records.head.u32(R::HeadLargePreview) + 32);
    QCOMPARE(large.u32(12), uint32_t(size.width() * size.height() * 3));
    QCOMPARE(p.records.head.u32(R::HeadSmallPreview), large.u32(8) + large.u32(12));
}

void TestZelDlpWriter::mirroredPrinters_data()
{
    QTest::addColumn<QString>("projectType");
    QTest::addColumn<QString>("machine");
    QTest::addColumn<QVector<int>>("flips");
    QTest::newRow("normal") << "Normal" << "Any" << QVector<int>{};
    QTest::newRow("mirror") << "LCD_mirror" << "Any" << QVector<int>{0};
    QTest::newRow("mirror, turned panel") << "LCD_mirror" << "elegoo saturn 3 ultra" << QVector<int>{0, 2};
}

void TestZelDlpWriter::mirroredPrinters()
{
    QFETCH(QString, projectType);
    QFETCH(QString, machine);
    QFETCH(QVector<int>, flips);
    CurrentMachinePara::getInstance()->projectType = projectType;
    CurrentMachinePara::getInstance()->machineType = machine;
    std::unique_ptr<LayerSourceDouble> source;
    QString path;
    QCOMPARE(saveAs(QStringLiteral("zeldlp"), source, &path), 0);
    QCOMPARE(source->flips, std::vector<int>(flips.begin(), flips.end()));
    SliceFileProbe p;
    QVERIFY(p.open(path));
    QCOMPARE(p.records.head.u32(R::HeadFlipFlag), flips.isEmpty() ? 0u : 1u);
}

void TestZelDlpWriter::sameHeightLayer()
{
    std::unique_ptr<LayerSourceDouble> source(new LayerSourceDouble(6, 64, 40));
    source->sameHeightAfter = 4; // layer 5 repeats the height of layer 4
    CurrentMachinePara::getInstance()->printWaitMode = 1;
    CurrentMachinePara::getInstance()->lightOffTime = 3;
    QString path;
    QCOMPARE(saveAs(QStringLiteral("zeldlp"), source, &path), 0);
    CurrentMachinePara::getInstance()->printWaitMode = 0;
    SliceFileProbe p;
    QVERIFY(p.open(path));
    const ZelDlpRecord& d = p.definitions[5];
    QCOMPARE(d.u32(R::DefFlags) & 1u, 1u);
    QCOMPARE(d.f32(R::DefLightOff), 0.0f);
    QCOMPARE(p.definitions[4].f32(R::DefLightOff), 3.0f);
    const ZelDlpRecord head = ZelDlpRecord::fromBytes(p.bytes.mid(int(d.u32(R::DefOffsetLow)) - 84, 84), 84);
    QCOMPARE(head.f32(40), 0.0f);
    QCOMPARE(head.f32(80), 255.0f); // the light PWM stays
    QCOMPARE(p.records.extension.u32(R::ExtLastLayer), 4u);
}

void TestZelDlpWriter::layersStayInOrderWithManyWorkers()
{
    std::unique_ptr<LayerSourceDouble> source(new LayerSourceDouble(9, 64, 40));
    QString path;
    QCOMPARE(saveAs(QStringLiteral("vxr"), source, &path), 0);
    SliceFileProbe p;
    QVERIFY(p.open(path));
    uint32_t previous = 0;
    for (const ZelDlpRecord& d : p.definitions) {
        QVERIFY(d.u32(R::DefOffsetLow) > previous);
        previous = d.u32(R::DefOffsetLow);
    }
    QCOMPARE(int(source->rendered.size()), 9);
    QCOMPARE(source->endedSessions, source->renderSessions);
}

void TestZelDlpWriter::displayCorrectionReachesTheRenders_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("correction on") << true;
    QTest::newRow("correction off") << false;
}

void TestZelDlpWriter::displayCorrectionReachesTheRenders()
{
    QFETCH(bool, enabled);
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->bDisplayCorrectEnable = enabled;
    m->displayCorrectLeftTopX = 0.5;
    std::unique_ptr<LayerSourceDouble> source(new LayerSourceDouble(3, m->resolutionX, m->resolutionY));
    LayerSourceDouble* renderer = source.get();
    const QMatrix4x4 expected = enabled ? *MeshLoaderBase::getDisplayCorrectMatrix() : QMatrix4x4();
    // Renders run on several workers at once. The save hands the matrix
    // back when it ends, so it is compared while the layers render.
    std::atomic<int> correctedRenders{0}, matchingRenders{0};
    source->onRender = [&](int) {
        if (renderer->correction.has_value()) {
            ++correctedRenders;
            if (*renderer->correction == expected)
                ++matchingRenders;
        }
    };
    QCOMPARE(saveAs(QStringLiteral("vxr"), source), 0);
    QCOMPARE(correctedRenders.load(), enabled ? 3 : 0);
    QCOMPARE(matchingRenders.load(), correctedRenders.load());
    QVERIFY(!renderer->correction.has_value());
}

void TestZelDlpWriter::islandPixelsReachTheFile()
{
    std::unique_ptr<LayerSourceDouble> source(new LayerSourceDouble(3, 64, 40));
    source->islandLayer = 1;
    source->islands = {{2, 1, 0x0000C8}, {3, 1, 0x000000}};
    QString path;
    QCOMPARE(saveAs(QStringLiteral("vxr"), source, &path), 0);
    SliceFileProbe p;
    QVERIFY(p.open(path));
    const std::vector<uint8_t> got = p.layerImage(1, true);
    QCOMPARE(int(got[64 + 2]), 200);
    QCOMPARE(int(got[64 + 3]), 0);
    QCOMPARE(int(p.layerImage(0, true)[64 + 2]), 0);
}

void TestZelDlpWriter::unrenderableLayerRefusesTheSave()
{
    const QString path = dir.filePath(QStringLiteral("part.phz"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older file");
    }
    std::unique_ptr<LayerSourceDouble> source(new LayerSourceDouble(6, 64, 40));
    source->failingLayer = 3;
    QCOMPARE(saveAs(QStringLiteral("phz"), source), int(MeshLoaderBase::errOwnMessage));
    QVERIFY(ZelDlp::getInstance()->errorText.contains(QLatin1String("Layer 4")));
    QVERIFY(ZelDlp::getInstance()->errorText.contains(QLatin1String("out of memory")));
    QCOMPARE(contentOrMissing(path), QByteArray("older file"));
    QVERIFY(SliceFileOutput::temporaryFilesOf(path).isEmpty());
}

void TestZelDlpWriter::cancelKeepsOlderFile()
{
    const QString path = dir.filePath(QStringLiteral("part.fdg"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older file");
    }
    std::unique_ptr<LayerSourceDouble> source(new LayerSourceDouble(12, 64, 40));
    source->onRender = [](int layer) {
        if (layer == 4)
            ZelDlp::getInstance()->cancelRequested = true;
    };
    QCOMPARE(saveAs(QStringLiteral("fdg"), source), 0);
    QVERIFY(int(source->rendered.size()) < 12);
    QCOMPARE(contentOrMissing(path), QByteArray("older file"));
    QVERIFY(SliceFileOutput::temporaryFilesOf(path).isEmpty());
    ZelDlp::getInstance()->cancelRequested = false;
}

void TestZelDlpWriter::fullDiskIsNamed_data()
{
    QTest::addColumn<QString>("suffix");
    for (const char* suffix : {"zeldlp", "vxr", "phz", "fdg", "gf"})
        QTest::newRow(suffix) << QString(suffix);
}

// A save that runs out of room keeps the older file and says which disk is
// full, by the folder on it, as every slice format does.
void TestZelDlpWriter::fullDiskIsNamed()
{
    QFETCH(QString, suffix);
    SmallDisk disk;
    if (!disk.mounted())
        QSKIP("this process may not mount a small disk");
    const QString path = disk.filePath(QStringLiteral("full.") + suffix);
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older file");
    }
    QVERIFY(disk.fill());
    std::unique_ptr<LayerSourceDouble> source(new LayerSourceDouble(6, 64, 40));
    SliceFileFormat::setLayerSource(source.get());
    ZelDlp* format = ZelDlp::getInstance();
    // As the program runs a save: the request on the loader.
    format->enqueueRequest(path, QStringLiteral("save"), 0, false);
    format->exec();
    QCOMPARE(contentOrMissing(path), QByteArray("older file"));
    QVERIFY(format->resultCode < 0);
    QVERIFY2(format->errorText.contains(QStringLiteral("disk is full")), qPrintable(format->errorText));
    QVERIFY2(format->errorText.contains(QDir::toNativeSeparators(disk.path())), qPrintable(format->errorText));
    QVERIFY(SliceFileOutput::temporaryFilesOf(path).isEmpty());
}

void TestZelDlpWriter::noSummaryFails()
{
    scene.preview.reset();
    std::unique_ptr<LayerSourceDouble> source;
    QString path;
    QCOMPARE(saveAs(QStringLiteral("zeldlp"), source, &path), int(MeshLoaderBase::errOpen));
    QVERIFY(SliceFileOutput::temporaryFilesOf(path).isEmpty());
    scene.preview.reset(new PreviewDouble);
}

void TestZelDlpWriter::windowIndices_data()
{
    QTest::addColumn<int>("entries");
    QTest::newRow("7 entries") << 7;
    QTest::newRow("100 entries") << 100;
    QTest::newRow("12 entries") << 12;
}

void TestZelDlpWriter::windowIndices()
{
    QFETCH(int, entries);
    const std::vector<int> drawn = ZelDlpWriter::drawWindowIndices(entries);
    std::vector<int> sorted = drawn;
    std::sort(sorted.begin(), sorted.end());
    QVERIFY(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
    if (entries <= 10) {
        QCOMPARE(int(drawn.size()), entries);
        return;
    }
    const int p = int(0.1 * entries + 1), m = int(0.9 * entries - 1) - p + 1;
    QCOMPARE(int(drawn.size()), std::min(m, 10));
    QVERIFY(sorted.front() >= p);
    QVERIFY(sorted.back() < p + m);
}

void TestZelDlpWriter::windowStart()
{
    QCOMPARE(ZelDlpWriter::windowStart(1023, 12345), 0u);
    QCOMPARE(ZelDlpWriter::windowStart(512 * 5, 7), uint32_t((7 % 4) * 512));
}

QTEST_MAIN(TestZelDlpWriter)
#include "tst_ZelDlpWriter.moc"
