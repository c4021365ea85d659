#include <QBuffer>
#include <QTest>

#include "formats/ZelDlpRecords.h"

using R = ZelDlpRecords;
Q_DECLARE_METATYPE(ZelDlpRecords::Variant)

namespace {

// Distinct values in every field the variant heads hold.
ZelDlpRecords sampleRecords()
{
    ZelDlpRecords r;
    r.head.setU32(R::HeadMagic, R::kMagicPlain);
    r.head.setU32(R::HeadVersion, R::kVersion);
    r.head.setF32(R::HeadPlatformWidth, 153.36f);
    r.head.setF32(R::HeadPlatformDepth, 77.76f);
    r.head.setF32(R::HeadPlatformHeight, 165.0f);
    r.head.setF32(R::HeadTotalHeight, 10.0f);
    r.head.setF32(R::HeadLayerHeight, 0.05f);
    r.head.setF32(R::HeadExposure, 2.5f);
    r.head.setF32(R::HeadBottomExposure, 30.0f);
    r.head.setF32(R::HeadLightOff, 1.5f);
    r.head.setU32(R::HeadBottomCount, 6);
    r.head.setU32(R::HeadResolutionX, 3840);
    r.head.setU32(R::HeadResolutionY, 2400);
    r.head.setU32(R::HeadLargePreview, 308);
    r.head.setU32(R::HeadDefinitions, 9000);
    r.head.setU32(R::HeadLayerCount, 200);
    r.head.setU32(R::HeadSmallPreview, 4000);
    r.head.setU32(R::HeadPrintTime, 3600);
    r.head.setU32(R::HeadFlipFlag, 1);
    r.head.setU32(R::HeadSetCount, 1);
    r.head.setU16(R::HeadPwm, 255);
    r.head.setU16(R::HeadBottomPwm, 254);
    r.head.setU32(R::HeadKey, 0xA5A5F00Du);
    r.print.setF32(R::PrintBottomLift, 7.0f);
    r.print.setF32(R::PrintBottomLiftSpeed, 60.0f);
    r.print.setF32(R::PrintLift, 6.0f);
    r.print.setF32(R::PrintLiftSpeed, 80.0f);
    r.print.setF32(R::PrintRetractSpeed, 150.0f);
    r.print.setF32(R::PrintVolume, 12.5f);
    r.print.setF32(R::PrintWeight, 13.75f);
    r.print.setF32(R::PrintCost, 0.9f);
    r.print.setF32(R::PrintBottomLightOff, 3.0f);
    r.print.setF32(R::PrintLightOff, 1.5f);
    r.print.setF32(R::PrintSlowUp, 2.0f);
    for (int i = 0; i < 6; ++i)
        r.slicer.setF32(i * 4, 10.0f + i);
    r.slicer.setF32(R::SlicerRestBeforeLift, 0.5f);
    r.slicer.setU32(R::SlicerNameOffset, 8500);
    r.slicer.setU32(R::SlicerNameLength, 12);
    r.slicer.setU32(R::SlicerFlags, 0x14);
    r.slicer.setU32(R::SlicerMinutes, 29000000);
    r.slicer.setU32(R::SlicerAntiAlias, 4);
    r.slicer.setU32(R::SlicerVersion, 0x01090500);
    r.slicer.setF32(R::SlicerRestAfterRetract, 0.25f);
    r.slicer.setF32(R::SlicerRestAfterLift, 0.75f);
    r.slicer.setU16(R::SlicerTransitionCount, 3);
    r.slicer.setU16(R::SlicerTransitionType, 1);
    r.slicer.setU32(R::SlicerExtensionOffset, 1);
    for (int i = 0; i < 80; i += 4)
        r.extension.setU32(i, uint32_t(1000 + i));
    return r;
}

} // namespace

class TestZelDlpRecords : public QObject
{
    Q_OBJECT
private slots:
    void variantHeadPositions_data();
    void variantHeadPositions();
    void variantHeadRoundTrip_data();
    void variantHeadRoundTrip();
    void printDefaults();
    void plainBlocksAtTheirOffsets_data();
    void plainBlocksAtTheirOffsets();
    void blocksOutsideTheFileAreRefused();
    void noticeIsComparedByteForByte();
    void definitionCountsAreBoundedByTheFile();
};

void TestZelDlpRecords::variantHeadPositions_data()
{
    QTest::addColumn<ZelDlpRecords::Variant>("variant");
    QTest::addColumn<int>("size");
    QTest::addColumn<uint32_t>("magic");
    QTest::addColumn<int>("layerCount");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("extensionBytes");
    QTest::newRow("phz") << R::Variant::Phz << 308 << R::kMagicPhz << 40 << 176 << 88 << 80;
    QTest::newRow("fdg") << R::Variant::Fdg << 308 << R::kMagicFdg << 8 << 100 << 92 << 80;
    QTest::newRow("gf") << R::Variant::Gf << 300 << R::kMagicGf << 36 << 20 << 128 << 72;
}

