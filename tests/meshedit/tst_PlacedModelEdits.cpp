// Edits of a model the user has turned or scaled without baking it yet, or
// mirrored: the edit works on the shape the user sees, the window may read
// the placement all the while, and one undo gives the model back as it was.

#include <QTest>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <tuple>

#include "common/PatientWaits.h"
#include "common/ProgramUnderTest.h"
#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "jobs/JobSequence.h"
#include "meshedit/support/EditScene.h"
#include "scene/AreaSelectData.h"
#include "support/MeshChecks.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

using editscene::TriangleList;

namespace {

enum class Placing { turnedAndScaled, turnedAboutX, scaledTwice, mirrored };

void place(Model* model, Placing how)
{
    switch (how) {
    case Placing::turnedAndScaled:
        model->addRotationStep(0, 30);
        model->addRotationStep(2, 45);
        model->rebuildRotationMatrix();
        model->_m_scale = Vec3d(1.5, 1.5, 1.5);
        break;
    case Placing::turnedAboutX:
        model->addRotationStep(0, 90);
        model->rebuildRotationMatrix();
        break;
    case Placing::scaledTwice:
        model->_m_scale = Vec3d(2, 2, 2);
        break;
    case Placing::mirrored:
        model->mirror(0);
        break;
    }
}

double volumeOfCorners(const std::vector<QVector3D>& c)
{
    double v = 0;
    for (size_t i = 0; i + 2 < c.size(); i += 3)
        v += QVector3D::dotProduct(c[i], QVector3D::crossProduct(c[i + 1], c[i + 2])) / 6.0;
    return v;
}

// The extent of the model's triangles as the view places them.
QVector3D placedExtent(Model* model)
{
    std::vector<QVector3D> corners = editscene::corners(model);
    model->mapPoints(corners.data(), int(corners.size()));
    QVector3D lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const QVector3D& p : corners)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    return hi - lo;
}

bool unbaked(Model* model)
{
    return !model->_m_rotationMatrix.isIdentity() || model->_m_scale != model->_m_referenceScale;
}

// Requests the edit and waits for its end while reading the placement the
// way the view does when it draws (before each delivery of the job's
// events): under ThreadSanitizer a move of the model on the job thread is a
// race with these reads.
void runWhileTheViewReads(Model* model, const QString& name, const QString& type, const QString& value)
{
    ToolsProxy::getInstance()->doOperation(name, type, value);
    float seen = 0;
    const bool ended = QTest::qWaitFor(
        [model, &seen] {
            // Through a const reference: QMatrix4x4's other operator() marks the matrix written.
            const Model& drawn = *model;
            seen += drawn._m_position.x() + drawn._m_rotationMatrix(0, 0) + drawn._m_boxCentre.z();
            QCoreApplication::processEvents();
            return JobSequence::getInstance()->isIdle();
        },
        kPatientWaitMs);
    QVERIFY2(ended && ProgramUnderTest::waitIdle(kPatientWaitMs), "the edit did not end");
    QVERIFY(std::isfinite(seen));
}

// What one undo must give back exactly.
struct Placed
{
    std::vector<QVector3D> corners;
    QVector3D position;
    QMatrix4x4 rotation;
    Vec3d scale, referenceScale;

    explicit Placed(Model* m)
        : corners(editscene::corners(m)), position(m->_m_position), rotation(m->_m_rotationMatrix),
          scale(m->_m_scale), referenceScale(m->_m_referenceScale)
    {
    }
    bool operator==(const Placed& o) const
    {
        return corners == o.corners && position == o.position && rotation == o.rotation && scale == o.scale
               && referenceScale == o.referenceScale;
    }
};

// The model's corners as the view places them, in one order for every
// grouping of the same triangles.
std::vector<std::tuple<float, float, float>> placedCorners(Model* model)
{
    std::vector<QVector3D> corners = editscene::corners(model);
    model->mapPoints(corners.data(), int(corners.size()));
    std::vector<std::tuple<float, float, float>> out;
    for (const QVector3D& p : corners)
        out.emplace_back(p.x(), p.y(), p.z());
    std::sort(out.begin(), out.end());
    return out;
}

