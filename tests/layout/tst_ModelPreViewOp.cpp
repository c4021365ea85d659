#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cmath>

#include "common/TypedMoves.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "layout/ModelPreViewJob.h"
#include "layout/ModelPreViewOp.h"
#include "layout/SectionPreviewState.h"
#include "layout/support/ModelScene.h"
#include "scene/CurrentModelPara.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

namespace {

constexpr int floatsPerLine = 12;
// One pixel of the preview at the scale it is looked at.
constexpr float pixel = 0.1f;

ModelPreViewOp* op()
{
    return ModelPreViewOp::getInstance();
}

void runPreview(int axis, float value, int mode, int slot = 0)
{
    op()->cutAxis = static_cast<signed char>(axis);
    op()->bufferSlot = slot;
    op()->selectMode = static_cast<signed char>(mode);
    op()->cutValue = value;
    ToolsProxy::getInstance()->doOperation("modelPreView", QString(), QString(), false);
    QVERIFY(modelscene::waitForJobs());
}

const QVector<float>& hatch(Model* m, int axis, int slot = 0)
{
    return m->_m_previewSlots[axis * 2 + slot].vertices[0];
}

const QVector<float>& outline(Model* m, int axis, int slot = 0)
{
    return m->_m_previewSlots[axis * 2 + slot].vertices[1];
}

// The plane frame (u, v) of a world point, relative to the model's centre.
QVector2D planePoint(const QVector<float>& lines, int vertex, int axis, const QVector3D& centre)
{
    const QVector3D w(lines[vertex * 6], lines[vertex * 6 + 1], lines[vertex * 6 + 2]);
    const QVector3D d = w - centre;
    switch (axis) {
    case 0:
        return QVector2D(d.y(), d.z());
    case 1:
        return QVector2D(d.z(), d.x());
    default:
        return QVector2D(d.x(), d.y());
    }
}

QVector3D centreOf(Model* m)
{
    return m->_m_position + QVector3D(0, 0, m->_m_lift);
}

} // namespace

class TestModelPreViewOp : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();
    void sphereGivesAHatchedDiscOfTheCutRadius_data();
    void sphereGivesAHatchedDiscOfTheCutRadius();
    void stripesThroughAHoleGiveALineOnEachSide();
    void turnedModelIsSectionedAsShownAndLeftAsItWas();
    void planeBoundsAreInclusive_data();
    void planeBoundsAreInclusive();
    void sameValueInModeOneKeepsTheLines();
    void modeZeroRenewsOnlyChangedModels();
    void runCutShortDoesNotCountAsTheLastValue();
    void typedMoveWhileTheSectionIsTaken();
};

void TestModelPreViewOp::init()
{
    modelscene::clear();
    op()->forgetLastRun();
}

void TestModelPreViewOp::cleanupTestCase()
{
    modelscene::clear();
}

void TestModelPreViewOp::sphereGivesAHatchedDiscOfTheCutRadius_data()
{
    QTest::addColumn<int>("axis");
    QTest::addColumn<float>("offset");
    QTest::newRow("z through the centre") << 2 << 0.0f;
    QTest::newRow("z above") << 2 << 4.3f;
    QTest::newRow("z below") << 2 << -7.9f;
    QTest::newRow("z near the top") << 2 << 9.5f;
    QTest::newRow("x plane") << 0 << 2.1f;
    QTest::newRow("y plane") << 1 << -5.2f;
}

