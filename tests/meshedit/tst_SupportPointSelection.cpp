#include <QMatrix4x4>
#include <QMutexLocker>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <climits>
#include <cmath>

#include "autosupport/AddSupportCtx.h"
#include "autosupport/DetermineSupPnt.h"
#include "autosupport/DetermineSupPntData.h"
#include "autosupport/support/OverhangModels.h"
#include "autosupport/zqAddSupport.h"
#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "core/SupportSetPort.h"
#include "meshedit/support/EditScene.h"
#include "scene/AreaSelectData.h"
#include "scene/AreaSelectPnts.h"
#include "support/SupportGroup.h"
#include "view/WindowOpPara.h"

// The area selection of suggested support points as a user makes it in
// support mode: a Ctrl-drawn rectangle over the view picks the points it can
// see, and the point completion ("selTris_selMissPnts") adds those hidden
// behind the model that lie under the same rectangle.
class TestSupportPointSelection : public QObject
{
    Q_OBJECT
public:
    TestSupportPointSelection();

private slots:
    void initTestCase();
    void rectangleSelectsPointsAndCompletionAddsHiddenOnes_data();
    void rectangleSelectsPointsAndCompletionAddsHiddenOnes();
    void completionOfPartRectangleTakesOnlyPointsUnderIt_data();
    void completionOfPartRectangleTakesOnlyPointsUnderIt();
    void cleanupTestCase();

private:
    // A rectangle over the whole model, drawn with the mouse: Ctrl and a
    // press start it, the pointer moves, a double click (with modifiers)
    // finishes it.
    void drawRectangleOver(Model* model, Qt::KeyboardModifiers finish);
    void drawRectangle(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers finish);
    std::unordered_set<int> selectedPoints() const;
    // Where each suggested point shows on screen: the model's placement with
    // its support-mode lift.
    QVector<QPoint> pointsOnScreen() const;

    ProgramUnderTest program;
    Model* model = nullptr;
    int pointCount = 0;
};

namespace {

// A T-shaped bar swept 30 along y: a stem 6 wide and 20 high under a bar 30
// wide and 4 thick. Seen from below at a slant, the stem hides part of the
// bar's underside, where the suggested points lie.
MeshGenerators::TriangleList tBar()
{
    return OverhangModels::extrudeProfile(
        {{12, 0}, {18, 0}, {18, 20}, {30, 20}, {30, 24}, {0, 24}, {0, 20}, {12, 20}}, {15, 22}, 0, 30);
}
} // namespace

TestSupportPointSelection::TestSupportPointSelection()
    : program(TestRegistry::home(), ProgramUnderTest::Visible | ProgramUnderTest::WaitFor)
{
}

void TestSupportPointSelection::initTestCase()
{
    QVERIFY(program.start());
    model = editscene::addModel(tBar());
    QVERIFY(program.frames(2));
    program.chooseFromMenu(QStringLiteral("supportsMenu"), QStringLiteral("supportModeItem"));
    QTRY_VERIFY(WindowOpPara::getInstance()->isSupportMode);
    QVERIFY(program.waitIdle());
    QCOMPARE(SupportSetPort::instance()->editorState(), QStringLiteral("add"));

    // Support mode does not run the point finder by itself yet.
    SupportGroup* group = SupportSetPort::instance()->getSupportGroup(model->_m_id);
    auto* engine = group ? dynamic_cast<zqAddSupport*>(group->engine) : nullptr;
    QVERIFY(engine);
    DetermineSupPnt* finder = engine->context().determination.get();
    finder->determine(model, false, nullptr, 0, 100);
    pointCount = finder->pointCount();
    QVERIFY2(pointCount > 8, qPrintable(QString::number(pointCount)));

    // From below, turned about y so that the stem hides part of the bar.
    WindowOpPara* view = WindowOpPara::getInstance();
    {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        view->xRot = -180;
        view->yRot = 25;
        view->zRot = 0;
        view->perspectiveFlag = false;
        view->updateViewMatrix(false);
    }
    QVERIFY(program.frames(3));
}

void TestSupportPointSelection::cleanupTestCase()
{
    program.shutdown();
}

std::unordered_set<int> TestSupportPointSelection::selectedPoints() const
{
    QMutexLocker lock(&ViewStatePort::renderMutex());
    const AreaSelectData* selection = AreaSelectData::getInstance();
    return selection->pointSets[selection->pointBuffer];
}

void TestSupportPointSelection::drawRectangleOver(Model* target, Qt::KeyboardModifiers finish)
{
    QQuickWindow* window = program.window();
    QMatrix4x4 place;
    target->getModelMatrix(place);
    int left = window->width(), top = window->height(), right = 0, bottom = 0;
    for (const QVector3D& corner : editscene::corners(target)) {
        const QPoint p = program.project(place.map(corner));
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    drawRectangle(QPoint(left - 20, top - 20), QPoint(right + 20, bottom + 20), finish);
}

void TestSupportPointSelection::drawRectangle(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers finish)
{
    QQuickWindow* window = program.window();
    QTest::mouseMove(window, from);
    QTest::mousePress(window, Qt::LeftButton, Qt::ControlModifier, from);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::ControlModifier, from);
    QTest::mouseMove(window, (from + to) / 2);
    QTest::mouseMove(window, to);
    QTest::mouseDClick(window, Qt::LeftButton, finish, to);
    QVERIFY(program.frames(3));
}

void TestSupportPointSelection::rectangleSelectsPointsAndCompletionAddsHiddenOnes_data()
{
    QTest::addColumn<int>("finish");
    QTest::addColumn<bool>("selects");
    // Rows run in order: the plain rectangle selects, then Alt takes back.
    QTest::newRow("plain rectangle selects") << int(Qt::NoModifier) << true;
    QTest::newRow("with Alt it takes back") << int(Qt::AltModifier) << false;
}

