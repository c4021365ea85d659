// Automatic supports on real meshes with the printer's shipped settings:
// sliced together with the model, they leave nothing floating.

#include <QtTest>

#include "autosupport/AddSupportCtx.h"
#include "autosupport/DetermineSupPnt.h"
#include "autosupport/zqAddSupport.h"
#include "common/ScannedMeshes.h"
#include "jobs/JobSequence.h"
#include "settings/support/SettingsFixture.h"
#include "support/ScannedMeshScene.h"
#include "support/SupportTestKit.h"

using namespace ScannedMeshScene;

Q_DECLARE_METATYPE(ScannedMeshes::Turn)

class TestScannedMeshSupports : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void nothingLeftFloating_data();
    void nothingLeftFloating();
    void fullSizeScansLeaveNothingFloating_data();
    void fullSizeScansLeaveNothingFloating();

private:
    SettingsFixture settings;
};

void TestScannedMeshSupports::initTestCase()
{
    settings.freshStore();
    SupportPara* para = SupportPara::getInstance();
    para->updateUI();
    // The shipped printer: middle weight supports.
    QCOMPARE(para->supportWeight, QString("middle"));
    // The raft's own mesh is not what is measured here: without it, what
    // floats comes from the model's supports alone.
    para->raftShape = QStringLiteral("None");
}

void TestScannedMeshSupports::cleanup()
{
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    SupportTestKit::clearScene();
    SupportSet::getInstance()->clearUndoRedoList();
}

void TestScannedMeshSupports::nothingLeftFloating_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<float>("size");
    QTest::addColumn<bool>("wholeModel");
    QTest::addColumn<int>("maxPoints");
    // The support points these runs asked for before nothing was left
    // floating; the same settings must not ask for more. The 3ds Max export
    // asks for two more since the roofs beyond the end of a lower layer are
    // no longer taken for gaps between layers.
    const int ceilings[] = {21, 48, 46, 32};
    int i = 0;
    for (const Mesh& mesh : meshes()) {
        const QString path = folder() + mesh.file;
        QTest::addRow("%s, whole model", mesh.name) << path << mesh.size << true << ceilings[i];
        QTest::addRow("%s, platform", mesh.name) << path << mesh.size << false << ceilings[i];
        ++i;
    }
}

void TestScannedMeshSupports::nothingLeftFloating()
{
    QFETCH(QString, path);
    QFETCH(float, size);
    QFETCH(bool, wholeModel);
    QFETCH(int, maxPoints);
    if (!QFileInfo::exists(path))
        QSKIP("the assimp test models (assimp-testmodels) are not installed");
    const TriangleList triangles = load(path, size);
    QVERIFY(!triangles.empty());
    Model* model = AutoSupportScene::addModel(triangles, lift);
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    QVERIFY(group && group->engine);
    AutoSupportScene::run(group, wholeModel);
    const int supports = supportCount(group);
    const int points =
        int(static_cast<zqAddSupport*>(group->engine)->context().determination->points().size());
    QVERIFY(supports > 0);
    QVERIFY2(points <= maxPoints, qPrintable(QString::number(points)));
    QVERIFY(supports <= points);

    const Floating floating = findFloating(triangles);
    QVERIFY(floating.layers > 0);
    QStringList regions;
    for (const FloatingRegion& r : floating.regions)
        regions << describe(r);
    QVERIFY2(floating.programIslands.isEmpty(), qPrintable(floating.programIslands.join(", ")));
    QVERIFY2(regions.isEmpty(), qPrintable(regions.join("; ")));
}

void TestScannedMeshSupports::fullSizeScansLeaveNothingFloating_data()
{
    using ScannedMeshes::Turn;
    QTest::addColumn<int>("scan");
    QTest::addColumn<Turn>("turn");
    const std::vector<ScannedMeshes::Scan> scans = ScannedMeshes::scans();
    auto indexOf = [&](const char* name) {
        for (size_t i = 0; i < scans.size(); ++i)
            if (qstrcmp(scans[i].name, name) == 0)
                return int(i);
        return -1;
    };
    for (size_t i = 0; i < scans.size(); ++i)
        if (scans[i].refinements == 0)
            QTest::addRow("%s", scans[i].name) << int(i) << Turn::none;
    // Laid over, the scans turn other faces down. Wuson about x shows a
    // shallow dip in a nearly flat face, held only by a support beyond a
    // low ridge, about y the open seam between its mirror halves lying
    // level; the 3ds Max export about x a low spot on the outline of its
    // underside, between the sample columns; about y a bumpy bowl and low
    // points a fraction of a millimetre above faces of the model below.
    QTest::newRow("wuson, turned about x") << indexOf("wuson") << Turn::quarterAboutX;
    QTest::newRow("wuson, turned about y") << indexOf("wuson") << Turn::quarterAboutY;
    QTest::newRow("3ds max export, turned about x") << indexOf("3ds max export") << Turn::quarterAboutX;
    QTest::newRow("3ds max export, turned about y") << indexOf("3ds max export") << Turn::quarterAboutY;
    // Meshes the program does not read itself, written as STL first.
    const std::vector<ScannedMeshes::Scan> all = ScannedMeshes::allScans();
    for (size_t i = scans.size(); i < all.size(); ++i)
        QTest::addRow("%s", all[i].name) << int(i) << Turn::none;
}

// The scanned meshes of the engine tests at 50 mm (the OBJ export and the
// generated pebble too), standing as stored or laid over, lifted 5 mm, whole
// model: every region of the sliced layers grows from the plate, a support
// or the layer below.
void TestScannedMeshSupports::fullSizeScansLeaveNothingFloating()
{
    QFETCH(int, scan);
    QFETCH(ScannedMeshes::Turn, turn);
    const TriangleList triangles = ScannedMeshes::load(ScannedMeshes::allScans()[size_t(scan)], 50.0f, turn);
    if (triangles.empty())
        QSKIP("the assimp test models (assimp-testmodels) or assimp's command-line tool are not installed");
    Model* model = AutoSupportScene::addModel(triangles, lift);
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    QVERIFY(group && group->engine);
    AutoSupportScene::run(group, true);
    QVERIFY(supportCount(group) > 0);
    const Floating floating = findFloating(triangles);
    QVERIFY(floating.layers > 0);
    QStringList regions;
    for (const FloatingRegion& r : floating.regions)
        regions << describe(r);
    // Wuson's two mirror halves are not joined: along the mirror plane the
    // file has open slits and doubled faces (298 of its 412 open edges lie
    // within 0.6 of it). Laid over about y that plane lies level, 7.1 above the bottom, and
    // the layers across it (6.6 to 7.5) cut the slits into slivers: at one
    // place a streak a few pixels wide that moves on with every layer and
    // floats for one layer each time (16 islands of 22 to 136 px), at
    // another a wedge that starts as a line one pixel wide on an open edge
    // and joins the body five layers up (43 to 159 px). No support holds a
    // sliver that lasts one layer; the mesh needs closing first.
    QEXPECT_FAIL("wuson, turned about y", "the open mirror seam of the file is sliced into loose slivers", Abort);
    QVERIFY2(floating.programIslands.isEmpty(), qPrintable(floating.programIslands.join(", ")));
    QVERIFY2(regions.isEmpty(), qPrintable(regions.join("; ")));
}

QTEST_MAIN(TestScannedMeshSupports)
#include "tst_ScannedMeshSupports.moc"