using Place = std::tuple<float, float, float>;

// Whether a sorted list holds a point within the tolerance of p on every
// axis. Points that differ in x by a rounding may sort either way round,
// so the search looks at every x within reach.
bool holdsNear(const std::vector<Place>& sorted, const Place& p, float tolerance)
{
    auto it = std::lower_bound(sorted.begin(), sorted.end(), Place(std::get<0>(p) - tolerance, -FLT_MAX, -FLT_MAX));
    for (; it != sorted.end() && std::get<0>(*it) <= std::get<0>(p) + tolerance; ++it)
        if (std::fabs(std::get<1>(*it) - std::get<1>(p)) < tolerance
            && std::fabs(std::get<2>(*it) - std::get<2>(p)) < tolerance)
            return true;
    return false;
}

// Two sorted lists of as many corners, each of them near one of the other.
bool samePlaces(const std::vector<Place>& a, const std::vector<Place>& b, float tolerance = 1e-3f)
{
    if (a.size() != b.size())
        return false;
    for (const Place& p : a)
        if (!holdsNear(b, p, tolerance))
            return false;
    for (const Place& p : b)
        if (!holdsNear(a, p, tolerance))
            return false;
    return true;
}

} // namespace

Q_DECLARE_METATYPE(Placing)

class TestPlacedModelEdits : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { editscene::clear(); }
    void blurOfAPlacedScan_data();
    void blurOfAPlacedScan();
    void cutOutOfAPlacedModel_data();
    void cutOutOfAPlacedModel();
    void splitOfAPlacedScan_data();
    void splitOfAPlacedScan();
    void extractionOfAPlacedModel_data();
    void extractionOfAPlacedModel();
};

void TestPlacedModelEdits::blurOfAPlacedScan_data()
{
    QTest::addColumn<Placing>("placing");
    QTest::addColumn<float>("outward");
    QTest::addColumn<float>("inward");
    QTest::newRow("turned and scaled") << Placing::turnedAndScaled << 0.05f << 0.05f;
    // Only outward: a mirrored mesh turned inside out would shrink instead.
    QTest::newRow("mirrored") << Placing::mirrored << 0.1f << 0.0f;
}

// The blur bakes the pending turn and scale, so it roughens the scan as the
// user sees it, and it leaves the model centred on its own box; the bake and
// the move that keeps the model in place are the GUI thread's.
void TestPlacedModelEdits::blurOfAPlacedScan()
{
    QFETCH(Placing, placing);
    QFETCH(float, outward);
    QFETCH(float, inward);
    Model* model = editscene::addModel(ScannedMeshes::load(*editscene::scanNamed("pebble"), 20));
    place(model, placing);
    const Placed before(model);
    const QVector3D extent = placedExtent(model);
    const double linear = placing == Placing::turnedAndScaled ? 1.5 * 1.5 * 1.5 : 1.0;
    const double volume = MeshChecks::signedVolume(model->_m_mesh) * linear;
    QVERIFY(volume > 0);
    runWhileTheViewReads(model, "surfaceBlur", "", QString("0.8,%1,%2").arg(outward).arg(inward));

    QVERIFY(!unbaked(model));
    const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(model->_m_mesh);
    QVERIFY(edges.closedAndOriented());
    QCOMPARE(edges.shells, 1);
    const double blurred = MeshChecks::signedVolume(model->_m_mesh);
    if (inward == 0.0f)
        QVERIFY2(blurred > volume, qPrintable(QString("%1 against %2").arg(blurred).arg(volume)));
    else
        QVERIFY2(std::fabs(blurred - volume) < 0.03 * volume, qPrintable(QString("%1 against %2").arg(blurred).arg(volume)));
    const QVector3D grown = placedExtent(model) - extent;
    for (int k = 0; k < 3; ++k)
        QVERIFY2(std::fabs(grown[k]) <= 2 * std::max(outward, inward) + 1e-3f, qPrintable(QString::number(grown[k])));
    QVERIFY(model->_m_boxCentre.isNull());
    QVERIFY(std::fabs(model->_m_boxMin.z() + model->_m_boxMax.z()) < 1e-3f);

    editscene::undoAndWait();
    QVERIFY(Placed(model) == before);
}

