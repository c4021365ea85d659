#pragma once

#include <QPoint>
#include <QVector3D>
#include <QVector>

#include "tools/HandlePicker.h"
#include "tools/ToolsBase.h"

class Model;

// Rotates models about the plate's X, Y or Z axis, to three Euler angles, or
// back to no rotation; several targets can turn about their common centre.
// Registered as "rotate". Kinds: 6 X, 7 Y, 8 Z (params[0] the angle to add,
// params[3] what redo added), 9 reset, 10 Euler angles (params 0..2 new,
// 3..5 before). extraValue.flag: turn about the targets' common centre.
class RotateOp : public ToolsBase
{
    Q_OBJECT
public:
    RotateOp();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord& record) override;
    void handleMouseEvent(QMouseEvent* event) override;
    void drawPreview() override;
    bool grabHandle() override;
    bool mergeWithPrevious(OperationRecord& newRecord, OperationRecord& previous) override;

    static QVector<QVector3D> getModelBoxCorners(Model* model);
    // Selector 0 visible models, 1 visible selected ones, 2 visible
    // unselected ones, 3 the given list. Eight corners and the centre.
    static QVector<QVector3D> getGroupBoxCorners(int selector, const QVector<Model*>& models);
    // The turning sense of a drag of the grabbed ring from last to current.
    bool dragDirection(const QPoint& last, const QPoint& current) const;

    static double currentRotationX(Model* model);
    static double currentRotationY(Model* model);
    static double currentRotationZ(Model* model);

    static const HandlePicker& picker();
    void setHoverHandle(int handle) { hoverHandle = handle; }

    int hoverHandle = -1;
    int grabbedHandle = -1;
    QVector<float> ringMesh;

private:
    // Turns the record's models, the render mutex held.
    void turn_(OperationRecord& record, bool redoing);
    static double currentRotation_(Model* model, int axis);
    static void dropZeroStep_(Model* model);
    static void orbit_(Model* model, int kind, const QVector3D& centre, double degrees);
    QVector3D dragCentre_() const;
};
