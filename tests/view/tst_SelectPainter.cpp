/*
 * Feeds hand-built mouse, hover and wheel events straight into the overlay's handlers and checks
 * what they leave behind. Every test makes its own painter and starts a shape with doOperation
 * before sending input. Points, brush size and mode are read from the painter, the finished shape
 * from the mask in the AreaSelectData singleton. That mask outlives the painter, so it is checked
 * only after a release or double click has ended the test's own shape.
 */
#include <QApplication>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QTest>
#include <QWheelEvent>

#include "core/ViewStatePort.h"
#include "scene/AreaSelectData.h"
#include "view/SelectPainter.h"

// The selection shape overlay without a window: the shapes its handlers
// record and the mask a finished shape leaves in the area selection.
namespace {

// The overlay with its input handlers reachable.
class DrivenPainter : public SelectPainter
{
public:
    DrivenPainter()
    {
        // The points used all lie inside this size, and the strip test counts its 100 pixels back
        // from the width, to x = 900.
        setSize(QSizeF(1000, 400));
    }
    void press(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent e(QEvent::MouseButtonPress, at, button, button, Qt::NoModifier);
        mousePressEvent(&e);
    }
    void drag(QPoint at)
    {
        // A move has no button of its own; the held left button goes into the buttons state
        // instead.
        QMouseEvent e(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        mouseMoveEvent(&e);
    }
    void hover(QPoint at)
    {
        QHoverEvent e(QEvent::HoverMove, at, at);
        hoverMoveEvent(&e);
    }
    void release(QPoint at)
    {
        QMouseEvent e(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        mouseReleaseEvent(&e);
    }
    void doubleClick(QPoint at)
    {
        QMouseEvent e(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        mouseDoubleClickEvent(&e);
    }
    void wheel(int delta, Qt::KeyboardModifiers modifiers)
    {
        QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
        wheelEvent(&e);
    }
};

QRgb maskAt(const QPoint& at)
{
    // The lock covers the read of the shared image, and the pixel is returned by value. Callers
    // take red as the shape's mark and alpha as the dimming.
    QMutexLocker lock(&ViewStatePort::renderMutex());
    return AreaSelectData::getInstance()->mask.pixel(at);
}

} // namespace

class TestSelectPainter : public QObject
{
    Q_OBJECT
private slots:
    void polygonFollowsTheCursorBetweenClicks();
    void brushMarksABandAsWideAsItself();
    void ctrlWheelGrowsTheBrush();
    void coincidentPointsLeaveOneDot();
    void rightStripIsLeftUndimmed();
    void secondStartDiscardsThePoints();
};

void TestSelectPainter::polygonFollowsTheCursorBetweenClicks()
{
    DrivenPainter painter;
    painter.doOperation(QStringLiteral("start"), QStringLiteral("selectByPolygon"));
    painter.press({100, 100});
    // One press records two points: the fixed vertex and a moving end, which hovering overwrites
    // until the next press.
    QCOMPARE(painter.points, QPolygon(QVector<QPoint>{{100, 100}, {100, 100}}));
    painter.hover({200, 120});
    QCOMPARE(painter.points, QPolygon(QVector<QPoint>{{100, 100}, {200, 120}}));
    painter.press({200, 120});
    painter.hover({150, 300});
    QCOMPARE(painter.points, QPolygon(QVector<QPoint>{{100, 100}, {200, 120}, {150, 300}}));
}

void TestSelectPainter::brushMarksABandAsWideAsItself()
{
    DrivenPainter painter;
    painter.doOperation(QStringLiteral("start"), QStringLiteral("selectByBrush"));
    painter.brushSize = 30;
    painter.press({100, 200});
    for (int x = 120; x <= 500; x += 20)
        painter.drag({x, 200});
    painter.release({500, 200});
    QVERIFY(!painter.isVisible());
    // Half the width either side of the path, the round caps beyond its ends.
    QVERIFY(qRed(maskAt({300, 200 + 13})) != 0);
    QVERIFY(qRed(maskAt({300, 200 - 13})) != 0);
    // A brush of 30 reaches 15 either side of y = 200, so 13 is inside and 17 outside, two pixels
    // clear of the edge.
    QCOMPARE(qRed(maskAt({300, 200 + 17})), 0);
    QCOMPARE(qRed(maskAt({300, 200 - 17})), 0);
    // The path ends at x = 500 and the cap adds 15, up to 515: 512 is marked, 520 is not.
    QVERIFY(qRed(maskAt({512, 200})) != 0);
    QCOMPARE(qRed(maskAt({520, 200})), 0);
}

void TestSelectPainter::ctrlWheelGrowsTheBrush()
{
    DrivenPainter painter;
    painter.doOperation(QStringLiteral("start"), QStringLiteral("selectByBrush"));
    painter.brushSize = 30;
    painter.wheel(120, Qt::NoModifier);
    QCOMPARE(painter.brushSize, 30);
    painter.wheel(120, Qt::ControlModifier);
    QCOMPARE(painter.brushSize, 45);
    // One step of 120 added 15, so two steps back take 45 down to 15.
    painter.wheel(-240, Qt::ControlModifier);
    QCOMPARE(painter.brushSize, 15);
}

void TestSelectPainter::coincidentPointsLeaveOneDot()
{
    DrivenPainter painter;
    painter.doOperation(QStringLiteral("start"), QStringLiteral("selectByCurve"));
    painter.press({300, 150});
    painter.hover({300, 150});
    painter.doubleClick({300, 150});
    QVERIFY(qRed(maskAt({300, 150})) != 0);
    // Everything else is dimmed, nothing else marked.
    const QRgb beside = maskAt({320, 150});
    QCOMPARE(qRed(beside), 0);
    QCOMPARE(qAlpha(beside), 0x50);
}

void TestSelectPainter::rightStripIsLeftUndimmed()
{
    DrivenPainter painter;
    painter.setDecMaskWidth(100);
    painter.doOperation(QStringLiteral("start"), QStringLiteral("selectByRect"));
    // The rectangle spans x 920 to 980, wholly within the strip, and ends at y = 200, above the
    // points read at y = 300.
    painter.press({920, 100});
    painter.hover({980, 200});
    painter.doubleClick({980, 200});
    // Outside the shape: dimmed left of the strip, clear within it.
    QCOMPARE(qAlpha(maskAt({850, 300})), 0x50);
    QCOMPARE(qAlpha(maskAt({950, 300})), 0);
    // The shape counts inside the strip as well.
    QVERIFY(qRed(maskAt({950, 150})) != 0);
    QVERIFY(qRed(maskAt({930, 150})) != 0);
}

void TestSelectPainter::secondStartDiscardsThePoints()
{
    DrivenPainter painter;
    painter.doOperation(QStringLiteral("start"), QStringLiteral("selectByPolygon"));
    painter.press({10, 10});
    painter.press({50, 10});
    // Nothing has finished the polygon here, so its points are still pending when the new shape
    // starts.
    painter.doOperation(QStringLiteral("start"), QStringLiteral("selectByRect"));
    QVERIFY(painter.points.isEmpty());
    QCOMPARE(painter.mode, 1);
}

QTEST_MAIN(TestSelectPainter)

#include "tst_SelectPainter.moc"
