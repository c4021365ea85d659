/*
 * Runs the program on a model with a sheltered roof, starts automatic supports from the platform
 * and follows the points that stay unsupported. Their number comes from the UnsupportedPoints
 * singleton, and their marks are found by colour in screenshots around the projected point. The
 * tests build on each other in the order of their declaration: the first creates the marks, the
 * undo test ends with a redo that restores them, the move test shifts them with the model, and the
 * last clears the project.
 */
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "common/BinaryStl.h"
#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "support/MeshGenerators.h"
#include "support/UnsupportedPoints.h"
#include "ui/MyMessageDialog.h"
#include "view/WindowOpPara.h"

#include <cmath>

// Support points an automatic run could not support, as a user meets them:
// under a roof over a shelf, supports standing on the platform only cannot
// reach the roof. The points are marked in the view, counted in the support
// panel, and "Show next" brings each to the middle of the view.
class TestUnsupportedPointsWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void pointsWithoutASupportAreShownOneByOne();
    void undoOfTheRunTakesThemAlong();
    void theyMoveWithTheirModel();
    void newProjectTakesThemAway();

private:
    static MeshGenerators::TriangleList box_(const QVector3D& min, const QVector3D& size);
    // Magenta pixels of the marks within radius of the window point.
    int markPixelsNear_(const QImage& shot, const QPoint& at, int radius) const;
    // Brings the point to the middle of the view and counts the marks' pixels there.
    int markPixelsAtNext_(const QVector3D& point, const QString& shotName);

    ProgramUnderTest program{ProgramUnderTest::kShownSoon | ProgramUnderTest::Opaque};
};

// Stretches a unit cube component by component, so corner (1, 1, 1) of the roof, with min (0, 0,
// 18) and size (24, 24, 4), lands at (24, 24, 22).
MeshGenerators::TriangleList TestUnsupportedPointsWindow::box_(const QVector3D& min, const QVector3D& size)
{
    MeshGenerators::TriangleList triangles = MeshGenerators::cube({0, 0, 0}, 1);
    for (QVector3D& v : triangles)
        v = min + v * size;
    return triangles;
}

// The point and radius are in window units, while the image may have more pixels, so positions are
// scaled by the device pixel ratio: at ratio 2, window point (10, 20) reads pixel (20, 40). One
// pixel is sampled per window unit, 25 x 25 for radius 12, and positions outside the image are
// skipped.
int TestUnsupportedPointsWindow::markPixelsNear_(const QImage& shot, const QPoint& at, int radius) const
{
    const qreal ratio = shot.devicePixelRatio();
    int n = 0;
    for (int y = at.y() - radius; y <= at.y() + radius; ++y)
        for (int x = at.x() - radius; x <= at.x() + radius; ++x) {
            const QPoint p(int(x * ratio), int(y * ratio));
            if (!shot.valid(p))
                continue;
            const QColor c = shot.pixelColor(p);
            n += c.red() > 200 && c.green() < 110 && c.blue() > 150;
        }
    return n;
}

// Returns -1 when the view does not come to rest, which fails a check for 0 as well as one for
// more than 0. The point is projected after the wait, since its place in the window depends on the
// camera.
int TestUnsupportedPointsWindow::markPixelsAtNext_(const QVector3D& point, const QString& shotName)
{
    WindowOpPara::getInstance()->lookAt(point);
    if (!program.waitViewAtRest())
        return -1;
    return markPixelsNear_(program.shot(shotName), program.project(point), 12);
}