void TestZelDlpRecords::variantHeadPositions()
{
    QFETCH(ZelDlpRecords::Variant, variant);
    QFETCH(int, size);
    QFETCH(uint32_t, magic);
    QFETCH(int, layerCount);
    QFETCH(int, flags);
    QFETCH(int, key);
    QFETCH(int, extensionBytes);
    const ZelDlpRecords r = sampleRecords();
    const ZelDlpRecord v = r.buildVariantHead(variant);
    QCOMPARE(v.size(), size);
    QCOMPARE(v.u32(0), magic);
    QCOMPARE(v.u32(4), 4u);
    QCOMPARE(v.u32(layerCount), 200u);
    QCOMPARE(v.u32(flags), 0x14u);
    QCOMPARE(v.u32(key), 0xA5A5F00Du);
    QCOMPARE(v.u32(188), 0x01090500u);
    QCOMPARE(v.u16(200), uint16_t(3));
    QCOMPARE(v.u32(204), 216u);
    QCOMPARE(v.u32(208), uint32_t(extensionBytes));
    QCOMPARE(v.u32(216), 1000u);
    QCOMPARE(v.u32(216 + extensionBytes - 4), uint32_t(1000 + extensionBytes - 4));
    if (variant == R::Variant::Phz) {
        QCOMPARE(v.u32(20), 6u);
        QCOMPARE(v.u32(100), 6u);
        QCOMPARE(v.f32(96), 1.5f);
        QCOMPARE(v.f32(104), 2.0f);
    }
    if (variant == R::Variant::Fdg) {
        QCOMPARE(v.u32(12), 6u);
        QCOMPARE(v.u32(20), 6u);
        QCOMPARE(v.u16(64), uint16_t(254));
        QCOMPARE(v.u16(66), uint16_t(255));
    }
    if (variant == R::Variant::Gf) {
        QCOMPARE(v.u32(64), 3840u);
        QCOMPARE(v.u32(68), 2400u);
        QCOMPARE(v.f32(84), 153.36f);
    }
}

void TestZelDlpRecords::variantHeadRoundTrip_data()
{
    variantHeadPositions_data();
}

void TestZelDlpRecords::variantHeadRoundTrip()
{
    QFETCH(ZelDlpRecords::Variant, variant);
    QFETCH(int, extensionBytes);
    const ZelDlpRecords r = sampleRecords();
    ZelDlpRecords back;
    back.takeVariantHead(variant, r.buildVariantHead(variant));
    ZelDlpRecord expectedHead = r.head;
    QCOMPARE(back.head.data(), expectedHead.data());
    ZelDlpRecord expectedPrint = r.print;
    if (variant == R::Variant::Gf)
        expectedPrint.setF32(R::PrintSlowUp, 0.0f); // not held by the gf head
    QCOMPARE(back.print.data(), expectedPrint.data());
    ZelDlpRecord expectedSlicer = r.slicer;
    expectedSlicer.setU32(R::SlicerExtensionOffset, 0);
    QCOMPARE(back.slicer.data(), expectedSlicer.data());
    QCOMPARE(back.extension.data().left(extensionBytes), r.extension.data().left(extensionBytes));
    QCOMPARE(back.extension.u32(extensionBytes), 0u);
}

void TestZelDlpRecords::printDefaults()
{
    ZelDlpRecords r;
    r.setPrintDefaults();
    QCOMPARE(r.print.f32(R::PrintBottomLift), 5.0f);
    QCOMPARE(r.print.f32(R::PrintLiftSpeed), 300.0f);
    QCOMPARE(r.print.f32(R::PrintRetractSpeed), 300.0f);
    QCOMPARE(r.print.f32(R::PrintVolume), 0.0f);
    QCOMPARE(r.print.u32(R::PrintBottomCount), 5u);
}

