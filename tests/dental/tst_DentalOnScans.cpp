// The dental tools on scans rather than on arches of our own making: open
// surfaces with holes and stray edges, as arch scans come, a closed lumpy
// solid, and an arch whose bottom was never scanned. Every tool finishes,
// gains the mesh no open, non-manifold or misoriented edge, and its undo
// gives back the surface and the place; and each gives the same result at
// every thread count.
#include <QTest>

#include "common/ModelBuilding.h"
#include "common/PoolThreads.h"
#include "common/ScannedMeshes.h"
#include "core/DebugLineList.h"
#include "core/Model.h"
#include "dental/support/ArchModels.h"
#include "layout/LayoutRandom.h"
#include "scene/LoadedFileListModel.h"
#include "support/MeshChecks.h"
#include "support/MeshGenerators.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

namespace {

// The toothed arch without the triangles of its flat bottom, as a scan of
// a cast sees it from above.
ScannedMeshes::TriangleList openArch()
{
    Model* closed = archmodels::addToothedArch(25, 10);
    const QVector<QVector3D> corners = archmodels::liveCorners(closed);
    archmodels::clear();
    ScannedMeshes::TriangleList open;
    for (int i = 0; i + 2 < corners.size(); i += 3) {
        const bool bottom = corners[i].z() == corners[i + 1].z() && corners[i].z() == corners[i + 2].z() &&
                            QVector3D::normal(corners[i], corners[i + 1], corners[i + 2]).z() < 0;
        if (!bottom)
            open.insert(open.end(), corners.begin() + i, corners.begin() + i + 3);
    }
    return open;
}

ScannedMeshes::TriangleList scanNamed(const QString& name)
{
    if (name == QLatin1String("open arch"))
        return openArch();
    for (const ScannedMeshes::Scan& s : ScannedMeshes::allScans())
        if (name == QLatin1String(s.name))
            return ScannedMeshes::load(s, 60.0f);
    return {};
}

} // namespace

class TestDentalOnScans : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();
    void toolsOnScans_data();
    void toolsOnScans();
    void sameResultAtEveryThreadCount_data();
    void sameResultAtEveryThreadCount();
};

void TestDentalOnScans::init()
{
    archmodels::clear();
    WindowOpPara::getInstance()->currentModel = nullptr;
    LoadedFileListModel::getInstance()->bSelectAll = false;
}

void TestDentalOnScans::cleanupTestCase()
{
    archmodels::clear();
}

void TestDentalOnScans::toolsOnScans_data()
{
    QTest::addColumn<QString>("scan");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    const struct
    {
        const char* name;
        const char* type;
        const char* value;
    } operations[] = {{"genTeethLine", "", ""},
                      {"toothStuffFull", "", ""},
                      {"addBridgeLabel", "1", "A7"},
                      {"teethLayout", "", ""}};
    for (const char* scan : {"open arch", "wuson", "spider", "sphere with hole", "pebble", "human"})
        for (const auto& op : operations)
            QTest::addRow("%s %s", op.name, scan) << scan << op.name << op.type << op.value;
}

