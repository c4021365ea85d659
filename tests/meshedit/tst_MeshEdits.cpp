#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <random>

#include "common/PatientWaits.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "geometry/MeshPieceFinder.h"
#include "jobs/JobSequence.h"
#include "meshedit/MeshEditOperation.h"
#include "meshedit/support/EditScene.h"
#include "support/MeshChecks.h"
#include "scene/LoadedFileListModel.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

using editscene::TriangleList;

namespace {

TriangleList twoCubes(float gap)
{
    TriangleList t = MeshGenerators::cube(QVector3D(0, 0, 0), 10);
    const TriangleList second = MeshGenerators::cube(QVector3D(10 + gap, 0, 0), 10);
    t.insert(t.end(), second.begin(), second.end());
    return t;
}

// A sphere whose vertices are moved along the radius by up to 0.05, the
// same amount for the same point, so the mesh stays closed.
TriangleList noisySphere(float radius, int stacks, int slices)
{
    TriangleList t = MeshGenerators::sphere(radius, stacks, slices);
    for (QVector3D& p : t) {
        const uint32_t h = uint32_t(std::lround(p.x() * 1000)) * 73856093u
                           ^ uint32_t(std::lround(p.y() * 1000)) * 19349663u
                           ^ uint32_t(std::lround(p.z() * 1000)) * 83492791u;
        p *= 1.0f + 0.005f * float(h % 1000) / 1000.0f;
    }
    return t;
}

// Corners of the triangles with three distinct corners: a triangle folded
// onto a line bounds nothing and belongs to no piece.
size_t cornersOfProperTriangles(const std::vector<QVector3D>& corners)
{
    size_t count = 0;
    for (size_t i = 0; i + 2 < corners.size(); i += 3)
        if (corners[i] != corners[i + 1] && corners[i + 1] != corners[i + 2] && corners[i] != corners[i + 2])
            count += 3;
    return count;
}

// Live triangles in the elements the model marks as its cavity.
int cavityTriangles(Model* model)
{
    int count = 0;
    MeshIterator it(&model->_m_mesh);
    QVector3D c[3];
    while (it.nextLiveTriangle(c)) {
        const int e = it.currentTriangleRef().element;
        count += model->_m_innerShellFirst >= 0 && e >= model->_m_innerShellFirst && e <= model->_m_innerShellLast;
    }
    return count;
}

} // namespace

class TestMeshEdits : public QObject
{
    Q_OBJECT
private slots:
    void splitGivesOneModelPerShell_data();
    void splitGivesOneModelPerShell();
    void splitOfATinyOrHugeScan_data();
    void splitOfATinyOrHugeScan();
    void splitUndoBringsTheSourceBack();
    void cancelledSplitKeepsTheModel();
    void splitKeepsTheCavityMarked_data();
    void splitKeepsTheCavityMarked();
    void runsAreKeptOnlyWhileTheHistoryHoldsThem();
    void gridCellStaysBounded_data();
    void gridCellStaysBounded();
    void reverseNormalFlipsAndUndoes();
    void undoPassesOverARunThatChangedNothing();
    void reductionKeepsTheShape();
    void blurKeepsTheVolume();
    void blurRefusesAStepOfZero();
};

void TestMeshEdits::splitGivesOneModelPerShell_data()
{
    QTest::addColumn<float>("gap");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("models");
    QTest::newRow("edges, apart") << 2.0f << "0,0" << 2;
    QTest::newRow("edges, touching at 0.1") << 0.1f << "0,0" << 2;
    QTest::newRow("edges, kept source") << 2.0f << "0,1" << 3;
    QTest::newRow("grid, apart") << 2.0f << "1,0" << 2;
    QTest::newRow("grid, 0.1 apart stays one") << 0.1f << "1,0" << 1;
}

void TestMeshEdits::splitGivesOneModelPerShell()
{
    QFETCH(float, gap);
    QFETCH(QString, value);
    QFETCH(int, models);
    editscene::clear();
    editscene::addModel(twoCubes(gap));
    editscene::runAndWait("splitModel", "", value);
    QCOMPARE(ModelSet::getInstance()->count(), models);
}

void TestMeshEdits::splitOfATinyOrHugeScan_data()
{
    QTest::addColumn<QString>("scan");
    QTest::addColumn<float>("size");
    // A jewellery detail, a small figure and a piece of architecture.
    for (const float size : {0.3f, 2.0f, 5000.0f})
        for (const char* scan : {"pebble", "wuson", "spider", "duck refined"})
            QTest::addRow("%s at %g mm", scan, double(size)) << QString(scan) << size;
}

