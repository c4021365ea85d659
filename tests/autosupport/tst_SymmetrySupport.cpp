/*
 * Tests the search for the lines across which a model's plan is symmetric, and the mirroring of
 * supports over such a line. Most searches go through search(), which runs the job directly and
 * leaves its lines in foundPoints and foundVectors, paired by index. The mode and the drawn line
 * are handed over through the SymmetrySupportOp singleton, so a test sets them before it searches.
 * The last test instead sends the request through ToolsProxy and reads the results from the
 * singleton.
 */
#include <QtTest>

#include <cmath>

#include "autosupport/AddSupportCtx.h"
#include "autosupport/SymmetrySupportJob.h"
#include "autosupport/SymmetrySupportOp.h"
#include "common/FramesOfModel.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "support/PlateModels.h"
#include "support/SceneJobs.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "supportmode/SupportSet.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

using MeshGenerators::TriangleList;
using PlateModels::box;
using PlateModels::joined;
using PlateModels::prism;

namespace {

// A line in plan: a point on it and its direction.
struct PlanLine
{
    // Any point on the line will do, and neither the length nor the sign of the direction counts,
    // because sameLine() normalizes it and ignores its sense.
    QVector2D point;
    QVector2D direction;
};

// Two conditions make the lines equal. The absolute dot product of the unit directions must exceed
// 0.9999, an angle below about 0.8 degrees either way round. The cross product of d with the unit
// vector u is the distance of the expected point from the found line, and must stay below 0.01. A
// zero vector normalizes to zero and so matches nothing.
bool sameLine(const QVector2D& start, const QVector2D& vector, const PlanLine& expected)
{
    const QVector2D u = vector.normalized();
    const QVector2D e = expected.direction.normalized();
    const QVector2D d = expected.point - start;
    return std::fabs(QVector2D::dotProduct(u, e)) > 0.9999f && std::fabs(d.x() * u.y() - d.y() * u.x()) < 0.01f;
}

// Corners run counterclockwise from (r, 0) in steps of 60 degrees, so the mirror lines through
// corners and edge middles lie at multiples of 30 degrees.
std::vector<QVector2D> hexagon(float r)
{
    std::vector<QVector2D> out;
    for (int k = 0; k < 6; ++k)
        out.emplace_back(r * float(std::cos(k * M_PI / 3)), r * float(std::sin(k * M_PI / 3)));
    return out;
}

} // namespace

// Qt Test carries column values in QVariant, so both types must be declared before addColumn and
// QFETCH can use them.
Q_DECLARE_METATYPE(PlanLine)
Q_DECLARE_METATYPE(QVector<PlanLine>)

class TestSymmetrySupport : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void automaticSearchFindsEveryMirrorLine_data();
    void automaticSearchFindsEveryMirrorLine();
    void drawnLineGivesTheNearestMirrorLine_data();
    void drawnLineGivesTheNearestMirrorLine();
    void requestsAreReadAsGiven();
    void supportsMirrorAcrossTheAppliedLine();
    void searchOfAScaledModelWhileFramesDraw();

private:
    SymmetrySupportJob* search(const TriangleList& triangles);
    Model* model = nullptr;
    std::unique_ptr<SymmetrySupportJob> job;
};

// Runs after every row, also after a failed one. The job goes first because it was built on the
// model, and the support groups are deleted while the model's id can still be read. The model
// pointer is null in tests that put their model into the scene instead.
void TestSymmetrySupport::cleanup()
{
    job.reset();
    if (model) {
        SupportSet::getInstance()->deleteSupportGroupsOf(model->_m_id);
        ModelSet::getInstance()->removeModel(model);
    }
    delete model;
    model = nullptr;
    WindowOpPara::getInstance()->currentModel = nullptr;
    SceneJobs::clearScene();
    // The singleton outlives the test, so an enabled symmetry or old results would reach the next
    // one. Its mode and handLine are left as they are; a test that depends on them sets them
    // itself.
    SymmetrySupportOp* op = SymmetrySupportOp::getInstance();
    op->symmetryEnabled = false;
    op->resultPoints.clear();
    op->resultVectors.clear();
}

// Call it at most once per test: a second call would overwrite the only pointer by which cleanup()
// deletes the first model. The returned job stays owned by the fixture and is valid until
// cleanup().
SymmetrySupportJob* TestSymmetrySupport::search(const TriangleList& triangles)
{
    model = OverhangModels::makeModel(triangles);
    job = std::make_unique<SymmetrySupportJob>(SymmetrySupportOp::getInstance(), model);
    job->exec();
    return job.get();
}

