#include "tools/ScaleOp.h"

#include "settings/CommandRecorderPort.h"
#include "core/CodeGenerateModel.h"
#include "core/GuiRenderLock.h"
#include "core/Model.h"
#include "tools/OperationHelpers.h"
#include "tools/ToolsProxy.h"
#include "core/ModelPanelPort.h"
#include "settings/ModelListPort.h"
#include "core/ViewStatePort.h"

#include <QHash>
#include <QMouseEvent>
#include <QQuaternion>
#include <QVector2D>

#include <cmath>

namespace {


double& factorOf(Vec3d& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

double factorOf(const Vec3d& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

QVector3D toVector(const Vec3d& v)
{
    return QVector3D(float(v.x), float(v.y), float(v.z));
}

const char* const scaleRecordNames[] = {"xScale", "ySCale", "zScale"};


} // namespace

ScaleOp::ScaleOp()
    : ToolsBase(QStringLiteral("scale"))
{
}

const HandlePicker& ScaleOp::picker()
{
    static const HandlePicker handles({1, 0, 0}, {0, 200.0f / 255.0f, 0}, {0, 0, 1});
    return handles;
}

// False for an unknown type or a value that changes nothing.
bool ScaleOp::newFactor_(const QString& type, double value, int* axis, double* factor) const
{
    Model* current = ViewStatePort::instance()->currentModel;
    Model* panel = ModelPanelPort::instance()->shownModel();
    panel = isLiveModel(panel) ? panel : nullptr;
    const Vec3d noValues(0, 0, 0);
    const Vec3d& panelFactor = panel ? panel->_m_scale : noValues;
    const Vec3d& panelLoaded = panel ? panel->_m_loadedSize : noValues;
    static const QString axes = QStringLiteral("xyz");
    if (type == QLatin1String("xyzratio") || (type.size() == 6 && type.endsWith(QLatin1String("ratio")))) {
        *axis = type == QLatin1String("xyzratio") ? 0 : axes.indexOf(type.at(0));
        if (*axis < 0 || std::fabs(factorOf(panelFactor, *axis) * 100 - value) < 0.01)
            return false;
        *factor = value / 100;
        // 0 % would flatten the mesh at the next bake and a negative percent
        // would turn it inside out: the mirror tool is the way to flip it.
        return *factor > 0.0;
    }
    *axis = type.isEmpty() ? -1 : axes.indexOf(type.at(0));
    if (*axis < 0)
        return false;
    const double panelSize = factorOf(panelLoaded, *axis) * factorOf(panelFactor, *axis);
    const double loaded = factorOf(current->_m_loadedSize, *axis);
    const QString kind = type.mid(1);
    if (kind != QLatin1String("size") && kind != QLatin1String("sizeadd"))
        return false;
    if (kind == QLatin1String("size") && std::fabs(panelSize - value) < 0.01)
        return false;
    // A size shrinks down to 0.01 mm and no further.
    const double wanted =
        kind == QLatin1String("size") ? value : panelSize + value <= 0.01 ? panelSize : panelSize + value;
    // A factor made from no extent would throw every corner away at the next bake.
    if (!(loaded > 0.0)) {
        refuseSize_();
        return false;
    }
    *factor = wanted / loaded;
    // A factor of 0 would flatten the mesh for good at the next bake.
    return std::isfinite(*factor) && *factor > 0.0;
}

void ScaleOp::refuseSize_() const
{
    ViewStatePort* view = ViewStatePort::instance();
    view->setProgressText(tr("This model has no size to scale from; set a scale in percent instead."));
    view->setProgressText(QStringLiteral("@@:delay:%1").arg(refusalShownMs));
}

bool ScaleOp::gatherOperation(OperationRecord& record, QString type, QString value)
{
    Model* current = ViewStatePort::instance()->currentModel;
    if (!current)
        return false;
    const QString request = type.toLower();
    int axis = -1;
    double factor = 0;
    // Unknown types are refused before the lock could turn them into kind 14.
    const std::optional<double> typed = requestNumber("scale", request, value);
    if (!typed || !newFactor_(request, *typed, &axis, &factor))
        return false;
    record.type = 11 + axis;
    CommandRecorderPort::instance()->record(QLatin1String(scaleRecordNames[axis]), QStringLiteral("%1").arg(factor * 100), true);
    if (ModelPanelPort::instance()->scaleLock || request == QLatin1String("xyzratio"))
        record.type = 14;
    record.params[0] = factor;
    collectTargetModels(ModelListPort::instance()->getSelectAll() ? nullptr : current, record.models);
    record.model = nullptr;
    return true;
}

void ScaleOp::redo(OperationRecord& record)
{
    if (ToolsBase::confirmSupportRemoval(this, record, true))
        return;
    QVector<Model*> targets;
    OperationRecord::getLiveModels(record, targets);
    // The targets may start from different factors: each gets its own back.
    record.text = savePerModel(targets, [](Model* m) { return m->_m_scale; });
    {
        // Typed factors and the redo keys come outside the view's mouse
        // handlers, while the render pass may be drawing the models.
        GuiRenderLock frame;
        for (Model* m : qAsConst(targets)) {
            if (m->_m_deleted)
                continue;
            if (record.type == 14) {
                record.params[3] = m->_m_scale.x;
                record.params[4] = m->_m_scale.y;
                record.params[5] = m->_m_scale.z;
                m->_m_scale = Vec3d(record.params[0], record.params[0], record.params[0]);
            } else {
                double& factor = factorOf(m->_m_scale, record.type - 11);
                record.params[3] = factor;
                factor = record.params[0];
            }
            seatModelOnPlate(m);
        }
    }
    refreshViewAfterTransform();
}

void ScaleOp::undo(OperationRecord& record)
{
    if (ToolsBase::confirmSupportRemoval(this, record, false))
        return;
    QVector<Model*> targets;
    OperationRecord::getLiveModels(record, targets);
    const QHash<quint64, Vec3d> saved = parseSavedPerModel(record.text);
    {
        GuiRenderLock frame;
        for (Model* m : qAsConst(targets)) {
            if (m->_m_deleted)
                continue;
            const Vec3d before =
                saved.value(m->_m_serial, Vec3d(record.params[3], record.params[4], record.params[5]));
            if (record.type == 14)
                m->_m_scale = before;
            else if (saved.contains(m->_m_serial))
                factorOf(m->_m_scale, record.type - 11) = factorOf(before, record.type - 11);
            else
                factorOf(m->_m_scale, record.type - 11) = record.params[3];
            seatModelOnPlate(m);
        }
    }
    refreshViewAfterTransform();
}

bool ScaleOp::mergeWithPrevious(OperationRecord& newRecord, OperationRecord& previous)
{
    if (newRecord.type != previous.type || newRecord.model != previous.model || !sameTargets(newRecord, previous) ||
        newRecord.time - previous.time >= mergeWindowMs)
        return false;
    previous.params[0] = newRecord.params[0];
    previous.time = newRecord.time;
    return true;
}

bool ScaleOp::grabHandle()
{
    if (hoverHandle == -1)
        return false;
    grabbedHandle = hoverHandle;
    return true;
}

void ScaleOp::updateHandleMatrices()
{
    Model* m = ViewStatePort::instance()->currentModel;
    if (!m)
        return;
    const QVector3D x = toVector(m->_m_localXAxis);
    const QVector3D z = toVector(m->_m_localZAxis);
    const QVector3D y = QVector3D::crossProduct(z, x).normalized();
    // Read only: this runs in the frame, and every change of the turn
    // steps rebuilds the matrix where it is made (on the GUI thread).
    const QMatrix4x4& rotation = m->_m_rotationMatrix;
    const QVector3D axes[3] = {rotation.map(x), rotation.map(y), rotation.map(z)};
    const QVector3D units[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    QMatrix4x4* matrices[3] = {&handleMatrixX, &handleMatrixY, &handleMatrixZ};
    const QVector3D turnAxes[3] = {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    const float turns[3] = {90, 90, -90};
    for (int i = 0; i < 3; ++i) {
        QMatrix4x4 aligned;
        aligned.rotate(QQuaternion::rotationTo(units[i], axes[i]));
        aligned.rotate(turns[i], turnAxes[i]);
        *matrices[i] = aligned;
    }
}

// The handle matrices follow the model's own axes; drags use those of the
// last drawn frame. A frame that draws no handles hovers none, so that a
// press cannot grab a handle the pointer rested on before the panel closed.
void ScaleOp::drawPreview()
{
    hoverHandle = -1;
    if (!ModelPanelPort::instance()->scaleUiVisible)
        return;
    CodeGenerateModel* meshes = CodeGenerateModel::getInstance();
    HandlePicker::takeMesh(scaleHandleMesh, meshes->_m_scaleHandleVertices, &CodeGenerateModel::genScaleModel);
    if (!ViewStatePort::instance()->currentModel)
        return;
    updateHandleMatrices();
    const QMatrix4x4 matrices[3] = {handleMatrixX, handleMatrixY, handleMatrixZ};
    hoverHandle = picker().drawAndPick(scaleHandleMesh, matrices, {0, 1, 2}, nullptr);
}

void ScaleOp::handleMouseEvent(QMouseEvent* event)
{
    ViewStatePort* view = ViewStatePort::instance();
    if (!(event->buttons() & Qt::LeftButton) || !view->currentModel || grabbedHandle < 0 || grabbedHandle > 2)
        return;
    const QPoint delta = event->pos() - view->lastMousePos;
    const QMatrix4x4* matrices[3] = {&handleMatrixX, &handleMatrixY, &handleMatrixZ};
    const QMatrix4x4 viewMatrix = view->projectionMatrix * view->viewTranslateMatrix * view->viewRotateMatrix;
    const QMatrix4x4 toScreen = viewMatrix * *matrices[grabbedHandle];
    const QVector3D direction = toScreen.map(QVector3D(1, 0, 0)) - toScreen.map(QVector3D(0, 0, 0));
    const double along = QVector2D::dotProduct(QVector2D(delta.x(), -delta.y()), direction.toVector2D());
    const double sign = along > 0 ? 1.0 : -1.0;
    const double amount = std::abs(delta.x() + delta.y()) * ((event->modifiers() & Qt::ControlModifier) ? 0.05 : 0.5);
    static const char* const types[] = {"xsizeadd", "ysizeadd", "zsizeadd"};
    ToolsProxy::getInstance()->doOperation(QStringLiteral("scale"), QLatin1String(types[grabbedHandle]),
                                           QStringLiteral("%1").arg(sign * amount), true);
}
