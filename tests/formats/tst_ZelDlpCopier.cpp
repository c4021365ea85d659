/*
 * Checks that ZelDlpCopier writes an opened file again without changing its layers, whole or cut
 * to a range of heights, in the plain and the protected layout. Most cases save a sliced scene,
 * read it with SliceFileProbe into a ZelDlpOpenFile, run the copier on that and probe the result.
 * Others go through ZelDlp's own load() and copy(), as the program does. The print values come
 * from the preview's summary, which init() sets afresh, and the last cases cover cancelling and a
 * full disk.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "common/PatientWaits.h"
#include "core/Model.h"
#include "core/ViewStatePort.h"
#include "common/SmallDisk.h"
#include "core/DiskSpace.h"
#include "core/SliceFileOutput.h"
#include "formats/FileCrc.h"
#include "formats/SliceFileFormat.h"
#include "formats/ZelDlp.h"
#include "formats/ZelDlpCopier.h"
#include "io/MeshLoaderBase.h"
#include "support/PreviewDouble.h"
#include "settings/CurrentMachinePara.h"
#include "support/SlicedScene.h"
#include "support/SliceFileProbe.h"

#include <memory>

using R = ZelDlpRecords;

namespace {
// What a load leaves in the opened-file records, taken from the bytes.
void openLikeALoad(const SliceFileProbe& p, const QString& path, ZelDlpOpenFile& o)
{
    o.path = path;
    o.records = p.records;
    o.definitions = p.definitions;
    o.protectedGeneration = p.isProtected;
    // A plain file needs no more than its own records. For a protected one, the code below
    // rebuilds the plain records from the settings block.
    if (!p.isProtected)
        return;
    o.protectedHead = p.protectedHead;
    o.settings = p.settings;
    o.layerTable = p.table;
    o.layerRecords = p.layerRecords;
    // The head and slicer records are filled with the settings' layer count, key, resolution and
    // name position, so these can be looked up in the same place for both layouts.
    o.records.clear();
    o.records.head.setU32(R::HeadLayerCount, p.settings.u32(64));
    o.records.head.setU32(R::HeadSetCount, p.settings.u32(120));
    o.records.head.setU32(R::HeadKey, p.settings.u32(128));
    o.records.head.setU32(R::HeadResolutionX, p.settings.u32(56));
    o.records.head.setU32(R::HeadResolutionY, p.settings.u32(60));
    o.records.slicer.setU32(R::SlicerFlags, p.settings.u32(168));
    o.records.slicer.setU32(R::SlicerNameOffset, p.settings.u32(160));
    o.records.slicer.setU32(R::SlicerNameLength, p.settings.u32(164));
    o.definitions.clear();
    for (const ZelDlpRecord& r : p.layerRecords) {
        // Only the height is carried over into the definition; the full per-layer data stays in
        // layerRecords.
        ZelDlpRecord d(R::kLayerDefinitionSize);
        d.setF32(R::DefHeight, r.f32(4));
        o.definitions.append(d);
    }
}
} // namespace

// Writing an opened file again: every layer or a sub-range, the summary's
// print values, re-keyed layer data and the protected generation kept.
class TestZelDlpCopier : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void wholeCopyKeepsLayers_data();
    void wholeCopyKeepsLayers();
    void subRangeRenumbersAndRekeys_data();
    void subRangeRenumbersAndRekeys();
    void protectedStaysProtected();
    void reopenedCopyKeepsPrintValues_data();
    void reopenedCopyKeepsPrintValues();
    void exposureRamp_data();
    void exposureRamp();
    void subRangeName();
    void shownLayersAreThoseShownWhenAsked();
    void cancelLeavesNothing();
    void fullDiskIsNamed_data();
    void fullDiskIsNamed();

private:
    QString saveSource(const QString& suffix, int layers, int width, int height);
    int copyTo(const QString& target, bool subRange = false, double bottom = 0, double top = 1);

    SlicedScene scene;
    QTemporaryDir dir;
    // The source of copyTo(). Set by a successful saveSource() and released in cleanup().
    std::unique_ptr<ZelDlpOpenFile> opened;
    // Handed to the copier by address; init() clears it so that a cancelled case does not stop the
    // next one.
    std::atomic<bool> cancel{false};
};

void TestZelDlpCopier::initTestCase()
{
    scene.setUp();
    SlicedScene::registerFormat(ZelDlp::getInstance());
}

void TestZelDlpCopier::init()
{
    scene.resetPrinter(QStringLiteral("Copy Printer"));
    CurrentMachinePara::getInstance()->bAntiAliasing = true;
    // Widely different exposures, 20 against 2, let a copied layer show whether it was treated as
    // a bottom or a normal layer.
    scene.preview->editPrintSummary([](PrintSummary& s) {
        s.normalExposureTime = 2;
        s.bottomLayerExposureTime = 20;
    });
    cancel = false;
}

void TestZelDlpCopier::cleanup()
{
    SlicedScene::dropLoadedModel(*ZelDlp::getInstance());
    opened.reset();
}

QString TestZelDlpCopier::saveSource(const QString& suffix, int layers, int width, int height)
{
    // Pictures wider than 1000 pixels get 200 noise columns; the 64-pixel ones get none.
    scene.slice(layers, width, height).noiseColumns = width > 1000 ? 200 : 0;
    const QString path = dir.filePath(QStringLiteral("source.") + suffix);
    // An empty path reports failure. Callers have to check it before copyTo(), which dereferences
    // opened.
    if (SlicedScene::save(*ZelDlp::getInstance(), path) != 0)
        return QString();
    SliceFileProbe p;
    if (!p.open(path))
        return QString();
    opened.reset(new ZelDlpOpenFile);
    openLikeALoad(p, path, *opened);
    return path;
}

int TestZelDlpCopier::copyTo(const QString& target, bool subRange, double bottom, double top)
{
    // The copier takes the summary as it stands at this moment, so print values must be edited
    // before the call.
    ZelDlpCopier copier(*opened, scene.preview->printSummary(), ZelDlpSecrets::defaults(), &cancel, nullptr);
    if (subRange)
        copier.setSubRange(bottom, top);
    return copier.copy(target);
}

void TestZelDlpCopier::wholeCopyKeepsLayers_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<uint32_t>("magic");
    QTest::newRow("zeldlp to zeldlp") << "zeldlp" << "zeldlp" << R::kMagicPlain;
    QTest::newRow("vxr to vxr") << "vxr" << "vxr" << R::kMagicVxr;
    QTest::newRow("vxr to phz") << "vxr" << "phz" << R::kMagicPhz;
    QTest::newRow("gf to gf") << "gf" << "gf" << R::kMagicGf;
    QTest::newRow("fdg to fdg") << "fdg" << "fdg" << R::kMagicFdg;
}

void TestZelDlpCopier::wholeCopyKeepsLayers()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(uint32_t, magic);
    QVERIFY(!saveSource(from, 5, 64, 40).isEmpty());
    SliceFileProbe original;
    QVERIFY(original.open(opened->path));
    const QString target = dir.filePath(QStringLiteral("copy.") + to);
    QCOMPARE(copyTo(target), 0);
    QVERIFY(SliceFileOutput::temporaryFilesOf(target).isEmpty());
    SliceFileProbe p;
    QVERIFY(p.open(target));
    // The probe's head record shows the plain magic for phz, gf and fdg, so the file's real magic
    // is checked on the raw bytes in the next line.
    QCOMPARE(p.records.head.u32(0), magic == R::kMagicVxr || magic == R::kMagicPlain ? magic : R::kMagicPlain);
    QCOMPARE(p.bytes.left(4), QByteArray(reinterpret_cast<const char*>(&magic), 4));
    QCOMPARE(p.layerCount(), 5);
    // Sources other than zeldlp are decoded as grey pictures, and the original and the copy must
    // be read the same way to compare.
    const bool grey = from != QLatin1String("zeldlp");
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(p.layerImage(i, grey), original.layerImage(i, grey));
        // Layer 0 is at 0.05, the top of the first layer, and layer 4 at 0.25.
        QVERIFY(qAbs(p.definitions[i].f32(R::DefHeight) - 0.05f * (i + 1)) < 1e-6f);
    }
    QCOMPARE(p.definitions[0].f32(R::DefExposure), 20.0f);
    QCOMPARE(p.definitions[4].f32(R::DefExposure), 2.0f);
    if (magic == R::kMagicPlain || magic == R::kMagicVxr)
        QCOMPARE(p.bytes.mid(int(p.records.extension.u32(R::ExtNoticeOffset)), 320), p.secrets.notice);
    uint32_t footer = 0;
    QVERIFY(FileCrc::readFooter(target, footer));
    // The footer has to match a checksum computed over the file without it, so it must be written
    // after the last change to the bytes.
    QCOMPARE(footer, FileCrc::withoutFooter(target));
}

void TestZelDlpCopier::subRangeRenumbersAndRekeys_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("vxr") << "vxr" << "vxr";
    QTest::newRow("phz") << "phz" << "phz";
    // The upper-case suffix doubles as the marker for the protected row, which is saved 4096
    // pixels wide.
    QTest::newRow("protected to phz") << "VXR" << "phz";
}

void TestZelDlpCopier::subRangeRenumbersAndRekeys()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    const bool isProtected = from == QLatin1String("VXR");
    QVERIFY(!saveSource(from, 20, isProtected ? 4096 : 64, isProtected ? 6 : 40).isEmpty());
    QCOMPARE(opened->protectedGeneration, isProtected);
    SliceFileProbe original;
    QVERIFY(original.open(opened->path));
    // Planes at 10 % and 50 % of 1.0 mm: from the layer at 0.1 to the one at 0.5.
    QCOMPARE(copyTo(dir.filePath(QStringLiteral("part.") + to), true, 0.1, 0.5), 0);
    // Twenty layers of 0.05 make 1.0 mm. The layer at 0.1 has index 1 and the one at 0.5 has index
    // 9; the name gives the end as one past the last, hence 1-10 for nine layers.
    const QString target = dir.filePath(QStringLiteral("part.sublayer1-10.") + to);
    SliceFileProbe p;
    QVERIFY2(p.open(target), qPrintable(target));
    QCOMPARE(p.layerCount(), 9);
    for (int k = 1; k < 10; ++k) {
        // Layers are renumbered from 0 but keep their height: original layer 1 becomes layer 0 and
        // stays at 0.10. Equal decoded pictures show that the data was re-keyed to match the new
        // number.
        QCOMPARE(p.layerImage(k - 1, true), original.layerImage(k, true));
        QVERIFY(qAbs(p.definitions[k - 1].f32(R::DefHeight) - 0.05f * (k + 1)) < 1e-6f);
    }
}

void TestZelDlpCopier::protectedStaysProtected()
{
    QVERIFY(!saveSource(QStringLiteral("vxr"), 30, 4096, 6).isEmpty());
    // The rest of the case reads protected-only records, so the source has to be in that layout to
    // begin with.
    QVERIFY(opened->protectedGeneration);
    SliceFileProbe original;
    QVERIFY(original.open(opened->path));
    int windows = 0;
    for (const ZelDlpRecord& r : original.layerRecords)
        windows += r.u32(36) != 0;
    // At least one layer must carry a window; otherwise the copy would pass without handling any.
    QVERIFY(windows > 0);
    // A value changed after the source was saved tells the summary's exposure from the one stored
    // in the source.
    scene.preview->editPrintSummary([](PrintSummary& s) { s.normalExposureTime = 3.5; });
    // The whole file, then a renumbered part: windows come off and go on
    // again around the re-keying.
    QCOMPARE(copyTo(dir.filePath(QStringLiteral("again.vxr"))), 0);
    // Thirty layers make 1.5 mm, so the planes lie at 0.3 and 0.9. Those are the layers 5 and 17,
    // which gives the name 5-18 and 13 layers.
    QCOMPARE(copyTo(dir.filePath(QStringLiteral("cut.vxr")), true, 0.2, 0.6), 0);
    for (const QString& name : {QStringLiteral("again.vxr"), QStringLiteral("cut.sublayer5-18.vxr")}) {
        SliceFileProbe p;
        QVERIFY2(p.open(dir.filePath(name)), qPrintable(name));
        QVERIFY(p.isProtected);
        const int first = name.startsWith(QLatin1String("cut")) ? 5 : 0;
        QCOMPARE(p.layerCount(), first ? 13 : 30);
        QCOMPARE(p.settings.f32(40), 3.5f);
        QCOMPARE(p.bytes.mid(int(p.settings.u32(264)), 320), p.secrets.notice);
        const SettingsCipher cipher(p.secrets.cipherKey, p.secrets.cipherIv);
        // The file holds an encrypted SHA-256 digest of the first eight settings bytes. It has to
        // be computed from the copy's own settings, so changing those bytes means writing the
        // digest again.
        const QByteArray digest = QCryptographicHash::hash(p.settings.data().left(8), QCryptographicHash::Sha256);
        QCOMPARE(p.bytes.mid(int(p.protectedHead.u64(24)), 32), cipher.encryptBuffer(digest.constData(), 32));
        for (int k = 0; k < p.layerCount(); ++k) {
            // The window value of a renumbered layer is that of its original: layer 0 of the cut
            // file is compared with layer 5.
            QCOMPARE(p.layerRecords[k].u32(36), original.layerRecords[k + first].u32(36));
            QCOMPARE(p.layerImage(k, true), original.layerImage(k + first, true));
        }
        uint32_t footer = 0;
        QVERIFY(FileCrc::readFooter(dir.filePath(name), footer));
        QCOMPARE(footer, FileCrc::withoutFooter(dir.filePath(name)));
    }
}

void TestZelDlpCopier::reopenedCopyKeepsPrintValues_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("secondLift");
    QTest::newRow("protected") << "vxr" << "vxr" << 4096 << 0.0;
    QTest::newRow("protected, two-stage lift") << "vxr" << "vxr" << 4096 << 1.5;
    // Crosses from the protected layout to the plain one, so the values have to survive a change
    // of records as well.
    QTest::newRow("protected to plain") << "vxr" << "zeldlp" << 4096 << 1.5;
    QTest::newRow("plain") << "zeldlp" << "zeldlp" << 64 << 1.5;
    QTest::newRow("phz") << "phz" << "phz" << 64 << 1.5;
}

// Opened, copied and opened again as the user does it: the copy shows the
// values the first file showed.
void TestZelDlpCopier::reopenedCopyKeepsPrintValues()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, width);
    QFETCH(double, secondLift);
    scene.preview->editPrintSummary([&](PrintSummary& s) {
        s.normalLayerLiftHeight2 = secondLift;
        s.bottomLayerLiftHeight2 = secondLift;
    });
    const QString source = saveSource(from, 6, width, 6);
    QVERIFY(!source.isEmpty());
    ZelDlp* format = ZelDlp::getInstance();
    QCOMPARE(format->load(source, nullptr), 0);
    const PrintSummary first = scene.preview->printSummary();
    // The same lifts, 5 and 6, are expected whether the second stage is 0 or 1.5, so a second
    // stage must not change the height shown.
    QCOMPARE(first.normalLayerLiftHeight, 5.0);
    QCOMPARE(first.bottomLayerLiftHeight, 6.0);
    QCOMPARE(first.bottomLayerCount, 2);
    const QString target = dir.filePath(QStringLiteral("reopened.") + to);
    QCOMPARE(format->copy(target), 0);
    // Both the preview and the loaded model are emptied, so what is read next can only come from
    // the copy.
    scene.preview->resetPrintInfo();
    SlicedScene::dropLoadedModel(*format);
    QCOMPARE(format->load(target, nullptr), 0);
    const PrintSummary again = scene.preview->printSummary();
    QCOMPARE(again.normalLayerLiftHeight, first.normalLayerLiftHeight);
    QCOMPARE(again.normalLayerLiftSpeed, first.normalLayerLiftSpeed);
    QCOMPARE(again.bottomLayerLiftHeight, first.bottomLayerLiftHeight);
    QCOMPARE(again.bottomLayerCount, first.bottomLayerCount);
    QCOMPARE(again.normalExposureTime, first.normalExposureTime);
    // The test disposes of the loaded model itself. The pointer and the flag are cleared with it
    // so that cleanup() does not meet a deleted model.
    delete static_cast<Model*>(format->result);
    format->result = nullptr;
    format->holdsOpenedFile = false;
}

void TestZelDlpCopier::exposureRamp_data()
{
    QTest::addColumn<int>("layer");
    QTest::addColumn<float>("exposure");
    QTest::newRow("bottom") << 4 << 30.0f;
    // Three transition layers share the drop from 30 to 2, each taking 28 / 3, about 9.33: layer 5
    // gets 20.67 and layer 6 gets 11.33.
    QTest::newRow("first transition") << 5 << 30.0f - 28.0f / 3;
    QTest::newRow("second transition") << 6 << 30.0f - 2 * 28.0f / 3;
    // The last transition layer already reaches the normal exposure, so there is no further step
    // to layer 8.
    QTest::newRow("last transition") << 7 << 2.0f;
    QTest::newRow("normal") << 8 << 2.0f;
}

void TestZelDlpCopier::exposureRamp()
{
    QFETCH(int, layer);
    QFETCH(float, exposure);
    PrintSummary s;
    s.bottomLayerCount = 5;
    s.bottomLayerExposureTime = 30;
    s.normalExposureTime = 2;
    QVERIFY(qAbs(ZelDlpCopier::exposureOf(layer, s, 3) - exposure) < 1e-5f);
}

void TestZelDlpCopier::subRangeName()
{
    // The range goes in front of the suffix. A name without a suffix has no place for it and is
    // returned unchanged.
    QCOMPARE(ZelDlpCopier::subRangeName(QStringLiteral("/a/part.vxr"), {10, 200}),
             QStringLiteral("/a/part.sublayer10-200.vxr"));
    QCOMPARE(ZelDlpCopier::subRangeName(QStringLiteral("/a/part"), {1, 2}), QStringLiteral("/a/part"));
}

// Ctrl+E asks for the layers the view shows. The copy writes the range shown
// when the user asked for the save, even if the view moved while the save
// waited in the queue, and the one-shot request is spent on it.
void TestZelDlpCopier::shownLayersAreThoseShownWhenAsked()
{
    const QString source = saveSource(QStringLiteral("vxr"), 20, 64, 40);
    QVERIFY(!source.isEmpty());
    ZelDlp* format = ZelDlp::getInstance();
    QCOMPARE(format->load(source, nullptr), 0);
    ViewStatePort* view = ViewStatePort::instance();
    scene.preview->subPictureExportEnabled = true;
    view->bottomVisibleHeight_Ratio = 0.1;
    view->topVisibleHeight_Ratio = 0.5;
    const QString target = dir.filePath(QStringLiteral("shown.vxr"));
    // The range of 0.1 to 0.5 is fixed here. The view is then moved to the full height, so a copy
    // that looked at the view later would write all 20 layers instead of 9.
    SliceFileFormat::captureForSave(target);
    view->bottomVisibleHeight_Ratio = 0.0;
    view->topVisibleHeight_Ratio = 1.0;
    QCOMPARE(format->copy(target), 0);
    SliceFileProbe p;
    QVERIFY(p.open(dir.filePath(QStringLiteral("shown.sublayer1-10.vxr"))));
    QCOMPARE(p.layerCount(), 9);
    // The check is repeated while events are processed, so the request may also be cleared shortly
    // after copy() returns.
    QTRY_VERIFY(!scene.preview->subPictureExportEnabled);
    delete static_cast<Model*>(format->result);
    format->result = nullptr;
    format->holdsOpenedFile = false;
}

void TestZelDlpCopier::cancelLeavesNothing()
{
    QVERIFY(!saveSource(QStringLiteral("zeldlp"), 5, 64, 40).isEmpty());
    const QString target = dir.filePath(QStringLiteral("cancelled.zeldlp"));
    cancel = true;
    // Cancelling is not an error: the copy returns 0, and the absence of files is what tells it
    // from a finished one.
    QCOMPARE(copyTo(target), 0);
    QVERIFY(!QFile::exists(target));
    QVERIFY(SliceFileOutput::temporaryFilesOf(target).isEmpty());
}

void TestZelDlpCopier::fullDiskIsNamed_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("plain") << QStringLiteral("zeldlp");
    QTest::newRow("protected") << QStringLiteral("vxr");
}

// Writing an opened file onto a full disk keeps the older file there and
// notes the disk as full, as a fresh save does.
void TestZelDlpCopier::fullDiskIsNamed()
{
    QFETCH(QString, suffix);
    // Mounting may need rights that the test process lacks, in which case the case is skipped, not
    // failed.
    SmallDisk disk;
    if (!disk.mounted())
        QSKIP("this process may not mount a small disk");
    QVERIFY(!saveSource(suffix, 6, 1200, 40).isEmpty());
    const QString target = disk.filePath(QStringLiteral("full.") + suffix);
    {
        // The older file is written and closed by the end of this block, while the disk still has
        // room for it.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older file");
    }
    QVERIFY(disk.fill());
    // The result is dropped on purpose: a folder noted by an earlier case must not pass for the
    // one expected below.
    DiskSpace::takeFullFolder();
    QCOMPARE(copyTo(target), int(MeshLoaderBase::errWrite));
    QFile kept(target);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("older file"));
    // Canonical paths make the comparison independent of links and spelling in the mount path.
    QCOMPARE(QDir(DiskSpace::takeFullFolder()).canonicalPath(), QDir(disk.path()).canonicalPath());
    QVERIFY(SliceFileOutput::temporaryFilesOf(target).isEmpty());
}

QTEST_MAIN(TestZelDlpCopier)
#include "tst_ZelDlpCopier.moc"