void TestSymmetrySupport::automaticSearchFindsEveryMirrorLine_data()
{
    QTest::addColumn<TriangleList>("triangles");
    QTest::addColumn<QVector<PlanLine>>("expected");
    const QVector2D c(5, 5);
    QTest::newRow("square footprint: both axes, both diagonals")
        << box({0, 0, 0}, {10, 10, 4})
        << QVector<PlanLine>{{c, {1, 0}}, {c, {0, 1}}, {c, {1, 1}}, {c, {1, -1}}};
    QTest::newRow("oblong footprint: its two axes")
        << box({0, 0, 0}, {20, 8, 4}) << QVector<PlanLine>{{{10, 4}, {1, 0}}, {{10, 4}, {0, 1}}};
    QVector<PlanLine> hexLines;
    // Six directions from 0 to 150 degrees; going on to 180 would repeat the first line.
    for (int k = 0; k < 6; ++k)
        hexLines.append({{0, 0}, {float(std::cos(k * M_PI / 6)), float(std::sin(k * M_PI / 6))}});
    QTest::newRow("regular hexagon: six lines") << prism(hexagon(10), 0, 5) << hexLines;
    // A foot under one corner: only the diagonal through it keeps the
    // bottom symmetric.
    QTest::newRow("square with a corner foot: the diagonal through the foot")
        << joined({box({0, 0, 1}, {10, 10, 4}), box({0, 0, 0}, {2, 2, 1})})
        << QVector<PlanLine>{{c, {1, 1}}};
}

void TestSymmetrySupport::automaticSearchFindsEveryMirrorLine()
{
    QFETCH(TriangleList, triangles);
    QFETCH(QVector<PlanLine>, expected);
    SymmetrySupportOp::getInstance()->mode = 0;
    const SymmetrySupportJob* op = search(triangles);
    QString found;
    for (int i = 0; i < op->foundPoints.size(); ++i)
        found += QStringLiteral(" (%1,%2)+(%3,%4)")
                     .arg(double(op->foundPoints[i].x())).arg(double(op->foundPoints[i].y()))
                     .arg(double(op->foundVectors[i].x())).arg(double(op->foundVectors[i].y()));
    QCOMPARE(op->foundPoints.size(), op->foundVectors.size());
    QVERIFY2(op->foundPoints.size() == expected.size(), qPrintable(found));
    // With the counts already equal and the expected lines all different, one match for each rules
    // out both a missing line and one reported twice.
    for (const PlanLine& line : expected) {
        int matches = 0;
        for (int i = 0; i < op->foundPoints.size(); ++i)
            matches += sameLine(op->foundPoints[i], op->foundVectors[i], line) ? 1 : 0;
        QVERIFY2(matches == 1, qPrintable(found));
    }
    // Each segment is centred on the model and 1.2 plan diagonals long.
    const float diagonal = QVector2D(model->_m_boxMax.toVector2D() - model->_m_boxMin.toVector2D()).length();
    // For the 10 by 10 square the diagonal is about 14.14, so each vector must be about 16.97
    // long.
    for (const QVector2D& v : op->foundVectors)
        QVERIFY(std::fabs(v.length() - 1.2f * diagonal) < 1e-3f);
}

void TestSymmetrySupport::drawnLineGivesTheNearestMirrorLine_data()
{
    QTest::addColumn<QVector4D>("drawn");
    QTest::addColumn<bool>("found");
    QTest::addColumn<PlanLine>("expected");
    // The drawn line rises 1.1 over 24, about 2.6 degrees, and passes x 10 at y 4.35, so it is
    // near the long axis without lying on it.
    QTest::newRow("within 5 degrees of the long axis") << QVector4D(-2, 3.8f, 22, 4.9f) << true << PlanLine{{10, 4}, {1, 0}};
    QTest::newRow("across the short axis") << QVector4D(10.5f, -3, 9.8f, 11) << true << PlanLine{{10, 4}, {0, 1}};
    QTest::newRow("past the model") << QVector4D(40, 40, 50, 60) << false << PlanLine{};
}

void TestSymmetrySupport::drawnLineGivesTheNearestMirrorLine()
{
    QFETCH(QVector4D, drawn);
    QFETCH(bool, found);
    QFETCH(PlanLine, expected);
    SymmetrySupportOp* op = SymmetrySupportOp::getInstance();
    op->mode = 1;
    // The order is x and y of the start, then x and y of the end.
    op->handLine[0] = drawn.x();
    op->handLine[1] = drawn.y();
    op->handLine[2] = drawn.z();
    op->handLine[3] = drawn.w();
    SymmetrySupportJob* run = search(box({0, 0, 0}, {20, 8, 4}));
    // A miss must give no line and an error text, a hit exactly one line and no text.
    QCOMPARE(run->foundPoints.size(), found ? 1 : 0);
    QCOMPARE(run->errorText.isEmpty(), found);
    if (found)
        QVERIFY(sameLine(run->foundPoints[0], run->foundVectors[0], expected));
}