void TestModelPreViewOp::sphereGivesAHatchedDiscOfTheCutRadius()
{
    QFETCH(int, axis);
    QFETCH(float, offset);
    const float r = 10.0f;
    Model* sphere = modelscene::addSphere(r, 12.0f, -7.0f);
    const QVector3D centre = centreOf(sphere);
    runPreview(axis, centre[axis] + offset, 2);

    const float expected = std::sqrt(r * r - offset * offset);
    const QVector<float>& lines = hatch(sphere, axis);
    QCOMPARE(lines.size() % floatsPerLine, 0);
    QVERIFY(lines.size() > 0);
    QVERIFY(SectionPreviewState::getInstance()->ready);
    const QVector3D colour = ModelPreViewJob::axisColour(axis);
    QCOMPARE(lines[3], colour.x());
    QCOMPARE(lines[5], colour.z());

    // Every line is one chord of the disc: both ends on the circle.
    QMap<int, int> linesPerStripe;
    for (int line = 0; line < lines.size() / floatsPerLine; ++line) {
        const QVector2D a = planePoint(lines, 2 * line, axis, centre);
        const QVector2D b = planePoint(lines, 2 * line + 1, axis, centre);
        QCOMPARE(a.x(), b.x());
        QCOMPARE(lines[line * floatsPerLine + (axis == 0 ? 0 : axis == 1 ? 1 : 2)], centre[axis] + offset);
        for (const QVector2D& end : {a, b})
            QVERIFY2(std::abs(end.length() - expected) < pixel,
                     qPrintable(QStringLiteral("end at %1 from the centre, not %2").arg(end.length()).arg(expected)));
        ++linesPerStripe[qRound(a.x() * 200)];
    }
    // Stripes 0.4 mm apart fill the disc, one line each.
    const int stripesInside = int(2 * (expected - pixel) / 0.4f);
    QVERIFY(linesPerStripe.size() >= stripesInside);
    for (int count : linesPerStripe)
        QCOMPARE(count, 1);

    const QVector<float>& edges = outline(sphere, axis);
    QVERIFY(edges.size() / floatsPerLine >= 64);
    for (int vertex = 0; vertex < edges.size() / 6; ++vertex)
        QVERIFY(std::abs(planePoint(edges, vertex, axis, centre).length() - expected) < pixel);
}

void TestModelPreViewOp::stripesThroughAHoleGiveALineOnEachSide()
{
    Model* frame = modelscene::addFrame(30.0f, 6.0f, 10.0f);
    const QVector3D centre = centreOf(frame);
    runPreview(2, centre.z(), 2);
    const QVector<float>& lines = hatch(frame, 2);
    QMap<int, int> linesPerStripe;
    for (int line = 0; line < lines.size() / floatsPerLine; ++line) {
        const QVector2D a = planePoint(lines, 2 * line, 2, centre);
        const QVector2D b = planePoint(lines, 2 * line + 1, 2, centre);
        const QVector2D mid = (a + b) / 2;
        // Nothing is drawn inside the hole.
        QVERIFY(!(std::abs(mid.x()) < 9.0f && std::abs(mid.y()) < 9.0f));
        ++linesPerStripe[qRound(a.x() * 200)];
    }
    int throughHole = 0;
    for (auto it = linesPerStripe.begin(); it != linesPerStripe.end(); ++it) {
        const float u = it.key() / 200.0f;
        if (std::abs(u) < 9.0f - pixel) {
            QCOMPARE(it.value(), 2);
            ++throughHole;
        } else if (std::abs(u) > 9.0f + pixel && std::abs(u) < 15.0f - pixel) {
            QCOMPARE(it.value(), 1);
        }
    }
    QVERIFY(throughHole >= 40);
    // Outer square and hole: eight sides at least.
    QVERIFY(outline(frame, 2).size() / floatsPerLine >= 8);
}

void TestModelPreViewOp::turnedModelIsSectionedAsShownAndLeftAsItWas()
{
    Model* box = modelscene::addBox(QVector3D(20, 10, 8));
    box->addRotationStep(2, 90.0f);
    box->rebuildRotationMatrix();
    box->updateTransformedBox();
    const QVector3D centre = centreOf(box);
    std::vector<QVector3D> before;
    QVector3D v;
    for (MeshIterator it(&box->_m_mesh); it.nextVertex(&v);)
        before.push_back(v);
    const size_t steps = box->_m_rotationSteps.size();

    runPreview(2, centre.z(), 2);

    // The section is the turned box: 10 along x, 20 along y.
    float maxU = 0, maxV = 0;
    const QVector<float>& edges = outline(box, 2);
    QVERIFY(!edges.isEmpty());
    for (int vertex = 0; vertex < edges.size() / 6; ++vertex) {
        const QVector2D p = planePoint(edges, vertex, 2, centre);
        maxU = std::max(maxU, std::abs(p.x()));
        maxV = std::max(maxV, std::abs(p.y()));
    }
    QVERIFY(std::abs(maxU - 5.0f) < pixel);
    QVERIFY(std::abs(maxV - 10.0f) < pixel);
    // The model keeps its pending turn and its mesh.
    QCOMPARE(box->_m_rotationSteps.size(), steps);
    std::vector<QVector3D> after;
    for (MeshIterator it(&box->_m_mesh); it.nextVertex(&v);)
        after.push_back(v);
    QVERIFY(after == before);
}