void TestUnsupportedPointsWindow::initTestCase()
{
    // A shelf, a back wall and a roof: the roof's underside over the shelf
    // has no way down to the platform.
    MeshGenerators::TriangleList shelter = box_({0, 0, 0}, {24, 24, 4});
    shelter = MeshGenerators::joined(shelter, box_({0, 0, 4}, {4, 24, 14}));
    shelter = MeshGenerators::joined(shelter, box_({0, 0, 18}, {24, 24, 4}));
    const QString path = program.homePath(QStringLiteral("shelter.stl"));
    QVERIFY(writeBinaryStl(path, shelter));
    QVERIFY(program.start({path}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitProgressGone());
}

void TestUnsupportedPointsWindow::cleanupTestCase()
{
    program.shutdown();
}

void TestUnsupportedPointsWindow::pointsWithoutASupportAreShownOneByOne()
{
    program.chooseFromMenu(QStringLiteral("supportsMenu"), QStringLiteral("supportModeItem"));
    QTRY_VERIFY(WindowOpPara::getInstance()->isSupportMode);
    QVERIFY(program.waitProgressGone());
    program.click(program.item("autoSupportPlatformButton"));
    MyMessageDialog* box = MyMessageDialog::getInstance();
    QTRY_VERIFY(box->getVisible() && box->getMessage().contains(QStringLiteral("could not be given")));
    const int count = UnsupportedPoints::getInstance()->count();
    QVERIFY(count > 0);
    // The space after the number matters: without it a count of 1 would also match a message that
    // starts with 12.
    QVERIFY2(box->getMessage().startsWith(QString::number(count) + ' '), qPrintable(box->getMessage()));
    // The message box is a window of its own, so its button is looked up in that window's item
    // tree, and the click waits until the window is exposed.
    auto* boxWindow = program.window()->findChild<QQuickWindow*>(QStringLiteral("messageBox"));
    QVERIFY(boxWindow && QTest::qWaitForWindowExposed(boxWindow, kPatientWaitMs));
    program.click(ProgramUnderTest::findInTree(boxWindow->contentItem(), "messageYes"));
    QTRY_VERIFY(!box->getVisible());
    QVERIFY(program.waitProgressGone());

    QQuickItem* label = program.item("unsupportedPointsLabel");
    QVERIFY(label);
    QTRY_VERIFY(label->isVisible());
    QCOMPARE(label->property("text").toString(),
             QStringLiteral("%1 point(s) without a support, marked in the view").arg(count));
    // Show next is expected to go through the points in this order, so points[i] belongs to the
    // label "Point i + 1".
    const std::vector<QVector3D> points = UnsupportedPoints::getInstance()->all();
    // From the front the view looks in between the shelf and the roof.
    program.chooseFromMenu(QStringLiteral("viewMenu"), QStringLiteral("frontViewItem"));
    QVERIFY(program.waitViewAtRest());
    QQuickItem* view = program.item("sceneView");
    QVERIFY(view);
    // Mapped to the scene so that it can be compared with the projected point, as the view need
    // not start at the window's corner.
    const QPointF middle = view->mapToScene(QPointF(view->width() / 2, view->height() / 2));
    // At most three points are stepped through, however many the run left.
    for (int i = 0; i < std::min(count, 3); ++i) {
        program.click(program.item("unsupportedPointNext"));
        QTRY_COMPARE(label->property("text").toString(),
                     QStringLiteral("Point %1 of %2 without a support").arg(i + 1).arg(count));
        QVERIFY(program.waitViewAtRest());
        const QPoint at = program.project(points[size_t(i)]);
        QVERIFY2(std::abs(at.x() - middle.x()) < 4 && std::abs(at.y() - middle.y()) < 4,
                 qPrintable(QStringLiteral("point %1 at %2,%3, middle %4,%5")
                                .arg(i).arg(at.x()).arg(at.y()).arg(middle.x()).arg(middle.y())));
        const QImage shot = program.shot(QStringLiteral("unsupported-point-%1.png").arg(i + 1));
        QVERIFY2(markPixelsNear_(shot, at, 12) > 0, qPrintable(QString::number(i)));
    }
}

// Edit ▸ Undo takes the run's supports away and its marks with them; Redo
// brings both back.
void TestUnsupportedPointsWindow::undoOfTheRunTakesThemAlong()
{
    UnsupportedPoints* marks = UnsupportedPoints::getInstance();
    const int count = marks->count();
    QVERIFY(count > 0);
    // Copied before the undo empties the list, because the place is still needed to look for marks
    // that should be gone.
    const QVector3D first = marks->all().front();
    program.chooseFromMenu(QStringLiteral("editMenu"), QStringLiteral("undoItem"));
    QTRY_COMPARE(marks->count(), 0);
    // The camera is brought to the old place first; a count of 0 from a view that did not show it
    // would mean nothing.
    QCOMPARE(markPixelsAtNext_(first, QStringLiteral("unsupported-undone.png")), 0);
    QQuickItem* label = program.item("unsupportedPointsLabel");
    QTRY_VERIFY(!label->isVisible());

    program.chooseFromMenu(QStringLiteral("editMenu"), QStringLiteral("redoItem"));
    QTRY_COMPARE(marks->count(), count);
    // The redo also leaves the marks in place for the move test, which needs at least one.
    QVERIFY(markPixelsAtNext_(first, QStringLiteral("unsupported-redone.png")) > 0);
    QTRY_VERIFY(label->isVisible());
}

// Moved in the Move panel after the run, the model takes its supports along,
// and the marks go with them.
void TestUnsupportedPointsWindow::theyMoveWithTheirModel()
{
    program.click(program.item("supportExitButton"));
    QTRY_VERIFY(!WindowOpPara::getInstance()->isSupportMode);
    QVERIFY(program.waitProgressGone());
    UnsupportedPoints* marks = UnsupportedPoints::getInstance();
    const std::vector<QVector3D> before = marks->all();
    QVERIFY(!before.empty());
    Model* model = ModelSet::getInstance()->models().front();
    const int x = qRound(model->_m_position.x());
    if (!program.item("moveX")->isVisible())
        program.click(program.item("moveButton"));
    QTRY_VERIFY(program.item("moveX")->isVisible());
    // The field takes a position, not a distance: with the model at 10, the text typed is 40.
    program.typeInto(program.input("moveX"), QString::number(x + 30));
    QTRY_COMPARE(qRound(model->_m_position.x()), x + 30);
    QVERIFY(program.waitProgressGone());
    const float shift = model->_m_position.x() - float(x);
    const std::vector<QVector3D> after = marks->all();
    QCOMPARE(after.size(), before.size());
    // Points are compared index by index, so the move has to keep their order as well as shift
    // them along x alone, to within a thousandth.
    for (size_t i = 0; i < after.size(); ++i)
        QVERIFY2((after[i] - before[i] - QVector3D(shift, 0, 0)).length() < 1e-3f, qPrintable(QString::number(i)));
    program.chooseFromMenu(QStringLiteral("viewMenu"), QStringLiteral("frontViewItem"));
    QVERIFY(program.waitViewAtRest());
    QVERIFY(markPixelsAtNext_(after.front(), QStringLiteral("unsupported-moved.png")) > 0);
    // Looking at the old place too catches a mark drawn there from stale data even though the
    // stored points have moved.
    QCOMPARE(markPixelsAtNext_(before.front(), QStringLiteral("unsupported-left-behind.png")), 0);
}

void TestUnsupportedPointsWindow::newProjectTakesThemAway()
{
    program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("newProjectItem"));
    program.answerMessageBox(QStringLiteral("Whether to save the current project?"), "messageNo");
    QTRY_COMPARE(ModelSet::getInstance()->count(), 0);
    // Compared at once, without a retry: when the last model is gone its marks must be gone too.
    QCOMPARE(UnsupportedPoints::getInstance()->count(), 0);
}

QTEST_MAIN(TestUnsupportedPointsWindow)
#include "tst_UnsupportedPointsWindow.moc"