void TestSupportPointSelection::rectangleSelectsPointsAndCompletionAddsHiddenOnes()
{
    QFETCH(int, finish);
    QFETCH(bool, selects);
    QSignalSpy picked(WindowOpPara::getInstance(), &WindowOpPara::supportPointsAreaSelected_Sig);
    drawRectangleOver(model, Qt::KeyboardModifiers(finish));
    QTRY_COMPARE(picked.count(), 1);
    const std::unordered_set<int> seen = selectedPoints();
    program.shot(QStringLiteral("support-points-%1.png").arg(selects ? "selected" : "taken-back"));
    // The pick sees only part of the points: the stem hides the rest.
    QVERIFY2(int(seen.size()) > 0 && int(seen.size()) < pointCount,
             qPrintable(QStringLiteral("%1 of %2").arg(seen.size()).arg(pointCount)));

    editscene::runAndWait(QStringLiteral("selTris_selMissPnts"), QString(), QString());
    const std::unordered_set<int> completed = selectedPoints();
    QCOMPARE(int(completed.size()), selects ? pointCount : 0);
    AreaSelectPnts* cloud = AreaSelectPnts::getInstance();
    QMutexLocker lock(&cloud->mutex);
    QCOMPARE(cloud->points.size(), 3 * int(completed.size()));
}

QVector<QPoint> TestSupportPointSelection::pointsOnScreen() const
{
    SupportGroup* group = SupportSetPort::instance()->getSupportGroup(model->_m_id);
    DetermineSupPntData& d = dynamic_cast<zqAddSupport*>(group->engine)->context().determination->data();
    DetermineSupPntData::ReadScope lock(d);
    QMatrix4x4 place;
    model->getModelMatrix(place);
    QVector<QPoint> screen;
    for (int i = 0; i + 2 < d.pointVertices.size(); i += 3)
        screen.append(program.project(
            place.map(QVector3D(d.pointVertices[i], d.pointVertices[i + 1], d.pointVertices[i + 2]))));
    return screen;
}

void TestSupportPointSelection::completionOfPartRectangleTakesOnlyPointsUnderIt_data()
{
    QTest::addColumn<bool>("lowSide");
    QTest::newRow("the side the lift moves away from") << true;
    QTest::newRow("the side the lift moves towards") << false;
}

// A rectangle over part of the points, cut across the way the model's lift
// moves them on screen: the completion takes the hidden points under it and
// none beyond its edge.
void TestSupportPointSelection::completionOfPartRectangleTakesOnlyPointsUnderIt()
{
    QFETCH(bool, lowSide);
    QVERIFY(model->_m_lift > 0.0f);
    // Start from nothing selected.
    drawRectangleOver(model, Qt::AltModifier);
    editscene::runAndWait(QStringLiteral("selTris_selMissPnts"), QString(), QString());
    QTRY_VERIFY(selectedPoints().empty());

    const QPoint liftShift = program.project(QVector3D(0, 0, model->_m_lift)) - program.project(QVector3D());
    const bool alongX = std::abs(liftShift.x()) >= std::abs(liftShift.y());
    const QVector<QPoint> screen = pointsOnScreen();
    QCOMPARE(screen.size(), pointCount);
    auto along = [alongX](const QPoint& p) { return alongX ? p.x() : p.y(); };
    auto across = [alongX](const QPoint& p) { return alongX ? p.y() : p.x(); };
    int lowAlong = INT_MAX, highAlong = INT_MIN, lowAcross = INT_MAX, highAcross = INT_MIN;
    for (const QPoint& p : screen) {
        lowAlong = std::min(lowAlong, along(p));
        highAlong = std::max(highAlong, along(p));
        lowAcross = std::min(lowAcross, across(p));
        highAcross = std::max(highAcross, across(p));
    }
    // The cut runs through the points, not through a gap between them.
    std::vector<int> alongs;
    for (const QPoint& p : screen)
        alongs.push_back(along(p));
    std::nth_element(alongs.begin(), alongs.begin() + long(alongs.size() / 2), alongs.end());
    const int cut = alongs[alongs.size() / 2];
    const int from = lowSide ? lowAlong - 20 : cut, to = lowSide ? cut : highAlong + 20;
    auto toScreen = [alongX](int a, int c) { return alongX ? QPoint(a, c) : QPoint(c, a); };
    drawRectangle(toScreen(from, lowAcross - 20), toScreen(to, highAcross + 20), Qt::NoModifier);
    QTRY_VERIFY(!selectedPoints().empty());
    editscene::runAndWait(QStringLiteral("selTris_selMissPnts"), QString(), QString());
    const std::unordered_set<int> taken = selectedPoints();

    // Points within a couple of pixels of the edge may fall either way.
    const int margin = 3;
    int inside = 0, missed = 0, beyond = 0;
    for (int i = 0; i < screen.size(); ++i) {
        const int a = along(screen[i]);
        if (a > from + margin && a < to - margin) {
            ++inside;
            missed += taken.count(i) ? 0 : 1;
        } else if (a < from - margin || a > to + margin) {
            beyond += taken.count(i) ? 1 : 0;
        }
    }
    QVERIFY2(inside > 0 && missed == 0 && beyond == 0,
             qPrintable(QStringLiteral("lift shows %1 px; of %2 points under the rectangle %3 missed, %4 beyond "
                                       "its edge taken")
                            .arg(along(liftShift))
                            .arg(inside)
                            .arg(missed)
                            .arg(beyond)));
}

QTEST_MAIN(TestSupportPointSelection)

#include "tst_SupportPointSelection.moc"
