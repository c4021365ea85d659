/*
 * Turns a model so that a chosen face looks down at the plate. gatherOperation takes the face's
 * normal through the model's present rotation and stores two angles; redo applies the pending
 * transform and sets those angles as the bottom rotation. Each redo that finds its model pushes
 * one lift onto _m_liftStack and undo pops one, so the two have to run in pairs.
 */
#include "tools/SetAsBottomOp.h"

#include "core/GuiRenderLock.h"
#include "slicer/ToolDialogsPort.h"
#include "core/Model.h"
#include "tools/OperationHelpers.h"
#include "core/ModelPanelPort.h"
#include "core/ViewStatePort.h"
#include "tools/ToolsLog.h"

#include <cmath>

namespace {
constexpr float degreesPerRadian = 57.29577951308232f;
}

SetAsBottomOp::SetAsBottomOp()
    : ToolsBase(QStringLiteral("setAsBottom"))
{
}

// Turning by ay about Y brings v over the Y axis line into the YZ plane with Z not negative, and
// ax about X then brings it onto +Z. For (1, 0, 0) ax is 0 and ay -90; for (0, 0, -1) ay is 180.
void SetAsBottomOp::anglesTurningUp(const QVector3D& v, float* ax, float* ay)
{
    const float h = std::sqrt(v.z() * v.z() + v.x() * v.x());
    *ax = h != 0.0f ? std::atan(v.y() / h) * degreesPerRadian : (v.y() >= 0 ? 90.0f : -90.0f);
    const float m = v.z() != 0.0f ? std::atan(v.x() / v.z()) * degreesPerRadian : (v.x() >= 0 ? 90.0f : -90.0f);
    *ay = v.z() < 0 ? 180.0f - m : -m;
}

bool SetAsBottomOp::gatherOperation(OperationRecord& record, QString, QString value)
{
    Model* current = ViewStatePort::instance()->currentModel;
    ModelPanelPort* panels = ModelPanelPort::instance();
    if (!current || !panels->bSetAsBottom)
        return false;
    const int position = value.toInt();
    if (position >= current->_m_mesh.indexCount())
        qCWarning(toolsLog).nospace().noquote() << "###!!!WARN LINE " << 21 << " FILE "
                                                << "..\\core\\operation\\SetAsBottomOp"
                                                << "  FUNC: " << "SetAsBottomOp::gatherOperation";
    const std::optional<QVector3D> normal = current->_m_mesh.faceNormalAt(position);
    if (!normal)
        return false;
    const bool faceUp = panels->specifyNoSupportFaceFlag && ToolDialogsPort::instance()->getDialogAutoOrientationVisible();
    // The mapped vector is the one that ends up pointing up. Reversing the normal makes the face
    // look down; with faceUp the face itself is turned upwards.
    const QVector3D v = current->_m_rotationMatrix.map(*normal * (faceUp ? 1.0f : -1.0f));
    float ax, ay;
    anglesTurningUp(v, &ax, &ay);
    record.params[0] = ax;
    record.params[1] = ay;
    record.model = current;
    // Named in the target list too, so that the support question sees it.
    record.models = {current};
    record.type = 26;
    return true;
}

void SetAsBottomOp::redo(OperationRecord& record)
{
    if (ToolsBase::confirmSupportRemoval(this, record, true))
        return;
    if (Model* m = record.liveModel()) {
        // The face click comes inside the view's mouse handlers, the redo key
        // outside them, while the render pass may be drawing the model.
        GuiRenderLock frame;
        m->applyTransform(false, nullptr, nullptr);
        // Copied after applyTransform and stored only after setBottomRotation, so that
        // _m_previousRotationSteps holds the list as it stood between the two calls.
        const std::vector<RotationStep> stepsNow = m->_m_rotationSteps;
        m->_m_liftStack.push_back(m->_m_lift);
        m->_m_lift = 0;
        m->setBottomRotation(float(record.params[0]), float(record.params[1]));
        m->_m_previousRotationSteps = stepsNow;
        seatModelOnPlate(m);
    }
    refreshViewAfterTransform();
}

void SetAsBottomOp::undo(OperationRecord& record)
{
    if (Model* m = record.liveModel()) {
        if (ToolsBase::confirmSupportRemoval(this, record, false))
            return;
        GuiRenderLock frame;
        if (!m->_m_liftStack.empty()) {
            m->_m_lift = m->_m_liftStack.back();
            m->_m_liftStack.pop_back();
        }
        m->restoreRotationSteps();
        seatModelOnPlate(m);
    }
    refreshViewAfterTransform();
}
