#pragma once

#include <QColor>
#include <QCursor>
#include <QPolygon>
#include <QQuickPaintedItem>

class QMouseEvent;

// The overlay on which the user draws the shape of an area selection over
// the 3D view: a rectangle, polygon, free-hand curve or line, straight line
// or brush stroke. While drawing it shows the outline and dims the rest;
// the finished shape is painted once more into AreaSelectData's mask, the
// item hides itself and the next frame selects what lies under the mask.
// GUI thread; it never touches OpenGL.
class SelectPainter : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(int decMaskWidth READ getDecMaskWidth WRITE setDecMaskWidth NOTIFY decMaskWidth_Notify)
public:
    explicit SelectPainter(QQuickItem* parent = nullptr);
    ~SelectPainter() override;

    // The item QML made last; null before.
    static SelectPainter* getInstance();

    int getDecMaskWidth() const { return decMaskWidth; }
    void setDecMaskWidth(int value);

    // "start" begins a shape of the kind op ("selectByRect", "selectByPolygon",
    // "selectByCurve", "selectByLine", "selectByStraightLine",
    // "selectByBrush"); event, when given, places its first point.
    Q_INVOKABLE void doOperation(QString cmd, QString op, QMouseEvent* event);
    Q_INVOKABLE void doOperation(QString cmd, QString op) { doOperation(cmd, op, nullptr); }
    Q_INVOKABLE void setPenSize(float size) { penWidth = int(size); }
    Q_INVOKABLE void setColor(QColor c) { color = c; }
    Q_INVOKABLE QColor getColor() const { return color; }

    // Finishes the shape: the mask, its rectangle and the operation the
    // modifiers ask for go to AreaSelectData, under the render mutex.
    void commitMask(QMouseEvent* event);

    void paint(QPainter* painter) override;

    int decMaskWidth = 0;
    QCursor deleteCursor;
    bool maskPainting = false;
    QPolygon points;
    // 0 none, 1 rectangle, 2 polygon, 3 curve, 4 line, 5 straight line, 6 brush.
    int mode = 1;
    int penWidth = 2;
    QColor color{78, 174, 238, 255};
    QPoint cursorPos;
    int brushSize = 15;

signals:
    void decMaskWidth_Notify();

public slots:
    void menuSwitchSlot() { setVisible(false); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    bool openingPress_ = false;
    // Every point equals the first one (or there is at most one).
    bool isSinglePoint_() const;
    void drawShape_(QPainter* painter, QPainter* shapePainter) const;
};