void TestPlacedModelEdits::cutOutOfAPlacedModel_data()
{
    QTest::addColumn<Placing>("placing");
    QTest::addColumn<QVector3D>("pieceExtent");
    QTest::addColumn<double>("sourceVolume");
    QTest::newRow("scaled twice") << Placing::scaledTwice << QVector3D(20, 20, 2) << 8000.0 - 800.0;
    // The top face now faces the back: the piece is thin along y.
    QTest::newRow("turned about x") << Placing::turnedAboutX << QVector3D(10, 2, 10) << 1000.0 - 200.0;
}

// The top face of a cube cut out 2 deep: the piece has the size and the
// facing the user saw, not those of the mesh before its pending turn or
// scale, and one undo takes it away and gives the cube back unbaked.
void TestPlacedModelEdits::cutOutOfAPlacedModel()
{
    QFETCH(Placing, placing);
    QFETCH(QVector3D, pieceExtent);
    QFETCH(double, sourceVolume);
    TriangleList cube = MeshGenerators::cube(QVector3D(0, 0, 0), 10);
    // The selected faces sit at the end of their element, as the highlight leaves them.
    std::rotate(cube.begin() + 6, cube.begin() + 12, cube.end());
    Model* model = editscene::addModel(cube);
    place(model, placing);
    const Placed before(model);
    AreaSelectData* selection = AreaSelectData::getInstance();
    selection->currentModel = model;
    selection->faceMask = QVector<char>(12, 0);
    selection->elementCounts[selection->elementBuffer] = {2};
    runWhileTheViewReads(model, "selTrisDigOut", "2,0,0", "");

    ModelSet* scene = ModelSet::getInstance();
    QCOMPARE(scene->count(), 2);
    Model* piece = scene->modelAt(1);
    QVERIFY(editscene::closed(piece) && editscene::closed(model));
    const QVector3D extent = placedExtent(piece);
    for (int k = 0; k < 3; ++k)
        QVERIFY2(std::fabs(extent[k] - pieceExtent[k]) < 1e-3f,
                 qPrintable(QString("%1 %2 %3").arg(extent.x()).arg(extent.y()).arg(extent.z())));
    const double pieceVolume = pieceExtent.x() * pieceExtent.y() * pieceExtent.z();
    QVERIFY(std::fabs(editscene::volume(piece) - pieceVolume) < 1e-2);
    QVERIFY(!unbaked(model));
    QVERIFY2(std::fabs(editscene::volume(model) - sourceVolume) < 1e-2, qPrintable(QString::number(editscene::volume(model))));

    editscene::undoAndWait();
    QCOMPARE(scene->count(), 1);
    QVERIFY(Placed(model) == before);
}

void TestPlacedModelEdits::splitOfAPlacedScan_data()
{
    QTest::addColumn<QString>("scan");
    QTest::addColumn<bool>("twice");
    QTest::addColumn<Placing>("placing");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<float>("size");
    // Open, and in many pieces.
    QTest::newRow("wuson by edges") << "wuson" << false << Placing::turnedAndScaled << "0,1" << 20.0f;
    // Two closed pebbles half their size apart.
    QTest::newRow("two pebbles by edges") << "pebble" << true << Placing::turnedAndScaled << "0,1" << 20.0f;
    QTest::newRow("two pebbles by grid") << "pebble" << true << Placing::turnedAboutX << "1,1" << 20.0f;
    QTest::newRow("mirrored pebbles by edges") << "pebble" << true << Placing::mirrored << "0,1" << 20.0f;
    // A jewellery detail and a piece of architecture.
    QTest::newRow("two 0.3 mm pebbles by edges") << "pebble" << true << Placing::turnedAndScaled << "0,1" << 0.3f;
    QTest::newRow("mirrored 0.3 mm pebbles by edges") << "pebble" << true << Placing::mirrored << "0,1" << 0.3f;
    QTest::newRow("two 5 m pebbles by edges") << "pebble" << true << Placing::turnedAboutX << "0,1" << 5000.0f;
}

