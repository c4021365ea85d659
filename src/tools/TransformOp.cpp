/*
 * Moves models on the plate from typed values, a centre request or a mouse drag, and takes the
 * moves back. A drag is turned into the same text requests as typing and sent through ToolsProxy,
 * so both pass through gatherOperation() and redo(). With one target the record holds absolute
 * places; with several it holds offsets, and the earlier places are saved per model for undo.
 * Height means the model's lift, not the z of its position. drawPreview() finds the arrow under
 * the pointer, grabHandle() latches it at the press, and the drag follows that choice.
 */
#include "tools/TransformOp.h"

#include "settings/CommandRecorderPort.h"
#include "settings/GlobalParaPort.h"
#include "core/ThemePort.h"
#include "core/CodeGenerateModel.h"
#include "core/GuiRenderLock.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ScreenPicking.h"
#include "tools/OperationHelpers.h"
#include "tools/ToolsProxy.h"
#include "settings/CurrentMachinePara.h"
#include "core/ModelPanelPort.h"
#include "settings/ModelListPort.h"
#include "slicer/SignalHubPort.h"
#include "core/ViewStatePort.h"

#include <QMouseEvent>
#include <QStringList>

#include <cfloat>
#include <cmath>

namespace {


QString number(double v)
{
    return QStringLiteral("%1").arg(v);
}

Model* panelModel()
{
    Model* shown = ModelPanelPort::instance()->shownModel();
    return isLiveModel(shown) ? shown : nullptr;
}

QVector3D panelPlacement()
{
    Model* m = panelModel();
    return m ? QVector3D(m->_m_position.x(), m->_m_position.y(), m->_m_lift) : QVector3D();
}

// Kinds 1, 2 and 3 set x, y or the lift alone, 4 sets the three together, and 5 (centre) sets x
// and y and leaves the lift.
void setPlacement(Model* m, int kind, const double* values)
{
    if (kind == 1 || kind == 4 || kind == 5)
        m->_m_position.setX(float(values[0]));
    if (kind == 2 || kind == 4 || kind == 5)
        m->_m_position.setY(float(values[1]));
    if (kind == 3 || kind == 4)
        m->_m_lift = float(values[2]);
}

Vec3d placementOf(Model* m)
{
    return Vec3d(m->_m_position.x(), m->_m_position.y(), m->_m_lift);
}

// Moves by offsets along the same axes as setPlacement() for the kind; sign is 1 to apply and -1
// to take back.
void shiftPlacement(Model* m, int kind, const double* offsets, double sign)
{
    if (kind == 1 || kind == 4 || kind == 5)
        m->_m_position.setX(float(m->_m_position.x() + sign * offsets[0]));
    if (kind == 2 || kind == 4 || kind == 5)
        m->_m_position.setY(float(m->_m_position.y() + sign * offsets[1]));
    if (kind == 3 || kind == 4)
        m->_m_lift = float(m->_m_lift + sign * offsets[2]);
}

} // namespace

TransformOp::TransformOp()
    : ToolsBase(QStringLiteral("transform"))
{
}

const HandlePicker& TransformOp::picker()
{
    static const HandlePicker arrows({1, 0, 0}, {0, 200.0f / 255.0f, 0}, {0, 0, 1});
    return arrows;
}

bool TransformOp::gatherOperation(OperationRecord& record, QString type, QString value)
{
    const bool several = hasSeveralTargets();
    const QVector3D panel = several ? QVector3D() : panelPlacement();
    // One target starts from its present place, so the axes not asked for keep their values: x
    // typed as 20 for a model at (5, 7, 0) gives 20, 7, 0. Several targets start from zero
    // offsets.
    for (int i = 0; i < 3; ++i)
        record.params[i] = panel[i];
    if (!gatherKind_(record, type.toLower(), value, several))
        return false;
    CommandRecorderPort::instance()->record(QStringLiteral("transform"),
        QStringLiteral("%1,%2,%3").arg(record.params[0]).arg(record.params[1]).arg(record.params[2]), true);
    for (int i = 3; i < 6; ++i)
        record.params[i] = 0;
    Model* current = ViewStatePort::instance()->currentModel;
    collectTargetModels(ModelListPort::instance()->getSelectAll() ? nullptr : current, record.models);
    record.model = record.models.size() == 1 ? record.models.first() : nullptr;
    // A request of unknown type, with kind still 0, is refused here, as is one without a current
    // model.
    return record.type != 0 && current;
}