// Two copies of a scan side by side, split by edges with the source kept:
// the pieces are the source's shells as its own mesh joins them (corners
// equal) and hold as many triangles as it has (the spider's 56 folded ones
// aside); a closed scan's pieces are closed and hold its volume between
// them. Undo gives the source back as it was, redo the same pieces. A
// fixed weld of 0.002 dropped the short triangles of the tiny copies and
// joined shells that nearly touch in the huge ones.
void TestMeshEdits::splitOfATinyOrHugeScan()
{
    QFETCH(QString, scan);
    QFETCH(float, size);
    const ScannedMeshes::Scan* found = editscene::scanNamed(qPrintable(scan));
    QVERIFY(found);
    TriangleList triangles = ScannedMeshes::load(*found, size);
    if (triangles.empty())
        QSKIP("scan missing");
    TriangleList second = triangles;
    for (QVector3D& p : second)
        p += QVector3D(1.5f * size, 0, 0);
    triangles = MeshGenerators::joined(triangles, second);
    editscene::clear();
    Model* source = editscene::addModel(triangles);
    const MeshChecks::EdgeReport whole = MeshChecks::edgeReport(source->_m_mesh);
    const double volume = editscene::volume(source);
    const std::vector<QVector3D> sourceCorners = editscene::corners(source);
    editscene::runAndWait("splitModel", "", "0,1");

    ModelSet* scene = ModelSet::getInstance();
    QCOMPARE(scene->modelAt(0), source);
    QCOMPARE(scene->count(), 1 + whole.shells);
    std::vector<std::vector<QVector3D>> pieces;
    size_t pieceCorners = 0;
    double pieceVolume = 0;
    for (int i = 1; i < scene->count(); ++i) {
        Model* piece = scene->modelAt(i);
        pieces.push_back(editscene::corners(piece));
        pieceCorners += pieces.back().size();
        pieceVolume += editscene::volume(piece);
        if (whole.closedAndOriented())
            QVERIFY2(MeshChecks::edgeReport(piece->_m_mesh).closedAndOriented(), qPrintable(QString::number(i)));
    }
    QCOMPARE(pieceCorners, cornersOfProperTriangles(editscene::corners(source)));
    if (whole.closedAndOriented())
        QVERIFY2(std::fabs(pieceVolume - volume) <= 1e-4 * std::fabs(volume),
                 qPrintable(QString("%1 %2").arg(pieceVolume).arg(volume)));

    editscene::undoAndWait();
    QCOMPARE(scene->count(), 1);
    QVERIFY(editscene::corners(source) == sourceCorners);
    editscene::redoAndWait();
    QCOMPARE(scene->count(), 1 + whole.shells);
    for (int i = 1; i < scene->count(); ++i)
        QVERIFY2(editscene::corners(scene->modelAt(i)) == pieces[size_t(i - 1)], qPrintable(QString::number(i)));
}

void TestMeshEdits::splitUndoBringsTheSourceBack()
{
    editscene::clear();
    Model* source = editscene::addModel(twoCubes(2));
    const auto before = editscene::corners(source);
    editscene::runAndWait("splitModel", "", "0,0");
    ModelSet* scene = ModelSet::getInstance();
    QCOMPARE(scene->count(), 2);
    QVERIFY(!scene->contains(source));
    for (Model* piece : scene->models()) {
        QVERIFY(editscene::closed(piece));
        QVERIFY(std::fabs(editscene::volume(piece) - 1000.0) < 1.0);
    }
    editscene::undoAndWait();
    QCOMPARE(scene->count(), 1);
    QCOMPARE(scene->modelAt(0), source);
    QVERIFY(editscene::corners(source) == before);
    editscene::redoAndWait();
    QCOMPARE(scene->count(), 2);
}

