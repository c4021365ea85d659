#pragma once

#include <QVector3D>
#include <QVector>

#include "tools/HandlePicker.h"
#include "tools/ToolsBase.h"

class Model;

// Moves models: to typed coordinates, to the plate centre, or by dragging an
// arrow handle or the model itself in the 3D view. Registered as "transform".
// Kinds: 1 X, 2 Y, 3 lift, 4 X/Y/lift, 5 centre. params 0..2 hold the new
// values (offsets for several targets), 3..5 the old ones.
class TransformOp : public ToolsBase
{
    Q_OBJECT
public:
    TransformOp();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord& record) override;
    void handleMouseEvent(QMouseEvent* event) override;
    void drawPreview() override;
    bool grabHandle() override;
    bool mergeWithPrevious(OperationRecord& newRecord, OperationRecord& previous) override;

    // The limit of a dragged coordinate: five plate widths, at least 800 mm.
    static double dragLimit();

    // The pick pass of the handles decodes the hovered arrow with this.
    static const HandlePicker& picker();
    void setHoverHandle(int handle) { hoverHandle = handle; }

    int hoverHandle = -1;
    int grabbedHandle = -1;
    QVector<float> arrowMesh;

private:
    enum class Plane { Top, Front, Side };

    bool gatherKind_(OperationRecord& record, const QString& type, const QString& value, bool several);
    void centreKind_(OperationRecord& record, bool several);
    void pan_(const QPoint& delta, float factor);
    bool canDrag_() const;
    void drag_();
    static Plane dragPlane_();
    static bool planePoint_(const QPointF& devicePos, Plane plane, const QVector3D& origin, QVector3D* out);
};
