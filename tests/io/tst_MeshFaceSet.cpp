/*
 * Checks the job that holds face sets for models: how its requests are queued, which edge of a
 * triangle lies nearest to a point, and which lines are drawn over the hovered face. A record is
 * made from a flat array of corners and welded at once, while its topology is built by the first
 * overlay that needs it. The job and the view parameters are shared instances, so tests that add
 * face sets clear them again at the end.
 */
#include <QTest>

#include <vector>

#include "common/PatientWaits.h"
#include "common/QueuedJobEnds.h"
#include "core/Model.h"
#include "io/MeshFaceSet.h"
#include "view/WindowOpPara.h"

namespace {

// One triangle in the plane z = 0; corner k has the normal (0, 0, k + 1).
const std::vector<float> triangle = {
    0, 0, 0, 0, 0, 1, //
    4, 0, 0, 0, 0, 2, //
    0, 4, 0, 0, 0, 3, //
};

// The record keeps a pointer into the caller's vector, so the vector has to outlive it and must
// not be resized. A corner takes six floats, position then normal, so 18 floats make 3 corners.
// Welding comes last because it needs the corners, their count and the tolerance.
FaceSetRecord recordOf(const std::vector<float>& corners, int modelId, float tolerance)
{
    FaceSetRecord record;
    record.modelId = modelId;
    record.mesh.corners = corners.data();
    record.mesh.cornerCount = int(corners.size() / 6);
    record.mesh.tolerance = tolerance;
    record.mesh.weldCorners();
    return record;
}

// A line vertex has six floats, position then colour; vertex 7, for example, starts at index 42.
QVector3D vertexAt(const QVector<float>& lines, int vertex)
{
    return QVector3D(lines[vertex * 6], lines[vertex * 6 + 1], lines[vertex * 6 + 2]);
}

} // namespace

class TestMeshFaceSet : public QObject
{
    Q_OBJECT
private slots:
    void requestsAreQueuedInOrder();
    void nearestEdgeBreaksTiesLow_data();
    void nearestEdgeBreaksTiesLow();
    void overlayShowsNormalsAndNearestEdge();
    void overlayIgnoresFacesOutsideTheSet();
    void hookFindsTheHoveredModelsSet();
    void clearDropsEveryFaceSet();
};

// Each call notes its request name at once and queues a run, but only doOperation stores a record:
// five requests give five runs and two records.
void TestMeshFaceSet::requestsAreQueuedInOrder()
{
    MeshFaceSet* faceSet = MeshFaceSet::getInstance();
    QCOMPARE(faceSet->name, QString("MeshFaceJob"));
    QueuedJobEnds done(faceSet);
    // Records stay in the shared job after it has run, so the test counts from the number already
    // there.
    const int before = faceSet->requestRecords.size();
    OperationRecord first, second;
    first.params[0] = 1;
    second.params[0] = 2;
    faceSet->init();
    QCOMPARE(faceSet->requestName, QString("init"));
    faceSet->doOperation(first);
    faceSet->doOperation(second);
    QCOMPARE(faceSet->requestName, QString("doOperation"));
    faceSet->adjustMeshGrid();
    QCOMPARE(faceSet->requestName, QString("adjustMeshGrid"));
    faceSet->reverseVertexNormal();
    QCOMPARE(faceSet->requestName, QString("reverseNormal"));

    QCOMPARE(faceSet->requestRecords.size(), before + 2);
    QCOMPARE(faceSet->requestRecords[before].params[0], 1.0);
    QCOMPARE(faceSet->requestRecords[before + 1].params[0], 2.0);
    // The one object runs once per request; running keeps the records.
    QTRY_COMPARE(done.count(), 5);
    QCOMPARE(faceSet->requestRecords.size(), before + 2);
}

void TestMeshFaceSet::nearestEdgeBreaksTiesLow_data()
{
    QTest::addColumn<QVector<QVector3D>>("corners");
    QTest::addColumn<QVector3D>("point");
    QTest::addColumn<int>("edge");
    const QVector3D o(0, 0, 0), x(4, 0, 0), y(0, 4, 0);
    // The right angle decides which two edges (1, 1) lies equally near.
    QTest::newRow("0-1 over 2-0") << QVector<QVector3D>{o, x, y} << QVector3D(1, 1, 0) << 0;
    QTest::newRow("0-1 over 1-2") << QVector<QVector3D>{x, o, y} << QVector3D(1, 1, 0) << 0;
    QTest::newRow("1-2 over 2-0") << QVector<QVector3D>{x, y, o} << QVector3D(1, 1, 0) << 1;
    QTest::newRow("nearest 1-2") << QVector<QVector3D>{o, x, y} << QVector3D(2.2f, 2.2f, 0) << 1;
    QTest::newRow("nearest 2-0") << QVector<QVector3D>{o, x, y} << QVector3D(0.1f, 2, 0) << 2;
}