// The user cancels a split while it walks the model: the model stays as it
// was, whole, and no piece of it is added. A split asked for next works.
void TestMeshEdits::cancelledSplitKeepsTheModel()
{
    editscene::clear();
    Model* source = editscene::addModel(twoCubes(2));
    const auto before = editscene::corners(source);
    // Cancelled on the worker once the walk has found the first shell, before the second.
    const QMetaObject::Connection started = QObject::connect(
        JobSequence::getInstance(), &JobSequence::jobStartedSig, [](Job* job) {
            if (job->name != QLatin1String("splitModelJob"))
                return;
            QObject::connect(job, &Job::pogressSig, job, [job](float progress) {
                if (progress > 0.2f)
                    job->cancel();
            }, Qt::DirectConnection);
        });
    editscene::runAndWait("splitModel", "", "0,0");
    QObject::disconnect(started);
    ModelSet* scene = ModelSet::getInstance();
    QCOMPARE(scene->count(), 1);
    QCOMPARE(scene->modelAt(0), source);
    QVERIFY(editscene::corners(source) == before);

    WindowOpPara::getInstance()->currentModel = source;
    editscene::runAndWait("splitModel", "", "0,0");
    QCOMPARE(scene->count(), 2);
    QVERIFY(!scene->contains(source));
}

void TestMeshEdits::splitKeepsTheCavityMarked_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("edges") << "0,0";
    QTest::newRow("grid") << "1,0";
}

// A hollowed ball with a drain hole, one surface through the hole, and a
// small cube beside it, as one model: the ball's piece marks the cavity's
// triangles again, and only it, so that automatic supports skip them as
// they did in the source.
void TestMeshEdits::splitKeepsTheCavityMarked()
{
    QFETCH(QString, value);
    editscene::clear();
    TriangleList both = MeshGenerators::sphere(10, 24, 32);
    const TriangleList cube = MeshGenerators::cube(QVector3D(12, -2, -10), 4);
    both.insert(both.end(), cube.begin(), cube.end());
    Model* source = editscene::addModel(both);
    editscene::runAndWait("digEmpty", "params", "2,0,0,0,0,0");
    editscene::drillUnderMiddle(source);
    QVERIFY(source->_m_hollowed);
    const int marked = cavityTriangles(source);
    QVERIFY(marked > 0);
    editscene::runAndWait("splitModel", "", value);
    ModelSet* scene = ModelSet::getInstance();
    QCOMPARE(scene->count(), 2);
    for (Model* piece : scene->models()) {
        const bool ball = editscene::volume(piece) > 100;
        QCOMPARE(piece->_m_hollowed, ball);
        QCOMPARE(cavityTriangles(piece), ball ? marked : 0);
    }
}

// An undone split is dropped from the history by the next step: its mesh
// copies and pieces go, and the scene stays as the undo left it. A split the
// program runs without a record keeps nothing for undo.
void TestMeshEdits::runsAreKeptOnlyWhileTheHistoryHoldsThem()
{
    editscene::clear();
    auto* split = qobject_cast<MeshEditOperation*>(ToolsProxy::getInstance()->getTool("splitModel"));
    QVERIFY(split);
    Model* source = editscene::addModel(twoCubes(2));
    const int keptBefore = split->keptRunCount();
    editscene::runAndWait("splitModel", "", "0,0");
    QCOMPARE(split->keptRunCount(), keptBefore + 1);
    editscene::undoAndWait();
    QCOMPARE(split->keptRunCount(), keptBefore + 1);
    // A new step replaces the undone one.
    WindowOpPara::getInstance()->currentModel = source;
    editscene::runAndWait("reverseNormal", "", "");
    QCOMPARE(split->keptRunCount(), keptBefore);
    ModelSet* scene = ModelSet::getInstance();
    QCOMPARE(scene->count(), 1);
    QCOMPARE(scene->modelAt(0), source);
    editscene::redoAndWait();
    QCOMPARE(scene->count(), 1);

    ToolsProxy::getInstance()->doOperation("splitModel", "", "0,1", false);
    QTRY_VERIFY(!split->hasPendingRuns());
    QCOMPARE(scene->count(), 3);
    QCOMPARE(split->keptRunCount(), keptBefore);
}

void TestMeshEdits::gridCellStaysBounded_data()
{
    QTest::addColumn<QVector3D>("extent");
    QTest::addColumn<double>("cell");
    QTest::newRow("small") << QVector3D(20, 10, 10) << 0.3;
    QTest::newRow("300 cube") << QVector3D(300, 300, 300) << std::cbrt(300.0 * 300 * 300 / 20000000);
}

// Also flat models: a plate 3000 wide and 0.1 high must not ask for
// hundreds of millions of cells.
void TestMeshEdits::gridCellStaysBounded()
{
    QFETCH(QVector3D, extent);
    QFETCH(double, cell);
    QVERIFY(std::fabs(MeshPieceFinder::cellSizeFor(extent) - cell) < 1e-3);
    const double flat = MeshPieceFinder::cellSizeFor(QVector3D(3000, 3000, 0.1f));
    QVERIFY((std::floor(3000 / flat) + 4) * (std::floor(3000 / flat) + 4) * 4 <= 2 * MeshPieceFinder::cellBound);
}

