#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QQuickPaintedItem>
#include <QString>

// The annotations the user draws over the selected screenshot region: lines,
// freehand strokes, arrows, text, rectangles and ellipses in one pen. The
// shape being dragged is shown live and committed to a transparent canvas
// by apply(); a saved region gets the canvas drawn over it. Positions are
// relative to the region's top-left corner. GUI thread.
class ScreenShotPainter : public QQuickPaintedItem
{
    Q_OBJECT
public:
    enum Shape { None = 0, Line, BrushSegment, Arrow, Text, Rectangle, Ellipse };

    explicit ScreenShotPainter(QQuickItem* parent = nullptr);
    ~ScreenShotPainter() override;

    // The item most recently made; null when none exists.
    static ScreenShotPainter* current();

    Q_INVOKABLE void drawLine(int lastPosX, int lastPosY, int currPosX, int currPosY);
    Q_INVOKABLE void drawBrush(int lastPosX, int lastPosY, int currPosX, int currPosY);
    Q_INVOKABLE void drawArrow(int lastPosX, int lastPosY, int currPosX, int currPosY);
    Q_INVOKABLE void drawText(int lastPosX, int lastPosY, QString s, int pixelSize);
    Q_INVOKABLE void drawRect(int lastPosX, int lastPosY, int currPosX, int currPosY);
    Q_INVOKABLE void drawEllipse(int lastPosX, int lastPosY, int currPosX, int currPosY);
    Q_INVOKABLE void reInit() { canvasStale = true; }
    Q_INVOKABLE void apply();
    Q_INVOKABLE void setPenSize(float size) { annotationPenWidth = int(size); }
    Q_INVOKABLE void setColor(QColor c) { annotationPenColor = c; }
    Q_INVOKABLE void setPixelSize(int fsize) { annotationFontPixelSize = fsize; }
    Q_INVOKABLE void clear();

    void paint(QPainter* painter) override;

    // The committed annotations; null while nothing was drawn since a clear.
    QImage annotations() const { return canvasStale ? QImage() : annotationCanvas; }
    int penWidth() const { return annotationPenWidth; }
    // The arrow head (tip, then the two back corners) and the shaft's two
    // corners where it meets the head.
    static QPolygon arrowHead(QPoint from, QPoint to);
    static QPolygon arrowShaft(QPoint from, QPoint to);

private:
    void startShape_(Shape kind, int lastPosX, int lastPosY, int currPosX, int currPosY);
    void ensureCanvas_();
    void setUpPainter_(QPainter* painter) const;
    void drawShape_(QPainter* painter) const;

    QImage annotationCanvas;
    bool canvasStale = true;
    Shape shapeKind = None;
    QPoint shapeStart, shapeEnd;
    QString annotationText;
    int annotationFontPixelSize = 13;
    int annotationPenWidth = 2;
    QColor annotationPenColor = Qt::red;
};