void TestModelPreViewOp::planeBoundsAreInclusive_data()
{
    QTest::addColumn<int>("axis");
    QTest::addColumn<float>("offset");
    QTest::addColumn<bool>("cut");
    QTest::newRow("lowest point") << 2 << -4.0f << true;
    QTest::newRow("highest point") << 2 << 4.0f << true;
    QTest::newRow("just above") << 2 << 4.01f << false;
    QTest::newRow("x side") << 0 << 10.0f << true;
    QTest::newRow("beyond y") << 1 << -5.5f << false;
    QTest::newRow("no such axis") << 3 << 0.0f << false;
}

void TestModelPreViewOp::planeBoundsAreInclusive()
{
    QFETCH(int, axis);
    QFETCH(float, offset);
    QFETCH(bool, cut);
    Model* box = modelscene::addBox(QVector3D(20, 10, 8), 3.0f, 4.0f);
    const float base = axis < 3 ? centreOf(box)[axis] : 0.0f;
    QCOMPARE(ModelPreViewOp::checkModelCut(box, axis, base + offset), cut);
}

void TestModelPreViewOp::sameValueInModeOneKeepsTheLines()
{
    Model* box = modelscene::addBox(QVector3D(20, 10, 8));
    const float z = centreOf(box).z();
    runPreview(2, z, 1);
    QVERIFY(!hatch(box, 2).isEmpty());
    // A marker shows whether a run touched the buffer.
    box->_m_previewSlots[4].vertices[0] = {42.0f};
    runPreview(2, z, 1);
    QCOMPARE(hatch(box, 2), QVector<float>{42.0f});
    runPreview(2, z + 1.0f, 1);
    QVERIFY(hatch(box, 2).size() > 1);
}

void TestModelPreViewOp::modeZeroRenewsOnlyChangedModels()
{
    Model* changed = modelscene::addBox(QVector3D(10, 10, 8), -20.0f);
    Model* kept = modelscene::addBox(QVector3D(10, 10, 8), 20.0f);
    const float z = centreOf(changed).z();
    runPreview(2, z, 2);
    QVERIFY(!changed->_m_previewDirty && !kept->_m_previewDirty);
    for (Model* m : {changed, kept})
        m->_m_previewSlots[1].vertices[0] = {7.0f};
    changed->_m_previewDirty = true;

    runPreview(2, z, 0);
    QVERIFY(hatch(changed, 0, 1).isEmpty());
    QVERIFY(hatch(changed, 2).size() > 1);
    QCOMPARE(hatch(kept, 0, 1), QVector<float>{7.0f});
    QVERIFY(hatch(kept, 2).size() > 1);
}

void TestModelPreViewOp::runCutShortDoesNotCountAsTheLastValue()
{
    std::vector<Model*> spheres;
    for (int i = 0; i < 12; ++i)
        spheres.push_back(modelscene::addSphere(8.0f, -60.0f + 11.0f * i, 0.0f, 96, 192));
    const float z = centreOf(spheres.front()).z();
    op()->cutAxis = 2;
    op()->bufferSlot = 0;
    op()->selectMode = 1;
    op()->cutValue = z;
    ToolsProxy::getInstance()->doOperation("modelPreView", QString(), QString(), false);
    // The run has taken the models once it cleared their changed marks;
    // moving the plane then stops it. A caller next asks for the new
    // place, which must not be taken for done already.
    QElapsedTimer clock;
    clock.start();
    while (spheres.back()->_m_previewDirty && clock.elapsed() < 10000)
        QThread::yieldCurrentThread();
    op()->cutValue = z + 2.0f;
    QVERIFY(modelscene::waitForJobs());
    runPreview(2, z + 2.0f, 1);
    for (Model* m : spheres)
        QVERIFY(!hatch(m, 2).isEmpty());
}

// The user may type a new position for the model while its section is
// taken; the job reads the model's place to put the section there.
void TestModelPreViewOp::typedMoveWhileTheSectionIsTaken()
{
    Model* sphere = modelscene::addSphere(10.0f, 12.0f, -7.0f);
    WindowOpPara::getInstance()->currentModel = sphere;
    CurrentModelPara::getInstance()->updateCurrentModel(sphere);
    TypedMoves typing("y", -7.0, -7.5);
    typing.start();
    runPreview(2, centreOf(sphere).z(), 2);
    typing.stop();
    QVERIFY(!hatch(sphere, 2).isEmpty());
    CurrentModelPara::getInstance()->forgetShownModel();
    WindowOpPara::getInstance()->currentModel = nullptr;
    if (typing.count() == 0)
        QSKIP("No move came while the section was taken");
}

QTEST_MAIN(TestModelPreViewOp)
#include "tst_ModelPreViewOp.moc"