void TestMeshEdits::reverseNormalFlipsAndUndoes()
{
    editscene::clear();
    Model* model = editscene::addModel(MeshGenerators::cube(QVector3D(0, 0, 0), 10));
    Model* other = editscene::addModel(MeshGenerators::cube(QVector3D(0, 0, 0), 10));
    other->_m_selected = false;
    const auto before = editscene::corners(model);
    editscene::runAndWait("reverseNormal", "", "");
    QVERIFY(editscene::volume(model) < -999);
    QVERIFY(editscene::volume(other) > 999);
    // Redo after undo flips the models of the first run, whatever is selected.
    editscene::undoAndWait();
    QVERIFY(editscene::corners(model) == before);
    model->_m_selected = false;
    other->_m_selected = true;
    editscene::redoAndWait();
    QVERIFY(editscene::volume(model) < -999);
    QVERIFY(editscene::volume(other) > 999);
}

// A run that changed nothing leaves no step of its own: the one undo after
// it takes back the edit before it, and redo puts that edit again.
void TestMeshEdits::undoPassesOverARunThatChangedNothing()
{
    editscene::clear();
    Model* model = editscene::addModel(MeshGenerators::cube(QVector3D(0, 0, 0), 10));
    const auto before = editscene::corners(model);
    editscene::runAndWait("reverseNormal", "", "");
    const auto reversed = editscene::corners(model);
    // A clean single shell: preparing the extraction has nothing to do.
    editscene::runAndWait("extractConnTris", "", "");
    QCOMPARE(ModelSet::getInstance()->count(), 1);
    QVERIFY(editscene::corners(model) == reversed);
    editscene::undoAndWait();
    QVERIFY(editscene::corners(model) == before);
    editscene::redoAndWait();
    QVERIFY(editscene::corners(model) == reversed);
    editscene::redoAndWait();
    QVERIFY(editscene::corners(model) == reversed);
}

void TestMeshEdits::reductionKeepsTheShape()
{
    editscene::clear();
    Model* model = editscene::addModel(noisySphere(2.0f, 120, 240));
    const auto before = editscene::corners(model);
    const double volume = editscene::volume(model);
    editscene::runAndWait("reduceFaces", "0.5", "0.5");
    const auto after = editscene::corners(model);
    QVERIFY(after.size() < before.size() * 0.8);
    // Every vertex stays a cluster's first vertex: within 0.1 on every axis of the surface.
    for (const QVector3D& p : after)
        QVERIFY(std::fabs(p.length() - 2.0f) < 0.1f + 0.011f);
    QVERIFY(std::fabs(editscene::volume(model) - volume) < 0.05 * volume);
    editscene::undoAndWait();
    QVERIFY(editscene::corners(model) == before);
    editscene::redoAndWait();
    QVERIFY(editscene::corners(model) == after);
}

void TestMeshEdits::blurKeepsTheVolume()
{
    editscene::clear();
    Model* model = editscene::addModel(noisySphere(10.0f, 16, 32));
    const auto before = editscene::corners(model);
    const double volume = editscene::volume(model);
    editscene::runAndWait("surfaceBlur", "", "0.5,0.05,0.05");
    const auto after = editscene::corners(model);
    QVERIFY(after.size() > 4 * before.size());
    QVERIFY(editscene::closed(model));
    QVERIFY2(std::fabs(editscene::volume(model) - volume) < 0.02 * volume,
             qPrintable(QString::number(editscene::volume(model) / volume)));
    editscene::undoAndWait();
    QVERIFY(editscene::corners(model) == before);
    editscene::redoAndWait();
    QVERIFY(editscene::corners(model) == after);
}

void TestMeshEdits::blurRefusesAStepOfZero()
{
    editscene::clear();
    editscene::addModel(MeshGenerators::cube(QVector3D(0, 0, 0), 10));
    const int history = ToolsProxy::getInstance()->history().size();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("step length must be above 0"));
    editscene::runAndWait("surfaceBlur", "", "0,0.1,0.1");
    QCOMPARE(ToolsProxy::getInstance()->history().size(), history);
}

QTEST_MAIN(TestMeshEdits)
#include "tst_MeshEdits.moc"