// False when the request changes nothing; the kind stays 0 for an unknown type.
bool TransformOp::gatherKind_(OperationRecord& record, const QString& type, const QString& value, bool several)
{
    const QVector3D panel = panelPlacement();
    static const QStringList axes{"x", "y", "z"};
    const int axis = axes.indexOf(type);
    if (axis >= 0) {
        const std::optional<double> typed = requestNumber("transform", type, value);
        if (!typed)
            return false;
        const double v = *typed;
        // The typed value is where the shown model should go. For several targets it becomes an
        // offset: shown at x 5 and typed 20, each target moves by 15. Differences under 0.01 count
        // as no change.
        const double d = v - panel[axis];
        if (std::fabs(d) < 0.01)
            return false;
        record.params[axis] = several ? d : v;
        record.type = axis + 1;
    } else if (type == QLatin1String("xyz")) {
        record.type = 4;
        const QStringList parts = value.split(QLatin1Char(','));
        if (parts.size() != 3)
            return false;
        double wanted[3], delta[3];
        bool moves = false;
        for (int i = 0; i < 3; ++i) {
            const std::optional<double> typed = requestNumber("transform", axes.at(i), parts.at(i));
            if (!typed)
                return false;
            wanted[i] = *typed;
            delta[i] = wanted[i] - panel[i];
            // All three parts must be numbers, but one axis moving by 0.01 is enough to make the
            // step.
            moves = moves || std::fabs(delta[i]) >= 0.01;
        }
        if (!moves)
            return false;
        for (int i = 0; i < 3; ++i)
            record.params[i] = several ? delta[i] : wanted[i];
    } else if (type == QLatin1String("center")) {
        record.type = 5;
        centreKind_(record, several);
    }
    return true;
}

// One target is sent to x 0, y 0. For several, the boxes of the scene's models, selected or not,
// are joined and the offset brings the middle of the whole to the origin: a span in x from 10 to
// 50 gives -30.
void TransformOp::centreKind_(OperationRecord& record, bool several)
{
    record.params[0] = 0;
    record.params[1] = 0;
    if (!several)
        return;
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    const std::vector<Model*> scene = ModelSet::getInstance()->models();
    for (Model* m : scene) {
        // The box is kept as the model stands, turned and scaled already.
        const float centreX = m->_m_position.x() + m->_m_boxCentre.x();
        const float centreY = m->_m_position.y() + m->_m_boxCentre.y();
        const float halfW = m->_m_boxSize.x() / 2;
        const float halfD = m->_m_boxSize.y() / 2;
        minX = std::min(minX, centreX - halfW);
        maxX = std::max(maxX, centreX + halfW);
        minY = std::min(minY, centreY - halfD);
        maxY = std::max(maxY, centreY + halfD);
    }
    if (!scene.empty()) {
        record.params[0] = -(double(minX) + maxX) / 2;
        record.params[1] = -(double(minY) + maxY) / 2;
    }
}

