/*
 * Drives the ".qdt" output end to end with a real SLCMesh and a real contour library, while
 * doubles stand in for the slicer and the preview. Most tests save three identical square layers
 * through SLCMesh and look at the bytes, permissions or neighbours of the target. The error code
 * and progress tests instead save a plain SLC first and pass it to QdtConverter with a hand-edited
 * request. Library path, message sink and layer source are static hooks, so init() sets them
 * before each test and cleanup() takes them back.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "core/SliceFileOutput.h"
#include "formats/QdtConverter.h"
#include "core/Model.h"
#include "formats/SLCMesh.h"
#include "support/PreviewDouble.h"
#include "settings/CurrentMachinePara.h"
#include "support/ContourSourceDouble.h"

#include <cmath>
#include <memory>

// ".qdt" targets: the SLC data goes through the contour library, loaded
// from an absolute path, and every failure reaches the user.
class TestQdtConverter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void requestFollowsTheTarget_data();
    void requestFollowsTheTarget();
    void savedSceneConvertsToQdt();
    void savedQdtHasTheUsersPermissions_data();
    void savedQdtHasTheUsersPermissions();
    void onlyTheSuffixAsksForQdt_data();
    void onlyTheSuffixAsksForQdt();
    void savedQdtOpensWithItsLayers();
    void failingCodesAreShownWithTheirMessage_data();
    void failingCodesAreShownWithTheirMessage();
    void missingLibraryIsAnErrorAndKeepsTheOldFile();
    void progressIsReported();

private:
    QString writeOld(const QString& name);
    QByteArray bytesOf(const QString& path) const;

    QTemporaryDir home;
    QTemporaryDir dir;
    std::unique_ptr<PreviewDouble> preview;
    // Three layers; the count of 3 in the reopening test and in the hand-made requests comes from
    // here.
    ContourSourceDouble source{3};
    QStringList messages;
};

void TestQdtConverter::initTestCase()
{
    // Set before the preview double and the machine settings are created, so that a configuration
    // folder looked up through XDG is the temporary one.
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    preview.reset(new PreviewDouble);
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    // 200 x 120 pixels on 40 x 24 mm is 5 pixels per millimetre on both axes. The pixel positions
    // checked after reopening depend on this ratio.
    m->resolutionX = 200;
    m->resolutionY = 120;
    m->machineWidth = 40;
    m->machineDepth = 24;
    m->layerHeight = 0.05;
    m->projectType = QStringLiteral("Normal");
    ContourSourceDouble::LayerSections s;
    s.models = {ContourSourceDouble::square(0, 0, 5)};
    source.layer = s;
}

void TestQdtConverter::init()
{
    messages.clear();
    // Set again for each test because the missing library test points it elsewhere.
    QdtConverter::setLibraryPath(QStringLiteral(CONTOURPACK_LIBRARY_PATH));
    // Each message is kept as "title: text", the form in which the expected "warn: ..." rows are
    // written.
    QdtConverter::setMessageSink([this](const QString& title, const QString& text) { messages << title + ": " + text; });
    SliceFileFormat::setLayerSource(&source);
    SLCMesh::getInstance()->cancelRequested = false;
}

void TestQdtConverter::cleanup()
{
    // The hooks are static but refer to members of this object, so none may stay behind after a
    // test.
    QdtConverter::setLibraryPath(QString());
    QdtConverter::setMessageSink(nullptr);
    SliceFileFormat::setLayerSource(nullptr);
}

QString TestQdtConverter::writeOld(const QString& name)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("older file");
    return path;
}

// A file that cannot be opened gives the same empty array as an empty file, so tests check for
// content before they judge what it is.
QByteArray TestQdtConverter::bytesOf(const QString& path) const
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestQdtConverter::requestFollowsTheTarget_data()
{
    QTest::addColumn<QString>("projectType");
    QTest::addColumn<int>("rotate");
    QTest::newRow("Normal") << "Normal" << 0;
    QTest::newRow("LCD_mirror") << "LCD_mirror" << 1;
    QTest::newRow("DLP_normal") << "DLP_normal" << 1;
}

void TestQdtConverter::requestFollowsTheTarget()
{
    QFETCH(QString, projectType);
    QFETCH(int, rotate);
    const QdtConverter::Request r = QdtConverter::requestFor(QStringLiteral("/out/part.qdt"), 0.05, 7, projectType);
    // The SLC data is expected beside the target, under the full target name plus ".tmp"; folder
    // and bare name are passed on separately.
    QCOMPARE(r.srcFile, QStringLiteral("/out/part.qdt.tmp"));
    QCOMPARE(r.dstPath, QStringLiteral("/out"));
    QCOMPARE(r.fileName, QStringLiteral("part"));
    QCOMPARE(r.ylength, 8000);
    // Micrometres: a layer height below 1 mm must not become 0.
    QCOMPARE(r.thicknessUm, 50);
    QCOMPARE(r.layers, 7);
    QCOMPARE(r.rotate, rotate);
}

void TestQdtConverter::savedSceneConvertsToQdt()
{
    // An older file is in place first, so the test also covers replacing it.
    const QString path = writeOld(QStringLiteral("part.qdt"));
    QCOMPARE(SLCMesh::getInstance()->save(path), 0);
    const QByteArray qdt = bytesOf(path);
    QVERIFY(!qdt.isEmpty());
    QVERIFY(qdt != "older file");
    // "-SLCVER" opens an SLC file. Its absence shows that the target holds converted bytes and not
    // the intermediate SLC.
    QVERIFY(!qdt.startsWith("-SLCVER"));
    QVERIFY(SliceFileOutput::temporaryFilesOf(path).isEmpty());
    QVERIFY(messages.isEmpty());
}

void TestQdtConverter::savedQdtHasTheUsersPermissions_data()
{
    QTest::addColumn<int>("mask");
    // -1: no file there before the save.
    QTest::addColumn<int>("replacedMode");
    QTest::addColumn<int>("expected");
    // Without an older file the result is 0666 with the mask's bits removed: 0666 & ~022 = 0644,
    // and likewise 0600 for 077 and 0664 for 002.
    QTest::newRow("usual mask") << 022 << -1 << 0644;
    QTest::newRow("private mask") << 077 << -1 << 0600;
    QTest::newRow("group mask") << 002 << -1 << 0664;
    // The last two rows tell keeping from masking: a new file would get 0644 here and 0600 in the
    // next row, but the older file's mode wins.
    QTest::newRow("private file saved again") << 022 << 0600 << 0600;
    QTest::newRow("shared file saved under a private mask") << 077 << 0664 << 0664;
}

// A new file gets what any new file of the user gets: the mask applies,
// and nothing beyond it (never writable by others unless the mask says so).
// A file saved again keeps the permissions its owner gave it.
void TestQdtConverter::savedQdtHasTheUsersPermissions()
{
    QFETCH(int, mask);
    QFETCH(int, replacedMode);
    QFETCH(int, expected);
    const QString path = dir.filePath(QStringLiteral("mode-%1.qdt").arg(QTest::currentDataTag()));
    QFile::remove(path);
    if (replacedMode >= 0) {
        writeOld(QFileInfo(path).fileName());
        // Set explicitly, since the mode given at creation has already passed through the mask of
        // the test process.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(replacedMode)), 0);
    }
    const mode_t before = ::umask(mode_t(mask));
    // The mask belongs to the whole process, and a failing QCOMPARE returns early; the guard
    // restores it on that path too.
    const auto restored = qScopeGuard([before] { ::umask(before); });
    QCOMPARE(SLCMesh::getInstance()->save(path), 0);
    // Without this, a save that left the old file alone would pass the rows that expect its mode.
    QVERIFY(bytesOf(path) != "older file");
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    // 07777 drops the file type from st_mode but keeps the set-id and sticky bits, so an
    // unexpected one of those fails as well.
    QCOMPARE(int(info.st_mode & 07777), expected);
}

void TestQdtConverter::onlyTheSuffixAsksForQdt_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("qdt");
    QTest::newRow("suffix twice") << "twice.qdt.qdt" << true;
    QTest::newRow("in a folder named .qdt") << "prints.qdt/part.slc" << false;
    QTest::newRow("inside an SLC name") << "part.qdt.slc" << false;
    QTest::newRow("in capitals, plain SLC") << "part.QDT" << false;
}

// The target gets the bytes of its suffix under its own name, and no other
// file appears beside it.
void TestQdtConverter::onlyTheSuffixAsksForQdt()
{
    QFETCH(QString, name);
    QFETCH(bool, qdt);
    // A folder of its own for each row, so the listing below can be compared with exactly one
    // name.
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QCOMPARE(SLCMesh::getInstance()->save(path), 0);
    const QByteArray bytes = bytesOf(path);
    QVERIFY(!bytes.isEmpty());
    QCOMPARE(!bytes.startsWith("-SLCVER"), qdt);
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
    QVERIFY(messages.isEmpty());
}

// What the program writes it opens again: the layers, their height and
// the outline of each, in the plate's millimetres.
void TestQdtConverter::savedQdtOpensWithItsLayers()
{
    SLCMesh* slc = SLCMesh::getInstance();
    const QString path = dir.filePath(QStringLiteral("reopen.qdt"));
    QCOMPARE(slc->save(path), 0);
    QCOMPARE(slc->load(path, nullptr), 0);
    // The loader hands the preview model over through an untyped pointer. The test takes ownership
    // and clears the loader's copy, which would otherwise dangle.
    std::unique_ptr<Model> wall(static_cast<Model*>(slc->result));
    slc->result = nullptr;
    QVERIFY(wall);
    int count = 0;
    slc->paintPreviewLayerCnt(count);
    QCOMPARE(count, 3);
    QCOMPARE(preview->printSummary().totalLayer, 3);
    // The height is a 32-bit float in the file, so the expected value is 0.05 narrowed to float
    // and widened again.
    QCOMPARE(preview->printSummary().layerHeight, double(0.05f));
    float height = -1;
    slc->paintPreviewGetIndexHeight(2, height);
    QVERIFY(std::fabs(height - 0.1f) < 1e-4f);
    // The square of 10 mm around the middle: its edge at x = -5 mm is
    // 75 pixels in, its inside stays dark.
    QVector<unsigned char> data;
    slc->getLayerImageDataSlot(1, data);
    QCOMPARE(data.size(), 200 * 120);
    // Row 60 is the middle of 120, and column 75 is (-5 + 20) * 5. Column 100 in the next check is
    // x = 0, the centre of the square.
    QCOMPARE(int(data[60 * 200 + 75]), 255);
    QCOMPARE(int(data[60 * 200 + 100]), 0);
}

void TestQdtConverter::failingCodesAreShownWithTheirMessage_data()
{
    QTest::addColumn<int>("thicknessUm");
    QTest::addColumn<int>("ylength");
    QTest::addColumn<QString>("message");
    // Each row spoils one value and leaves the other usable, so the code can be tied to it.
    QTest::newRow("thickness") << 0 << 8000 << "warn: Incorrect layer thickness, code: 112";
    QTest::newRow("x window") << 50 << 2 << "warn: The X-axis direction exceeds the boundary, code: 301";
}

void TestQdtConverter::failingCodesAreShownWithTheirMessage()
{
    QFETCH(int, thicknessUm);
    QFETCH(int, ylength);
    QFETCH(QString, message);
    const QString target = writeOld(QStringLiteral("failing.qdt"));
    const QString slc = dir.filePath(QStringLiteral("failing.slc"));
    QCOMPARE(SLCMesh::getInstance()->save(slc), 0);
    QdtConverter::Request r = QdtConverter::requestFor(target, 0.05, 3, QStringLiteral("Normal"));
    // The request names "failing.qdt.tmp" as its source, which this test does not write; the SLC
    // saved above takes its place, so the failure comes from the spoiled value.
    r.srcFile = slc;
    r.thicknessUm = thicknessUm;
    r.ylength = ylength;
    QdtConverter converter;
    QVERIFY(converter.convert(r, nullptr, {}) != QdtConverter::success);
    // Comparing the whole list also proves that the message was shown once.
    QCOMPARE(messages, QStringList{message});
    QCOMPARE(bytesOf(target), QByteArray("older file"));
}

void TestQdtConverter::missingLibraryIsAnErrorAndKeepsTheOldFile()
{
    QdtConverter::setLibraryPath(dir.filePath(QStringLiteral("nowhere/libcontourpack.so")));
    const QString path = writeOld(QStringLiteral("kept.qdt"));
    // The save reports errOwnMessage, which sends the caller to errorText for the reason.
    QCOMPARE(SLCMesh::getInstance()->save(path), MeshLoaderBase::errOwnMessage);
    QVERIFY(SLCMesh::getInstance()->errorText.contains(QStringLiteral("could not be loaded")));
    QCOMPARE(bytesOf(path), QByteArray("older file"));
    QVERIFY(SliceFileOutput::temporaryFilesOf(path).isEmpty());
}

void TestQdtConverter::progressIsReported()
{
    const QString slc = dir.filePath(QStringLiteral("progress.slc"));
    QCOMPARE(SLCMesh::getInstance()->save(slc), 0);
    QdtConverter::Request r = QdtConverter::requestFor(dir.filePath(QStringLiteral("progress.qdt")), 0.05, 3,
                                                       QStringLiteral("Normal"));
    r.srcFile = slc;
    std::vector<float> seen;
    QdtConverter converter;
    QCOMPARE(converter.convert(r, nullptr, [&](float p) { seen.push_back(p); }), QdtConverter::success);
    // Checked before front(), which is undefined on an empty vector.
    QVERIFY(!seen.empty());
    QCOMPARE(seen.front(), 0.01f);
    for (float p : seen)
        QVERIFY(p >= 0.0f && p <= 1.0f);
}

QTEST_MAIN(TestQdtConverter)
#include "tst_QdtConverter.moc"
