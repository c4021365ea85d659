#pragma once

#include <QColor>
#include <QHash>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QVector3D>
#include <QVector>

#include "view/MeasureSegment.h"

// The measuring overlay over the 3D view ("MeasurePainter" of module Vexil
// 1.0): the size of the selected models, the distance between two picked
// points, from a point to a plane, or between two parallel planes. Clicks in
// the view pick the points; the segments are drawn in 3D by the measuring
// pass and their numbers painted here. GUI thread.
class MeasurePainter : public QQuickPaintedItem
{
    Q_OBJECT
    // The measured lengths, shown by QML as labels over the segments.
    Q_PROPERTY(QObject* labels READ labels CONSTANT)
public:
    explicit MeasurePainter(QQuickItem* parent = nullptr);
    ~MeasurePainter() override;

    // The item QML made last; null before.
    static MeasurePainter* getInstance();

    // "displaySize", "twoPointDistance", "pointToPlaneDistance",
    // "parallelPlaneDistance"; any other text hides the item. Choosing the
    // mode shown again hides it.
    Q_INVOKABLE void switchMode(const QString& text);
    void onUiModeChanged();

    void paint(QPainter* painter) override;
    QObject* labels() const;

    // Two picked planes count as parallel when their normals are within
    // this angle (degrees) of each other or of each other's opposite.
    static constexpr double parallelToleranceDegrees = 0.5;
    static bool normalsParallel(const QVector3D& a, const QVector3D& b);

    // Window point (item pixels) of a world point under the view's camera.
    static QPointF project(const QVector3D& world);

    // 0 none, 1 sizes, 2 two points, 3 point to plane, 4 parallel planes.
    int mode = 0;
    QVector<MeasureSegment> segments;
    QVector3D firstNormal;
    int penWidth = 2;
    QColor penColour{78, 174, 238, 255};
    // Indices of the guide segments (clicked point to foot point).
    QHash<int, bool> auxiliarySegments;

signals:
    void requestUpdate();

public slots:
    void update_Slot();
    void mouseLeftPress_slot(Qt::MouseButton buttom, Qt::KeyboardModifiers modifier);

private:
    void forgetAll_();
    // Moves each measured segment's label to the segment's middle on the
    // screen and writes its length there. Needs the render mutex held.
    void placeLabels_();
    void addFoot_();
    void drawLabel_(QPainter* painter, const QPointF& at, const QString& text) const;
};