void TransformOp::redo(OperationRecord& record)
{
    QVector<Model*> targets;
    OperationRecord::getLiveModels(record, targets);
    const int kind = record.type;
    bool heightChanged = false;
    {
        // Typed panel values and redo keys come outside the view's mouse
        // handlers, while the render pass may be drawing the models.
        GuiRenderLock frame;
        if (record.model) {
            Model* m = targets.isEmpty() ? nullptr : targets.first();
            if (m && !m->_m_deleted) {
                const double before[3] = {m->_m_position.x(), m->_m_position.y(), m->_m_lift};
                // The place before the move is kept in params 3 to 5, where undo() reads it; a
                // redo writes it afresh.
                for (int i = 0; i < 3; ++i)
                    record.params[3 + i] = before[i];
                setPlacement(m, kind, record.params);
                // Kind 4 counts as a height change only when the lift differs, so a purely
                // sideways move skips the update of visible heights.
                heightChanged = kind == 3 || (kind == 4 && record.params[5] != record.params[2]);
            }
        } else {
            // A copy of the offsets, which undo() subtracts from a target that has no saved place.
            for (int i = 0; i < 3; ++i)
                record.params[3 + i] = record.params[i];
            // A float place shifted there and back is not always where it
            // was: each target's place is kept for its undo.
            record.text = savePerModel(targets, placementOf);
            for (Model* m : qAsConst(targets)) {
                if (!m->_m_deleted)
                    shiftPlacement(m, kind, record.params, 1.0);
            }
        }
    }
    if (heightChanged)
        ViewStatePort::instance()->updateVisibleHeights();
    ModelPanelPort* panels = ModelPanelPort::instance();
    if (!ViewStatePort::instance()->isSupportMode && !panels->transformUiVisible)
        panels->setToolVisible(QStringLiteral("transform"));
    refreshViewAfterTransform();
}

void TransformOp::undo(OperationRecord& record)
{
    QVector<Model*> targets;
    OperationRecord::getLiveModels(record, targets);
    const int kind = record.type;
    {
        // An undo comes from a key or a button, outside the view's mouse
        // handlers, while the render pass may be drawing the models.
        GuiRenderLock frame;
        // A saved place comes first, looked up by the model's serial; failing that, one target
        // returns to the place in params 3 to 5 and several are shifted back by the offset.
        const QHash<quint64, Vec3d> saved = record.model ? QHash<quint64, Vec3d>() : parseSavedPerModel(record.text);
        for (Model* m : qAsConst(targets)) {
            if (m->_m_deleted)
                continue;
            const auto place = saved.constFind(m->_m_serial);
            if (place != saved.constEnd()) {
                const double before[3] = {place->x, place->y, place->z};
                setPlacement(m, kind, before);
            } else if (record.model) {
                setPlacement(m, kind, record.params + 3);
            } else {
                shiftPlacement(m, kind, record.params + 3, -1.0);
            }
        }
    }
    refreshViewAfterTransform();
}

bool TransformOp::mergeWithPrevious(OperationRecord& newRecord, OperationRecord& previous)
{
    // A move of other models is a step of its own, however soon it follows:
    // the merged record would move them back by amounts they never received.
    if (newRecord.type != previous.type || newRecord.model != previous.model ||
        newRecord.modelSerial != previous.modelSerial || newRecord.modelSerials != previous.modelSerials ||
        newRecord.time - previous.time >= mergeWindowMs)
        return false;
    for (int i = 0; i < 3; ++i) {
        if (newRecord.model) {
            // Absolute: the latest target wins, and params 3 to 5 keep the place before the first
            // move. Moves from 0 to 5 and then to 9 become one step that undo takes back to 0.
            previous.params[i] = newRecord.params[i];
        } else {
            // Offsets add up: 5 and then 4 become 9. The saved places in text stay those from
            // before the first move.
            previous.params[i] += newRecord.params[i];
            previous.params[3 + i] = previous.params[i];
        }
    }
    // The window slides with each merge, so a long drag stays one step while its moves follow
    // closely.
    previous.time = newRecord.time;
    return true;
}

bool TransformOp::grabHandle()
{
    // The arrow found in the last drawn frame is kept for the whole drag, even when the pointer
    // leaves it; -1 means none.
    grabbedHandle = hoverHandle;
    return hoverHandle != -1;
}