// The source kept beside its pieces: together they hold its triangles where
// the user saw them, each piece of a closed scan is closed and faces out,
// and the pieces are as many as the source's shells.
void TestPlacedModelEdits::splitOfAPlacedScan()
{
    QFETCH(QString, scan);
    QFETCH(bool, twice);
    QFETCH(Placing, placing);
    QFETCH(QString, mode);
    QFETCH(float, size);
    TriangleList triangles = ScannedMeshes::load(*editscene::scanNamed(qPrintable(scan)), size);
    if (twice) {
        TriangleList second = triangles;
        for (QVector3D& p : second)
            p += QVector3D(1.5f * size, 0, 0);
        triangles = MeshGenerators::joined(triangles, second);
    }
    Model* model = editscene::addModel(triangles);
    place(model, placing);
    runWhileTheViewReads(model, "splitModel", "", mode);

    ModelSet* scene = ModelSet::getInstance();
    QCOMPARE(scene->modelAt(0), model);
    QVERIFY(!unbaked(model));
    const MeshChecks::EdgeReport whole = MeshChecks::edgeReport(model->_m_mesh);
    QVERIFY(scene->count() > 2);
    if (twice)
        QCOMPARE(scene->count(), 1 + whole.shells);
    std::vector<std::tuple<float, float, float>> pieces;
    for (int i = 1; i < scene->count(); ++i) {
        Model* piece = scene->modelAt(i);
        const auto corners = placedCorners(piece);
        pieces.insert(pieces.end(), corners.begin(), corners.end());
        if (whole.closedAndOriented()) {
            QVERIFY(MeshChecks::edgeReport(piece->_m_mesh).closedAndOriented());
            QVERIFY(editscene::volume(piece) > 0);
        }
    }
    std::sort(pieces.begin(), pieces.end());
    QVERIFY(samePlaces(pieces, placedCorners(model), 5e-5f * std::max(20.0f, size)));
}

QTEST_MAIN(TestPlacedModelEdits)
void TestPlacedModelEdits::extractionOfAPlacedModel_data()
{
    QTest::addColumn<Placing>("placing");
    QTest::addColumn<float>("scale");
    QTest::newRow("scaled twice") << Placing::scaledTwice << 2.0f;
    QTest::newRow("turned and scaled") << Placing::turnedAndScaled << 1.5f;
    QTest::newRow("mirrored") << Placing::mirrored << 1.0f;
}

// Two cubes of one model, turned or scaled and not baked: the cube split
// off under the pointer and the one left both keep the size the user saw.
void TestPlacedModelEdits::extractionOfAPlacedModel()
{
    QFETCH(Placing, placing);
    QFETCH(float, scale);
    TriangleList cubes = MeshGenerators::cube(QVector3D(0, 0, 0), 10);
    const TriangleList second = MeshGenerators::cube(QVector3D(14, 0, 0), 10);
    cubes.insert(cubes.end(), second.begin(), second.end());
    Model* model = editscene::addModel(cubes);
    editscene::runAndWait("extractConnTris", "", "");
    place(model, placing);
    const Placed before(model);
    WindowOpPara* view = WindowOpPara::getInstance();
    view->hoveredModel = model;
    view->hoveredFaceIndex = 0;
    editscene::runAndWait("extractConnTris", "", "");
    view->hoveredModel = nullptr;
    view->hoveredFaceIndex = -1;

    ModelSet* scene = ModelSet::getInstance();
    QCOMPARE(scene->count(), 2);
    const double cube = 1000.0 * scale * scale * scale;
    for (Model* m : {model, scene->modelAt(1)}) {
        QVERIFY(editscene::closed(m));
        std::vector<QVector3D> corners = editscene::corners(m);
        m->mapPoints(corners.data(), int(corners.size()));
        const double volume = std::fabs(volumeOfCorners(corners));
        QVERIFY2(std::fabs(volume - cube) < 1e-4 * cube, qPrintable(QString::number(volume)));
    }
    editscene::undoAndWait();
    QCOMPARE(scene->count(), 1);
    QVERIFY(Placed(model) == before);
}

#include "tst_PlacedModelEdits.moc"