void TestMeshFaceSet::nearestEdgeBreaksTiesLow()
{
    QFETCH(QVector<QVector3D>, corners);
    QFETCH(QVector3D, point);
    QFETCH(int, edge);
    QCOMPARE(MeshFaceSet::nearestEdge(corners.constData(), point), edge);
}

void TestMeshFaceSet::overlayShowsNormalsAndNearestEdge()
{
    std::vector<float> corners = triangle;
    // Index 6 is the x of corner 1. With a tolerance of 0.5, 4.2 snaps to 4, which makes the
    // original and the welded corner differ and shows below which of the two is used.
    corners[6] = 4.2f; // corner 1 welds to the snapped cell (4, 0, 0)
    FaceSetRecord record = recordOf(corners, 3, 0.5f);
    const QVector<float> lines = MeshFaceSet::pickedFaceLines(record, 0, 10.0f, QVector3D(2, -0.1f, 10));
    // Ten vertices of six floats: a normal line for each of the three corners, then the nearest
    // edge in two halves.
    QCOMPARE(lines.size(), 60);
    QVERIFY(record.topology.isBuilt());
    QCOMPARE(vertexAt(lines, 0), QVector3D(0, 0, 10));
    QCOMPARE(vertexAt(lines, 1), QVector3D(0, 0, 11));
    // Normals start at the original corner, raised by 10, and keep their length: the normal of
    // corner 1 is 2 long and ends at z = 12.
    QCOMPARE(vertexAt(lines, 3), QVector3D(4.2f, 0, 12));
    QCOMPARE(vertexAt(lines, 5), QVector3D(0, 4, 13));
    // Edge 0-1 is nearest; its midpoint comes from the welded, snapped corners.
    QCOMPARE(vertexAt(lines, 6), QVector3D(0, 0, 10));
    // The original corners would put the midpoint at 2.1. The ends of the edge still use them, so
    // the second half ends at 4.2.
    QCOMPARE(vertexAt(lines, 7), QVector3D(2, 0, 10));
    QCOMPARE(vertexAt(lines, 8), QVector3D(2, 0, 10));
    QCOMPARE(vertexAt(lines, 9), QVector3D(4.2f, 0, 10));
    QCOMPARE(lines[7 * 6 + 3], 1.0f); // midpoint in red
    QCOMPARE(lines[6 * 6 + 4], 1.0f); // edge end in green
}

void TestMeshFaceSet::overlayIgnoresFacesOutsideTheSet()
{
    FaceSetRecord record = recordOf(triangle, 3, 0.0f);
    // The set has one triangle, so face 1 is past its end. The answer is empty, and no topology is
    // built for it.
    QVERIFY(MeshFaceSet::pickedFaceLines(record, 1, 0.0f, QVector3D()).isEmpty());
    QVERIFY(!record.topology.isBuilt());
}

void TestMeshFaceSet::hookFindsTheHoveredModelsSet()
{
    MeshFaceSet* faceSet = MeshFaceSet::getInstance();
    WindowOpPara* view = WindowOpPara::getInstance();
    Model model(QStringLiteral("hovered"));
    model._m_id = 41;
    // The overlay is raised by the model's z and its lift, 2 + 1 = 3, which is where the normal of
    // corner 0 has to start.
    model._m_position = QVector3D(0, 0, 2);
    model._m_lift = 1;
    view->hoveredModel = &model;
    view->isHoverModel = true;
    view->hoveredFaceIndex = 0;
    view->pickPoint = QVector3D(2, 0, 3);

    QVERIFY(faceSet->paintPickedFace().isEmpty()); // no face sets yet
    faceSet->faceSets.push_back(recordOf(triangle, 7, 0.0f));
    QVERIFY(faceSet->paintPickedFace().isEmpty()); // none for this model
    faceSet->faceSets.push_back(recordOf(triangle, 41, 0.0f));
    const QVector<float> lines = faceSet->paintPickedFace();
    QCOMPARE(lines.size(), 60);
    QCOMPARE(vertexAt(lines, 0), QVector3D(0, 0, 3));
    QVERIFY(faceSet->faceSets[1].topology.isBuilt());
    // A topology points to the mesh of its record, so it has to be the mesh of the element in
    // faceSets and not that of the temporary record which was pushed.
    QCOMPARE(faceSet->faceSets[1].topology.mesh, &faceSet->faceSets[1].mesh);

    view->isHoverModel = false;
    QVERIFY(faceSet->paintPickedFace().isEmpty());
    // The model is local to this test, so the shared view must not keep its address.
    view->hoveredModel = nullptr;
    faceSet->clear();
}

void TestMeshFaceSet::clearDropsEveryFaceSet()
{
    MeshFaceSet* faceSet = MeshFaceSet::getInstance();
    faceSet->faceSets.push_back(recordOf(triangle, 1, 0.0f));
    faceSet->faceSets.push_back(recordOf(triangle, 2, 0.0f));
    faceSet->clear();
    QVERIFY(faceSet->faceSets.empty());
}

// The queued requests need an event loop but no window, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TestMeshFaceSet)
#include "tst_MeshFaceSet.moc"