// The arrows are drawn, and picked, with the view's marker renderer at the
// current model. A frame that draws no arrows hovers none: a press must not
// grab the arrow the pointer rested on before the Move panel closed.
void TransformOp::drawPreview()
{
    hoverHandle = -1;
    if (!ModelPanelPort::instance()->transformUiVisible)
        return;
    CodeGenerateModel* meshes = CodeGenerateModel::getInstance();
    HandlePicker::takeMesh(arrowMesh, meshes->_m_arrowVertices, &CodeGenerateModel::genTransformModel);
    ViewStatePort* view = ViewStatePort::instance();
    if (!view->currentModel || !ModelSet::getInstance()->contains(view->currentModel) || view->isSupportMode ||
        view->modelViewCurrIndex == 2)
        return;
    // The first turn keeps the X axis in place, the second takes X to Y and the third X to Z, in
    // the order of the handle numbers 0, 1 and 2 that drag_() reads.
    QMatrix4x4 turns[3];
    turns[0].rotate(90, 1, 0, 0);
    turns[1].rotate(90, 0, 0, 1);
    turns[2].rotate(-90, 0, 1, 0);
    hoverHandle = picker().drawAndPick(arrowMesh, turns, {0, 1, 2}, nullptr);
}

double TransformOp::dragLimit()
{
    // Never below 800: a machine 120 wide gives 800, one 200 wide gives 1000.
    return std::max(5.0 * CurrentMachinePara::getInstance()->machineWidth, 800.0);
}

void TransformOp::handleMouseEvent(QMouseEvent* event)
{
    ViewStatePort* view = ViewStatePort::instance();
    view->updateViewMatrix(false);
    const QPoint delta = event->pos() - view->lastMousePos;
    // Folds the tilt into 0 to 180: an xRot of -150 gives 30, -90 gives 90 and 0 gives 180.
    const int tilt = std::abs(std::abs(int(view->xRot) % 360) - 180);
    float factor = 1.0f;
    if (GlobalParaPort::instance()->getSupportHiddenAngle() > tilt && view->isSupportMode)
        factor = 0.2f;
    else if (event->modifiers() & Qt::ControlModifier)
        factor = 0.15f;

    const Qt::MouseButtons buttons = event->buttons();
    if (buttons & Qt::LeftButton) {
        if (view->bModelEditModel && view->isHoverModel) {
            ToolsProxy::getInstance()->doOperation(QStringLiteral("MeshEdit"), QString(), QString(), true);
            view->updateViewMatrix(false);
            return;
        }
        bool wantsDrag;
        if (!view->bModelEditModel && view->isHoverModel && view->dragOnModel)
            wantsDrag = true;
        else
            wantsDrag = grabbedHandle != -1 || SignalHubPort::instance()->modelPressFlag;
        if (wantsDrag && canDrag_())
            drag_();
        else
            pan_(delta, factor);
    } else if (buttons & Qt::MiddleButton) {
        pan_(delta, factor);
    }
    view->updateViewMatrix(false);
}

bool TransformOp::canDrag_() const
{
    ViewStatePort* view = ViewStatePort::instance();
    return view->currentModel && view->uiMode == QLatin1String("model") && !view->isSupportMode &&
           view->modelViewCurrIndex != 2 && (ThemePort::instance()->disableSpecifyTools & 2) == 0;
}

void TransformOp::pan_(const QPoint& delta, float factor)
{
    ViewStatePort* view = ViewStatePort::instance();
    // Twelve pixels pan by one unit at factor 1, and by 0.15 at the Ctrl factor. The y part is
    // subtracted since screen y grows downwards.
    view->panX += delta.x() * factor / 12;
    view->panY -= delta.y() * factor / 12;
}

TransformOp::Plane TransformOp::dragPlane_()
{
    ViewStatePort* view = ViewStatePort::instance();
    // The angles are compared exactly, so a view turned even slightly off the straight side views
    // drags in the horizontal plane.
    if (view->xRot == -90.0f && view->yRot == 0.0f) {
        if (view->zRot == 0.0f || view->zRot == -180.0f)
            return Plane::Front;
        if (view->zRot == -90.0f || view->zRot == 90.0f)
            return Plane::Side;
    }
    return Plane::Top;
}

namespace {

// The point of the ray a-b where one coordinate has the given value.
QVector3D atCoordinate(const QVector3D& a, const QVector3D& b, int axis, float value)
{
    // a and b must differ along the axis, or this divides by zero; the callers check first. From
    // 10 down to -10, the value 0 gives t 0.5, the midpoint.
    const float t = (value - a[axis]) / (b[axis] - a[axis]);
    return a + (b - a) * t;
}

} // namespace

