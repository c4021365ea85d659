#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "app/MyMessageDialog.h"
#include "common/ProgramUnderTest.h"
#include "core/ModelSet.h"
#include "support/MeshGenerators.h"
#include "support/StlFile.h"
#include "support/UnsupportedPoints.h"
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
    void newProjectTakesThemAway();

private:
    static MeshGenerators::TriangleList box_(const QVector3D& min, const QVector3D& size);
    // Magenta pixels of the marks within radius of the window point.
    int markPixelsNear_(const QImage& shot, const QPoint& at, int radius) const;

    ProgramUnderTest program{ProgramUnderTest::kShownSoon | ProgramUnderTest::Opaque};
};

MeshGenerators::TriangleList TestUnsupportedPointsWindow::box_(const QVector3D& min, const QVector3D& size)
{
    MeshGenerators::TriangleList triangles = MeshGenerators::cube({0, 0, 0}, 1);
    for (QVector3D& v : triangles)
        v = min + v * size;
    return triangles;
}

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
    QVERIFY(program.waitProgressGone(120000));
    program.click(program.item("autoSupportPlatformButton"));
    MyMessageDialog* box = MyMessageDialog::getInstance();
    QTRY_VERIFY_WITH_TIMEOUT(box->getVisible() && box->getMessage().contains(QStringLiteral("could not be given")),
                             180000);
    const int count = UnsupportedPoints::getInstance()->count();
    QVERIFY(count > 0);
    QVERIFY2(box->getMessage().startsWith(QString::number(count) + ' '), qPrintable(box->getMessage()));
    auto* boxWindow = program.window()->findChild<QQuickWindow*>(QStringLiteral("messageBox"));
    QVERIFY(boxWindow && QTest::qWaitForWindowExposed(boxWindow));
    program.click(ProgramUnderTest::findInTree(boxWindow->contentItem(), "messageYes"));
    QTRY_VERIFY(!box->getVisible());
    QVERIFY(program.waitProgressGone());

    QQuickItem* label = program.item("unsupportedPointsLabel");
    QVERIFY(label);
    QTRY_VERIFY(label->isVisible());
    QCOMPARE(label->property("text").toString(),
             QStringLiteral("%1 point(s) without a support, marked in the view").arg(count));
    const std::vector<QVector3D> points = UnsupportedPoints::getInstance()->all();
    // From the front the view looks in between the shelf and the roof.
    program.chooseFromMenu(QStringLiteral("viewMenu"), QStringLiteral("frontViewItem"));
    QVERIFY(program.waitViewAtRest());
    QQuickItem* view = program.item("sceneView");
    QVERIFY(view);
    const QPointF middle = view->mapToScene(QPointF(view->width() / 2, view->height() / 2));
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

void TestUnsupportedPointsWindow::newProjectTakesThemAway()
{
    program.click(program.item("supportExitButton"));
    QTRY_VERIFY(!WindowOpPara::getInstance()->isSupportMode);
    QVERIFY(program.waitProgressGone());
    program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("newProjectItem"));
    program.answerMessageBox(QStringLiteral("Whether to save the current project?"), "messageNo");
    QTRY_COMPARE(ModelSet::getInstance()->count(), 0);
    QCOMPARE(UnsupportedPoints::getInstance()->count(), 0);
}

QTEST_MAIN(TestUnsupportedPointsWindow)
#include "tst_UnsupportedPointsWindow.moc"
