#pragma once

#include <QMatrix4x4>
#include <QVector>

#include "tools/HandlePicker.h"
#include "tools/ToolsBase.h"

// Sets the scale factors of models along their own axes: by percent, to a
// size in millimetres, by millimetres added, or by dragging a handle.
// Registered as "scale". Kinds: 11 X, 12 Y, 13 Z, 14 all axes; params[0] the
// new factor, params 3..5 the replaced ones. Factor 1 is the loaded size.
class ScaleOp : public ToolsBase
{
    Q_OBJECT
public:
    ScaleOp();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord& record) override;
    void handleMouseEvent(QMouseEvent* event) override;
    void drawPreview() override;
    bool grabHandle() override;
    bool mergeWithPrevious(OperationRecord& newRecord, OperationRecord& previous) override;

    // The handle matrices follow the current model's own axes.
    void updateHandleMatrices();

    static const HandlePicker& picker();
    void setHoverHandle(int handle) { hoverHandle = handle; }

    QVector<float> scaleHandleMesh;
    int hoverHandle = -1;
    int grabbedHandle = -1;
    QMatrix4x4 handleMatrixX;
    QMatrix4x4 handleMatrixY;
    QMatrix4x4 handleMatrixZ;

private:
    bool newFactor_(const QString& type, double value, int* axis, double* factor) const;
    // Tells the user why a size request was refused.
    void refuseSize_() const;
    static constexpr int refusalShownMs = 3000;
};