bool TransformOp::planePoint_(const QPointF& devicePos, Plane plane, const QVector3D& origin, QVector3D* out)
{
    ViewStatePort* view = ViewStatePort::instance();
    const double w = view->viewportWidth, h = view->viewportHeight;
    const double nx = 2.0 * devicePos.x() / w - 1.0;
    // Window rows count downwards, so y is flipped: with h 600, row 599 gives -1 and row 0 about
    // 0.997.
    const double ny = 2.0 * (h - devicePos.y() - 1.0) / h - 1.0;
    QVector3D a, b;
    screenToRay(nx, ny, &a, &b);
    switch (plane) {
    case Plane::Top: {
        if (a.z() == b.z())
            return false;
        // x and y come from the level plane at the model's height. That plane cannot give a change
        // of height, so z is read where the ray crosses the plane x = origin.x; drag_() uses it
        // for the lift arrow.
        const QVector3D onPlane = atCoordinate(a, b, 2, origin.z());
        const float z = a.x() == b.x() ? origin.z() : atCoordinate(a, b, 0, origin.x()).z();
        *out = QVector3D(onPlane.x(), onPlane.y(), z);
        return true;
    }
    case Plane::Front: {
        if (a.y() == b.y())
            return false;
        const QVector3D onPlane = atCoordinate(a, b, 1, origin.y());
        *out = QVector3D(onPlane.x(), origin.y(), onPlane.z());
        return true;
    }
    case Plane::Side: {
        if (a.x() == b.x())
            return false;
        const QVector3D onPlane = atCoordinate(a, b, 0, origin.x());
        *out = QVector3D(origin.x(), onPlane.y(), onPlane.z());
        return true;
    }
    }
    return false;
}

void TransformOp::drag_()
{
    ViewStatePort* view = ViewStatePort::instance();
    Model* current = view->currentModel;
    const float dpr = view->devicePixelRatio;
    const Plane plane = dragPlane_();
    const QVector3D origin(current->_m_position.x(), current->_m_position.y(), current->_m_position.z() + current->_m_lift);
    const QPointF pressDevice(qRound(view->pressPos.x() * dpr), qRound(view->pressPos.y() * dpr));
    const QPointF mouseDevice(view->mousePos.x() * dpr, view->mousePos.y() * dpr);
    QVector3D pressPoint, mousePoint;
    if (!planePoint_(pressDevice, plane, origin, &pressPoint) || !planePoint_(mouseDevice, plane, origin, &mousePoint))
        return;
    // The model moves by the difference between the two plane points and so does not jump to the
    // pointer: start 10, pressed at 12 and now at 17 gives 15.
    const QVector3D start = view->pressTargetPos;
    const double newX = start.x() + (mousePoint.x() - pressPoint.x());
    const double newY = start.y() + (mousePoint.y() - pressPoint.y());
    const double newLift = start.z() + (mousePoint.z() - pressPoint.z());
    const double limit = dragLimit();
    // Each mouse move is a recorded request of its own; mergeWithPrevious() joins those that come
    // close together.
    ToolsProxy* proxy = ToolsProxy::getInstance();
    const QString name = QStringLiteral("transform");
    // A grabbed arrow moves along its axis only; past the limit it does nothing.
    switch (grabbedHandle) {
    case 0:
        if (std::fabs(newX) < limit)
            proxy->doOperation(name, QStringLiteral("x"), number(newX), true);
        return;
    case 1:
        if (std::fabs(newY) < limit)
            proxy->doOperation(name, QStringLiteral("y"), number(newY), true);
        return;
    case 2:
        if (std::fabs(newLift) < limit)
            proxy->doOperation(name, QStringLiteral("z"), number(newLift), true);
        return;
    default:
        break;
    }
    // A free drag passes the present lift along, so just x and y are meant to change.
    if (std::fabs(newX) < limit && std::fabs(newY) < limit) {
        proxy->doOperation(name, QStringLiteral("xyz"),
            QStringLiteral("%1,%2,%3").arg(newX).arg(newY).arg(double(current->_m_lift)), true);
    }
}