namespace {

// A plain file image: head at 0, print block at 112, slicer block at 172,
// notice at 248, extension block at 248 + notice.
QByteArray plainFile(const ZelDlpRecords& r, const QByteArray& notice)
{
    return r.head.data() + r.print.data() + r.slicer.data() + notice + r.extension.data();
}

ZelDlpRecords plainRecords(uint32_t setCount, bool withPrint, const QByteArray& notice)
{
    ZelDlpRecords r = sampleRecords();
    r.head.setU32(R::HeadSetCount, setCount);
    r.head.setU32(R::HeadPrintOffset, withPrint ? 112 : 0);
    r.head.setU32(R::HeadSlicerOffset, 172);
    r.print.setU32(R::PrintCrcFlag, 1);
    r.slicer.setU32(R::SlicerExtensionOffset, uint32_t(248 + notice.size()));
    r.extension.setU32(R::ExtNoticeOffset, 248);
    r.extension.setU32(R::ExtNoticeLength, uint32_t(notice.size()));
    return r;
}

} // namespace

void TestZelDlpRecords::plainBlocksAtTheirOffsets_data()
{
    QTest::addColumn<uint32_t>("setCount");
    QTest::addColumn<uint32_t>("expectedSets");
    QTest::addColumn<bool>("withPrint");
    QTest::newRow("one set") << 1u << 1u << true;
    QTest::newRow("four sets") << 4u << 4u << true;
    QTest::newRow("zero sets read as one") << 0u << 1u << true;
    QTest::newRow("300 sets read as one") << 300u << 1u << true;
    QTest::newRow("no print block") << 1u << 1u << false;
}

void TestZelDlpRecords::plainBlocksAtTheirOffsets()
{
    QFETCH(uint32_t, setCount);
    QFETCH(uint32_t, expectedSets);
    QFETCH(bool, withPrint);
    const QByteArray notice(320, 'n');
    const ZelDlpRecords written = plainRecords(setCount, withPrint, notice);
    QByteArray bytes = plainFile(written, notice);
    QBuffer file(&bytes);
    QVERIFY(file.open(QIODevice::ReadOnly));
    ZelDlpRecords read;
    read.head = written.head;
    QVERIFY(read.readPlainBlocks(file));
    QCOMPARE(read.head.u32(R::HeadSetCount), expectedSets);
    QCOMPARE(read.slicer.data(), written.slicer.data());
    QCOMPARE(read.extension.data(), written.extension.data());
    if (withPrint) {
        QCOMPARE(read.print.data(), written.print.data());
    } else {
        QCOMPARE(read.print.f32(R::PrintLift), 5.0f);
        QCOMPARE(read.print.f32(R::PrintLiftSpeed), 300.0f);
    }
}

void TestZelDlpRecords::blocksOutsideTheFileAreRefused()
{
    const QByteArray notice(320, 'n');
    ZelDlpRecords written = plainRecords(1, true, notice);
    QByteArray bytes = plainFile(written, notice);
    bytes.chop(1); // the extension block no longer fits
    QBuffer file(&bytes);
    QVERIFY(file.open(QIODevice::ReadOnly));
    ZelDlpRecords read;
    read.head = written.head;
    QVERIFY(!read.readPlainBlocks(file));
    read.head.setU32(R::HeadSlicerOffset, 0);
    read.head.setU32(R::HeadPrintOffset, 0xFFFFFF00u);
    QVERIFY(!read.readPlainBlocks(file));
}

void TestZelDlpRecords::noticeIsComparedByteForByte()
{
    const QByteArray notice(320, 'n');
    const ZelDlpRecords written = plainRecords(1, true, notice);
    QByteArray bytes = plainFile(written, notice);
    QBuffer file(&bytes);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(written.noticeMatches(file, notice));
    QByteArray other = notice;
    other[319] = 'x';
    QVERIFY(!written.noticeMatches(file, other));
    ZelDlpRecords moved = written;
    moved.extension.setU32(R::ExtNoticeOffset, uint32_t(bytes.size()));
    QVERIFY(!moved.noticeMatches(file, notice));
    moved.extension.setU32(R::ExtNoticeOffset, 0);
    QVERIFY(!moved.noticeMatches(file, notice));
}

void TestZelDlpRecords::definitionCountsAreBoundedByTheFile()
{
    QByteArray bytes(100 + 3 * 36, '\0');
    bytes[100] = 7;
    QBuffer file(&bytes);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVector<ZelDlpRecord> defs;
    QVERIFY(ZelDlpRecords::readDefinitions(file, 100, 3, defs));
    QCOMPARE(defs.size(), 3);
    QCOMPARE(defs[0].u32(0), 7u);
    QVERIFY(!ZelDlpRecords::readDefinitions(file, 100, 4, defs));
    QVERIFY(!ZelDlpRecords::readDefinitions(file, 100, 0x7FFFFFFF, defs));
    QVERIFY(!ZelDlpRecords::readDefinitions(file, -1, 1, defs));
    QCOMPARE(defs.size(), 3);
}

QTEST_APPLESS_MAIN(TestZelDlpRecords)
#include "tst_ZelDlpRecords.moc"
