#pragma once

#include <QCursor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QQuickPaintedItem>
#include <QSet>
#include <QVector>
#include <QVector2D>

#include "io/ControlPoint.h"

struct PathNode;
struct PictureItem;
class PictureLayer;

// The drawing surface of the picture designer: shows the designer's layers
// at its own zoom and pan, draws and selects items with the mouse, moves,
// copies and pastes them, and renders an index-coloured pick image for hit
// tests. GUI thread.
class PictureLayerPainter : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(float paintScale READ getPaintScale WRITE setPaintScale NOTIFY paintScale_Notify)
    Q_PROPERTY(double xScaleplateTipX READ getXScaleplateTipX WRITE setXScaleplateTipX NOTIFY xScaleplateTipX_Notify)
    Q_PROPERTY(double yScaleplateTipY READ getYScaleplateTipY WRITE setYScaleplateTipY NOTIFY yScaleplateTipY_Notify)
    // Which of the panel's conversions have something to act on in the
    // selection, so that a button that would do nothing is not offered.
    Q_PROPERTY(bool canConvertPictures READ getCanConvertPictures NOTIFY conversionState_Notify)
    Q_PROPERTY(bool canTraceCentreLines READ getCanTraceCentreLines NOTIFY conversionState_Notify)
    Q_PROPERTY(bool canTraceOutlines READ getCanTraceOutlines NOTIFY conversionState_Notify)
public:
    explicit PictureLayerPainter(QQuickItem* parent = nullptr);
    ~PictureLayerPainter() override;

    // The most recently made editor item that still exists, or none.
    static PictureLayerPainter* getInstance();

    void paint(QPainter* painter) override;

    void updateMmMapping();
    // Appends one node's points (without its start) in canvas pixels or millimetres.
    void flattenNode(const PathNode& node, std::vector<QVector2D>& points, bool toMillimetres) const;
    QVector2D toMillimetres(const QPointF& canvas) const;
    // One closed outline per outline-giving item of every visible layer, in millimetres.
    void collectLayerOutlines(QVector<QVector<QVector2D>>& outlines);
    // Hands the design's outlines to the tag builder.
    Q_INVOKABLE void applyAllLayer();
    Q_INVOKABLE void allCleanFunction();
    Q_INVOKABLE void sendSelectCleanFunction();
    void selectAll();
    // Forgets every item and layer it names; called before layers go.
    void dropReferences();

    // The pick image of the current layer at the item's size.
    QImage renderPickImage();
    // The current layer's item whose pick colour the pixel holds, or none.
    PictureItem* itemAtPickPixel(const QImage& pick, const QPoint& pixel) const;

    QPointF toCanvas(const QPointF& screen) const;

    float getPaintScale() const { return paintScale; }
    void setPaintScale(float value);
    // Screen positions of the cursor marks on the top and left rulers.
    double getXScaleplateTipX() const { return xScaleplateTipX; }
    void setXScaleplateTipX(double value);
    double getYScaleplateTipY() const { return yScaleplateTipY; }
    void setYScaleplateTipY(double value);
    bool getCanConvertPictures() const { return canConvertPictures_; }
    bool getCanTraceCentreLines() const { return canTraceCentreLines_; }
    bool getCanTraceOutlines() const { return canTraceOutlines_; }
    // Reads the three conversion flags from the selection; announces a change.
    void refreshConversionState();

    // The segment node of a path item nearest to the point, or -1; distance
    // gets how near its outline passes.
    int nearestSegment(const PictureItem& item, const QPointF& point, float& distance) const;
    // The selected path whose outline passes within 6 canvas pixels of the
    // point, or none; unless noInsert, a node is inserted there.
    PictureItem* pickSegment(const QPointF& point, int& index, bool noInsert);
    void rebuildControlPoints();

    float xRatio = 0.85f;
    float yRatio = 0.85f;
    float xOffset = 0.0f;
    float yOffset = 0.0f;
    float paintScale = 0.85f;
    double mmPerPixelX = 0.0;
    double mmPerPixelY = 0.0;
    int pixelOriginX = 0;
    int pixelOriginY = 0;

    QSet<PictureItem*> selectedItems;
    QList<PictureItem*> clipboardItems;
    bool clipboardIsCut = false;
    PictureLayer* clipboardLayer = nullptr;
    PictureLayer* currClickLayer = nullptr;
    bool pickMode = false;

    QPoint pressPos;
    QPoint lastMousePos;
    QPoint hoverPos;
    bool movedSincePress = false;

    double xScaleplateTipX = 0.0;
    double yScaleplateTipY = 0.0;

    // Editing the points of the selection.
    QList<ControlPoint> controlPoints;
    bool controlPointsShown = false;
    int grabbedControlPoint = -1;
    QPointF grabPoint;
    bool handleDragging = false;
    // Only followed while segmentHandlesShown is set.
    PathNode* selectedSegment = nullptr;
    int selectedSegmentIndex = -1;
    bool segmentHandlesShown = false;
    int grabbedSegmentHandle = -1;

    QCursor addCursor;
    QCursor removeCursor;

public slots:
    void _update() { update(); }

signals:
    void paintScale_Notify();
    void xScaleplateTipX_Notify();
    void yScaleplateTipY_Notify();
    void conversionState_Notify();

protected:
    // The selection changes with clicks, keys and drops.
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool canConvertPictures_ = false;
    bool canTraceCentreLines_ = false;
    bool canTraceOutlines_ = false;

    void paintItem_(QPainter* painter, PictureItem* item, int pickIndex);
    void paintArrow_(QPainter* painter, const PictureItem& item);
    void paintText_(QPainter* painter, PictureItem& item, bool selected);
    void paintImage_(QPainter* painter, const PictureItem& item, bool selected);
    void paintRulers_(QPainter* painter);
    void paintEditMarks_(QPainter* painter);
    bool isGrabbed_() const { return grabbedControlPoint >= 0 && grabbedControlPoint < controlPoints.size(); }
    bool nearCanvasPoint_(const QPointF& a, const QPointF& b) const;
    void pressDrawing_(const QPointF& p, const QPoint& screen);
    bool pressClosesPolygon_(QMouseEvent* event);
    bool pressControlPoints_(QMouseEvent* event, const QPointF& p);
    void pickSelect_(QMouseEvent* event);
    void dragSelection_(const QPointF& p, const QPointF& d);
    void placeImportedPicture_();
    // Selects what the band covers and returns the band, empty when it spans nothing.
    QRectF finishAreaSelection_(const QPointF& p, bool eraseNodes);
    void moveSelection_(const QPointF& d);
    void forgetEditPoints_();
    void updateRulerMarks_(const QPointF& at, bool hovering);
    void reportCursorPosition_(const QPointF& at);
    void copySelection_(bool cut);
    void paste_();
    void deleteSelected_();
    void itemOutline_(const PictureItem& item, QVector<QVector2D>& outline) const;
    // The outlines of the layer's items, then of its text tags.
    void appendLayerOutlines_(const PictureLayer& layer, QVector<QVector<QVector2D>>& outlines) const;

    static QPointer<PictureLayerPainter> instance_;
};