void TestSymmetrySupport::requestsAreReadAsGiven()
{
    SymmetrySupportOp* op = SymmetrySupportOp::getInstance();
    OperationRecord record;
    QVERIFY(op->gatherOperation(record, "byHand", "1,2,3,4"));
    QCOMPARE(op->mode, quint8(1));
    QCOMPARE(op->handLine[2], 3.0f);
    // Not four parts: the previous line stays.
    QVERIFY(op->gatherOperation(record, "byHand", "5,6"));
    // The request with two parts is still accepted, so only the stored 1, not 5, shows that it was
    // ignored.
    QCOMPARE(op->handLine[0], 1.0f);
    QVERIFY(op->gatherOperation(record, "auto", ""));
    QCOMPARE(op->mode, quint8(0));
    QVERIFY(!op->gatherOperation(record, "other", ""));
}

void TestSymmetrySupport::supportsMirrorAcrossTheAppliedLine()
{
    SupportPara* para = SupportPara::getInstance();
    para->supportMiddleShape = "Cylinder";
    para->supportMiddleDiameter = 1.0;
    model = new Model("mirror test");
    ModelSet::getInstance()->addModel(model);
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(model->_m_id);

    // The plane over the line through (2, 0) along (1, 1).
    SymmetrySupportOp* op = SymmetrySupportOp::getInstance();
    op->activeLinePoint = QVector2D(2, 0);
    // Deliberately not a unit vector: its length is about 42.4, so a reflection that used it
    // without normalizing would miss the points expected below.
    op->activeLineVector = QVector2D(30, 30);
    op->symmetryEnabled = true;
    AddSupportCtx ctx;
    ctx.group = group;
    op->applyTo(ctx);
    QVERIFY(ctx.symmetryOn);

    const QVector3D start(7, 1, 9), end(6.5f, 1.5f, 3);
    ctx.addStrut(start, end, true, true, 0.4f, 0.4f);
    // One addStrut() call yields two parts: the strut as given, then its mirror image at index 1.
    QCOMPARE(group->parts.size(), 2);
    // Reflection across x - y = 2: (x, y) -> (y + 2, x - 2).
    auto reflect = [](const QVector3D& p) { return QVector3D(p.y() + 2, p.x() - 2, p.z()); };
    // The start (7, 1, 9) must land on (3, 5, 9) and the end (6.5, 1.5, 3) on (3.5, 4.5, 3);
    // heights do not change.
    const SupportPart* image = group->parts[1];
    QVERIFY((image->start - reflect(start)).length() < 0.01f);
    QVERIFY((image->end - reflect(end)).length() < 0.01f);
    for (const QVector3D& p : {QVector3D(0, 0, 1), QVector3D(-3, 8, 2), QVector3D(100, -40, 0)})
        QVERIFY((ctx.mirrorPoint(p) - reflect(p)).length() < 0.01f);
}

// The search bakes the current model's scale before it reads the outline, on
// the job thread, while the render pass draws the model from its own: every
// frame shows the model as it stood, which the bake does not move, and the
// oblong footprint still gives its two axes.
void TestSymmetrySupport::searchOfAScaledModelWhileFramesDraw()
{
    Model* scaled = SceneJobs::addToScene(box({0, 0, 0}, {20, 8, 4}), QVector3D(10, 0, 0));
    scaled->_m_scale = Vec3d(1.5, 1.5, 1.5);
    WindowOpPara::getInstance()->currentModel = scaled;
    // Taken after the scale is set and before the search starts, so it is the box of the scaled
    // model.
    const Box3f before = FramesOfModel::boxNow(scaled);
    int misplaced = 0;
    {
        FramesOfModel frames(scaled);
        ToolsProxy::getInstance()->doOperation(QStringLiteral("symmetrySupport"), QStringLiteral("auto"), QString());
        QVERIFY(SceneJobs::settle());
        frames.stop();
        // The same box is passed twice because the model may be shown in one place only, before
        // the bake and after it.
        misplaced = frames.framesShowingNeither(before, before);
    }
    QCOMPARE(misplaced, 0);
    const SymmetrySupportOp* op = SymmetrySupportOp::getInstance();
    QCOMPARE(op->resultVectors.size(), 2);
}

QTEST_MAIN(TestSymmetrySupport)
#include "tst_SymmetrySupport.moc"