void TestDentalOnScans::toolsOnScans()
{
    QFETCH(QString, scan);
    QFETCH(QString, operation);
    QFETCH(QString, type);
    QFETCH(QString, value);
    const ScannedMeshes::TriangleList triangles = scanNamed(scan);
    if (triangles.empty())
        QSKIP("scan not installed");
    auto* model = new Model(QStringLiteral("scan.stl"));
    MeshGenerators::addTo(model->_m_mesh, triangles);
    scenemodels::placeInScene(model, 5, -3);
    // The fill's undo puts the triangles back in another order: the same
    // surface, compared as a set.
    const QVector<QVector3D> before = archmodels::liveCorners(model);
    const QVector3D place = model->_m_position;
    const MeshChecks::EdgeReport edgesBefore = MeshChecks::edgeReport(model->_m_mesh);
    WindowOpPara::getInstance()->currentModel = model;
    ToolsProxy* proxy = ToolsProxy::getInstance();
    const int steps = proxy->historyCursor();

    proxy->doOperation(operation, type, value);
    QVERIFY(archmodels::waitForJobs());
    const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(model->_m_mesh);
    QVERIFY2(edges.border <= edgesBefore.border && edges.nonManifold <= edgesBefore.nonManifold
                 && edges.misoriented <= edgesBefore.misoriented,
             qPrintable(QStringLiteral("%1 open, %2 non-manifold, %3 misoriented edges, before %4, %5, %6")
                            .arg(edges.border).arg(edges.nonManifold).arg(edges.misoriented)
                            .arg(edgesBefore.border).arg(edgesBefore.nonManifold).arg(edgesBefore.misoriented)));

    const QVector<QVector3D> after = archmodels::liveCorners(model);
    if (proxy->historyCursor() != steps) {
        proxy->undoOperation();
        QVERIFY(archmodels::waitForJobs());
    }
    // A layout cannot be undone: its undo changes nothing.
    const bool layout = operation == QLatin1String("teethLayout");
    QVERIFY(archmodels::liveCorners(model) == (layout ? after : before));
    if (!layout)
        QCOMPARE(model->_m_position, place);
}

void TestDentalOnScans::sameResultAtEveryThreadCount_data()
{
    QTest::addColumn<QString>("scan");
    QTest::addColumn<QString>("operation");
    for (const char* scan : {"open arch", "wuson", "pebble"})
        for (const char* op : {"genTeethLine", "toothStuffFull", "addBridgeLabel", "teethLayout"})
            QTest::addRow("%s %s", op, scan) << scan << op;
}

// The scan and a second arch beside it, each run on a fresh scene: the
// meshes, places and shown lines match those of the run on one thread.
void TestDentalOnScans::sameResultAtEveryThreadCount()
{
    QFETCH(QString, scan);
    QFETCH(QString, operation);
    const ScannedMeshes::TriangleList triangles = scanNamed(scan);
    if (triangles.empty())
        QSKIP("scan not installed");
    struct Result
    {
        QVector<QVector3D> scan, second;
        QVector3D scanPlace, secondPlace;
        QVector<DebugLineList::Strip> lines;
    };
    const auto run = [&](int threads) {
        archmodels::clear();
        const PoolThreads pool(threads);
        // A model parked beside the plate lands at a random place.
        LayoutRandom::shared().seed(1);
        auto* model = new Model(QStringLiteral("scan.stl"));
        MeshGenerators::addTo(model->_m_mesh, triangles);
        scenemodels::placeInScene(model, 5, -3);
        Model* second = archmodels::addToothedArch(20, 8, 12);
        second->_m_position.setX(70);
        WindowOpPara::getInstance()->currentModel = model;
        ToolsProxy::getInstance()->doOperation(operation, QStringLiteral("1"), QStringLiteral("A7"));
        Result r;
        if (!archmodels::waitForJobs())
            return r;
        r.scan = archmodels::liveCorners(model);
        r.second = archmodels::liveCorners(second);
        r.scanPlace = model->_m_position;
        r.secondPlace = second->_m_position;
        r.lines = DebugLineList::getInstance()->strips();
        return r;
    };
    const Result one = run(1);
    QVERIFY(!one.scan.isEmpty());
    for (int threads : {2, 8}) {
        const Result r = run(threads);
        QVERIFY2(r.scan == one.scan && r.second == one.second, qPrintable(QString::number(threads)));
        QCOMPARE(r.scanPlace, one.scanPlace);
        QCOMPARE(r.secondPlace, one.secondPlace);
        QCOMPARE(r.lines.size(), one.lines.size());
        for (int i = 0; i < r.lines.size(); ++i)
            QVERIFY(r.lines[i].points == one.lines[i].points);
    }
}

QTEST_MAIN(TestDentalOnScans)
#include "tst_DentalOnScans.moc"
