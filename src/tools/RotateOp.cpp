/*
 * Turns typed angles, resets and ring drags into rotation records and applies or reverts them on
 * the live targets. gatherOperation reduces a request to a kind and its angles; redo and undo both
 * go through turn_, which edits each model's step list, swings it about a common centre if asked,
 * and seats it again. A drag takes the same road: drawPreview sets the hovered ring, grabHandle
 * keeps it, and handleMouseEvent sends relative requests through ToolsProxy. mergeWithPrevious can
 * fold such small turns into one record. The box helpers supply the centre for rings and drags.
 */
#include "tools/RotateOp.h"

#include "settings/CommandRecorderPort.h"
#include "core/CodeGenerateModel.h"
#include "core/DistanceQueries.h"
#include "core/GuiRenderLock.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ScreenPicking.h"
#include "tools/OperationHelpers.h"
#include "tools/ToolsProxy.h"
#include "core/ModelPanelPort.h"
#include "settings/ModelListPort.h"
#include "slicer/SignalHubPort.h"
#include "core/ViewStatePort.h"

#include <QMouseEvent>
#include <QQuaternion>
#include <QStringList>

#include <cfloat>
#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;

// Requests: the kind, the step-list axis type and whether the angle is added.
struct RotateRequest
{
    // Compared with the lower-cased request, so the names in the table must stay in lower case.
    const char* type;
    int kind;
    // Equals kind - 6, the relation by which turn_ gets the axis back, and also indexes
    // recordNames.
    int axis;
    bool adds;
};

const RotateRequest rotateRequests[] = {
    {"xrotate", 6, 0, false}, {"yrotate", 7, 1, false}, {"zrotate", 8, 2, false},
    {"xrotateadd", 6, 0, true}, {"yrotateadd", 7, 1, true}, {"zrotateadd", 8, 2, true},
};

const char* const recordNames[] = {"xRotate", "yRotate", "zRotate"};

// The bottom four from the minimum corner by way of +Y, then the top four.
QVector<QVector3D> boxCorners(const QVector3D& lo, const QVector3D& hi)
{
    return {{lo.x(), lo.y(), lo.z()}, {lo.x(), hi.y(), lo.z()}, {hi.x(), hi.y(), lo.z()}, {hi.x(), lo.y(), lo.z()},
            {lo.x(), lo.y(), hi.z()}, {lo.x(), hi.y(), hi.z()}, {hi.x(), hi.y(), hi.z()}, {hi.x(), lo.y(), hi.z()}};
}

// The Euler angles about X, Y, Z of the model's present rotation.
Vec3d eulerAngles(Model* model)
{
    float pitch, yaw, roll;
    // Qt returns degrees, with pitch about X, yaw about Y and roll about Z. Type 6 steps take
    // their three angles in this same order.
    QQuaternion::fromRotationMatrix(model->_m_rotationMatrix.toGenericMatrix<3, 3>()).getEulerAngles(&pitch, &yaw, &roll);
    return Vec3d(pitch, yaw, roll);
}

bool isAxisKind(int kind)
{
    return kind >= 6 && kind <= 8;
}

} // namespace

RotateOp::RotateOp()
    : ToolsBase(QStringLiteral("rotate"))
{
}

const HandlePicker& RotateOp::picker()
{
    static const HandlePicker rings({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    return rings;
}

// Only the last step counts. After an X turn of 30 followed by a Y turn of 10, X reads 0 and Y
// reads 10, so another X turn starts from 0 while another Y turn goes on from 10.
double RotateOp::currentRotation_(Model* model, int axis)
{
    if (!model || model->_m_rotationSteps.empty())
        return 0.0;
    const RotationStep& last = model->_m_rotationSteps.back();
    return last.type == axis ? last.a : 0.0;
}

double RotateOp::currentRotationX(Model* model) { return currentRotation_(model, 0); }
double RotateOp::currentRotationY(Model* model) { return currentRotation_(model, 1); }
double RotateOp::currentRotationZ(Model* model) { return currentRotation_(model, 2); }

bool RotateOp::gatherOperation(OperationRecord& record, QString type, QString value)
{
    const QStringList parts = value.split(QLatin1Char(','));
    Model* current = ViewStatePort::instance()->currentModel;
    // Required even when everything is selected, because axis requests read the present angle from
    // this model.
    if (!current)
        return false;
    const QString request = type.toLower();
    if (request == QLatin1String("rotatereset")) {
        record.type = 9;
    } else if (request == QLatin1String("xyzrotate")) {
        // Three angles or nothing: a partial triple would leave angles undefined.
        if (parts.size() != 3)
            return false;
        for (int i = 0; i < 3; ++i) {
            const std::optional<double> angle = requestNumber("rotate", QStringLiteral("xyz").mid(i, 1), parts.at(i));
            if (!angle)
                return false;
            record.params[i] = *angle;
        }
        record.type = 10;
    } else {
        const RotateRequest* found = nullptr;
        // The names are distinct, so at most one row matches, and the rows after it leave the
        // match in place.
        for (const RotateRequest& r : rotateRequests)
            found = request == QLatin1String(r.type) ? &r : found;
        if (!found || parts.size() != 1)
            return false;
        const double now = currentRotation_(current, found->axis);
        const std::optional<double> typed = requestNumber("rotate", request, parts.first());
        if (!typed)
            return false;
        double angle = *typed;
        // An absolute angle within 0.01 of the present one makes no record. Relative requests skip
        // that test, so the small steps of a slow drag still count.
        if (found->adds)
            angle += now;
        else if (std::fabs(now - angle) < 0.01)
            return false;
        record.type = found->kind;
        CommandRecorderPort::instance()->record(QLatin1String(recordNames[found->axis]), QStringLiteral("%1").arg(angle), true);
        // Stored as a difference: with the current model at 30, "zrotate" 45 stores 15 and
        // "zrotateadd" 45 stores 45, while the recorder gets 45 and 75. Each target turns by the
        // difference, so another one whose last step is Z 10 goes to 25 in the first case, not to
        // 45.
        record.params[0] = angle - now;
    }
    collectTargetModels(ModelListPort::instance()->getSelectAll() ? nullptr : current, record.models);
    record.model = nullptr;
    // A triple never turns about the common centre. A reset without a comma may carry the flag,
    // but turn_ swings models for axis kinds only.
    record.extraValue.flag = ModelPanelPort::instance()->bRotateByCombinationCenter && parts.size() == 1;
    return record.type != 0;
}

void RotateOp::redo(OperationRecord& record)
{
    // A turn about Z keeps every height, so it goes ahead without the support question. For the
    // other kinds a true answer ends redo before any model is touched.
    if (record.type != 8 && ToolsBase::confirmSupportRemoval(this, record, true))
        return;
    turn_(record, true);
    refreshViewAfterTransform();
}

void RotateOp::undo(OperationRecord& record)
{
    if (ToolsBase::confirmSupportRemoval(this, record, false))
        return;
    turn_(record, false);
    refreshViewAfterTransform();
}

void RotateOp::turn_(OperationRecord& record, bool redoing)
{
    // Typed angles, the reset button and the undo keys come outside the
    // view's mouse handlers, while the render pass may be drawing the models.
    GuiRenderLock frame;
    QVector<Model*> targets;
    OperationRecord::getLiveModels(record, targets);
    const bool orbit = record.extraValue.flag && targets.size() >= 2;
    // Taken once, before any model moves. Measured inside the loop it would shift with each turned
    // model, and the targets would swing about different points.
    const QVector3D centre = orbit ? modelsBoxCentre(targets) : QVector3D();
    const int kind = record.type;
    // The targets of an Euler step may start from different angles: each
    // gets its own back.
    if (kind == 10 && redoing)
        record.text = savePerModel(targets, eulerAngles);
    // Read back by _m_serial when an Euler step is undone. The text has to be written before the
    // loop, while the models still have their old angles.
    const QHash<quint64, Vec3d> savedAngles = kind == 10 ? parseSavedPerModel(record.text) : QHash<quint64, Vec3d>();
    for (Model* m : qAsConst(targets)) {
        if (m->_m_deleted)
            continue;
        if (isAxisKind(kind)) {
            const int axis = kind - 6;
            // Undo takes its amount from params[3], so this must be the whole angle that was
            // added. mergeWithPrevious keeps both entries equal for the same reason.
            if (redoing)
                record.params[3] = record.params[0];
            const double step = redoing ? record.params[0] : -record.params[3];
            // A turn baked into the mesh since (a check, support mode) is no
            // step of the model any more: its inverse is baked too, so the
            // panel shows the pose the model is back in.
            const bool baked = !redoing && (m->_m_rotationSteps.empty() || m->_m_rotationSteps.back().type != axis);
            // The step list gets a resulting angle, not a difference: at 30 a redo of 15 passes
            // 45, and its undo passes 45 - 15 = 30. If the last step is of another type the
            // present angle counts as 0, and the same undo passes -15.
            m->addRotationStep(axis, float(currentRotation_(m, axis) + step));
            if (baked)
                m->applyTransform(false, nullptr, nullptr);
        } else if (kind == 10 && redoing) {
            const Vec3d before = eulerAngles(m);
            record.params[3] = before.x;
            record.params[4] = before.y;
            record.params[5] = before.z;
            float pitch, yaw, roll;
            // The trip through a quaternion gives the angles the form in which eulerAngles reads
            // them; 370 about X alone comes out as about 10.
            QQuaternion::fromEulerAngles(float(record.params[0]), float(record.params[1]), float(record.params[2]))
                .getEulerAngles(&pitch, &yaw, &roll);
            // Step type 6 carries three angles. It is unrelated to record kind 6, the X turn,
            // whose steps have type 0.
            m->addRotationStep(6, pitch, yaw, roll);
        } else if (kind == 10) {
            // The fallback holds the angles of the last target that redo turned, since each pass
            // of the loop overwrites params 3 to 5.
            const Vec3d before = savedAngles.value(m->_m_serial, Vec3d(record.params[3], record.params[4], record.params[5]));
            m->addRotationStep(6, float(before.x), float(before.y), float(before.z));
        } else {
            // Any kind other than 6, 7, 8 and 10 ends up here and is recorded as a reset.
            record.type = 9;
            if (redoing)
                m->commitRotationSteps();
            else
                m->restoreRotationSteps();
        }
        dropZeroStep_(m);
        if (orbit && isAxisKind(kind))
            orbit_(m, kind, centre, redoing ? record.params[0] : -record.params[3]);
        // Comes last so that it works on the final rotation and on the height that orbit_ may have
        // changed.
        seatModelOnPlate(m);
    }
}

// Turning by 30 and back by 30 leaves a step of 0. Without its removal that step would hide the
// one before it from currentRotation_, which looks at the end of the list only. Type 6 steps stay,
// because a first angle of 0 says nothing about the other two.
void RotateOp::dropZeroStep_(Model* model)
{
    std::vector<RotationStep>& steps = model->_m_rotationSteps;
    if (!steps.empty() && steps.back().type != 6 && steps.back().a == 0.0f) {
        steps.pop_back();
        model->rebuildRotationMatrix();
    }
}

// Moves the model's origin about the centre in the plane of the turn.
void RotateOp::orbit_(Model* model, int kind, const QVector3D& centre, double degrees)
{
    const double theta = degrees * 2 * pi / 360;
    // The height is split between _m_position and _m_lift. Their sum is measured against the
    // centre, but only the lift takes the change.
    const double origin[3] = {model->_m_position.x(), model->_m_position.y(),
                              double(model->_m_position.z()) + model->_m_lift};
    // The two coordinates that turn: kind 6 Y and Z, 7 Z and X, 8 X and Y.
    static const int planeAxes[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    // The pairs are in cyclic order, so a positive angle turns the first coordinate towards the
    // second. Swapping a pair would reverse that axis.
    const int first = planeAxes[kind - 6][0], second = planeAxes[kind - 6][1];
    const double u = origin[first] - centre[first];
    const double v = origin[second] - centre[second];
    const double r = std::sqrt(u * u + v * v);
    const double alpha = std::atan2(v, u) + theta;
    // An origin 10 from the centre along the first axis, turned by 90 degrees, has u = 10, v = 0
    // and r = 10, and shifts by -10 and +10. At the centre r is 0 and nothing moves.
    const double shift[2] = {r * std::cos(alpha) - u, r * std::sin(alpha) - v};
    const int axes[2] = {first, second};
    for (int k = 0; k < 2; ++k) {
        if (axes[k] == 0)
            model->_m_position.setX(float(model->_m_position.x() + shift[k]));
        else if (axes[k] == 1)
            model->_m_position.setY(float(model->_m_position.y() + shift[k]));
        else
            model->_m_lift = float(model->_m_lift + shift[k]);
    }
}

// Only single-axis turns merge: their amounts add up. The angles of a reset
// or an Euler record would be overwritten by the sum.
bool RotateOp::mergeWithPrevious(OperationRecord& newRecord, OperationRecord& previous)
{
    if (!isAxisKind(newRecord.type) || newRecord.type != previous.type || newRecord.model != previous.model ||
        !sameTargets(newRecord, previous) || newRecord.extraValue.flag != previous.extraValue.flag ||
        newRecord.time - previous.time >= mergeWindowMs)
        return false;
    // Turns of 2, 3 and 5 degrees become one record of 10, and undo takes all 10 back at once.
    previous.params[0] += newRecord.params[0];
    previous.params[3] = previous.params[0];
    // The window runs from the latest merged turn, so a long drag keeps merging while each gap
    // stays below mergeWindowMs.
    previous.time = newRecord.time;
    return true;
}

bool RotateOp::grabHandle()
{
    if (hoverHandle == -1)
        return false;
    // Kept apart from hoverHandle, which every frame sets anew, so the drag stays with its ring
    // when the pointer leaves it.
    grabbedHandle = hoverHandle;
    return true;
}

// The rings are drawn, and picked, with the view's renderers; until they
// are available no pick pass runs and no ring is hovered. A frame that draws
// no rings hovers none either.
void RotateOp::drawPreview()
{
    hoverHandle = -1;
    ViewStatePort* view = ViewStatePort::instance();
    if (!isLiveModel(view->currentModel) || view->isSupportMode)
        return;
    CodeGenerateModel* meshes = CodeGenerateModel::getInstance();
    HandlePicker::takeMesh(ringMesh, meshes->_m_ringVertices, &CodeGenerateModel::genRotateModel);
    // The ring mesh lies in the XY plane: each ring is turned onto its axis.
    QMatrix4x4 turns[3];
    // These take the ring's normal from +Z to -X, -Y and +Z in turn, so turns[i] belongs to axis
    // i.
    turns[0].rotate(-90, 0, 1, 0);
    turns[1].rotate(90, 1, 0, 0);
    turns[2].rotate(90, 0, 0, 1);
    QVector4D centre;
    const bool atGroupCentre = ModelPanelPort::instance()->bRotateByCombinationCenter;
    if (atGroupCentre) {
        const QVector<QVector3D> corners = getGroupBoxCorners(1, {});
        // The list is empty when no visible model is selected, and index 8 may be read only after
        // this test.
        if (corners.size() == 9)
            centre = QVector4D(corners.at(8), 1.0f);
    }
    hoverHandle = picker().drawAndPick(ringMesh, turns, {1, 2, 0}, atGroupCentre ? &centre : nullptr);
}

void RotateOp::handleMouseEvent(QMouseEvent* event)
{
    ViewStatePort* view = ViewStatePort::instance();
    if (!(event->buttons() & Qt::LeftButton) || !view->currentModel || grabbedHandle < 0 || grabbedHandle > 2)
        return;
    const QPoint delta = event->pos() - view->lastMousePos;
    const double scale = (event->modifiers() & Qt::ControlModifier) ? 0.15 : 1.0;
    // One degree per pixel of travel on both axes together: 3 across and 4 down give 7 degrees, or
    // 1.05 with Ctrl held. The sign comes from dragDirection alone.
    const double amount = (std::abs(delta.x()) + std::abs(delta.y())) * scale;
    const double sign = dragDirection(view->lastMousePos, event->pos()) ? 1.0 : -1.0;
    static const char* const types[] = {"xrotateadd", "yrotateadd", "zrotateadd"};
    ToolsProxy::getInstance()->doOperation(QStringLiteral("rotate"), QLatin1String(types[grabbedHandle]),
                                           QStringLiteral("%1").arg(sign * amount), true);
}

QVector3D RotateOp::dragCentre_() const
{
    ViewStatePort* view = ViewStatePort::instance();
    if (ModelPanelPort::instance()->bRotateByCombinationCenter) {
        const QVector<QVector3D> corners = getGroupBoxCorners(1, {});
        return corners.size() == 9 ? corners.at(8) : QVector3D();
    }
    // Callers must have checked that there is a current model, as handleMouseEvent does.
    Model* m = view->currentModel;
    return QVector3D(m->_m_position.x(), m->_m_position.y(), m->_m_position.z() + m->_m_lift);
}

bool RotateOp::dragDirection(const QPoint& last, const QPoint& current) const
{
    ViewStatePort* view = ViewStatePort::instance();
    if (SignalHubPort::instance()->fourViewsFlag)
        view->updateViewMatrix(false);
    const QVector3D centre = dragCentre_();
    QVector3D normal;
    // The ring's axis is the normal of its plane; without a grabbed ring Z stands in.
    normal[grabbedHandle < 0 || grabbedHandle > 2 ? 2 : grabbedHandle] = 1.0f;
    QVector3D hits[2];
    const QPoint positions[2] = {last, current};
    bool bothMeet = true;
    QVector3D nearest[2];
    for (int i = 0; i < 2; ++i) {
        const QPointF p = view->adjustForToolPanel(positions[i]);
        const double d = view->devicePixelRatio;
        const double w = view->viewportWidth, h = view->viewportHeight;
        QVector3D a, b;
        // Maps device pixels to the range -1 to 1 with y pointing up. In a view 800 wide and 600
        // high at ratio 1, x 400 gives 0 and y 0 gives about 0.997.
        screenToRay(2 * p.x() * d / w - 1, 2 * (h - p.y() * d - 1) / h - 1, &a, &b);
        const QVector3D u = (b - a).normalized();
        bothMeet = printerHelper::linePlaneIntersection(a, a + u, centre, normal, hits[i], 0.01f) && bothMeet;
        // Used for both positions as soon as one ray misses the ring's plane, as when the ring is
        // seen edge-on. The point nearest the centre is moved 10 back towards a; level with the
        // centre, the two points would give a cross product almost at right angles to the axis,
        // and no clear sign.
        nearest[i] = a + u * (QVector3D::dotProduct(centre - a, u) - 10.0f);
    }
    const QVector3D p1 = bothMeet ? hits[0] : nearest[0];
    const QVector3D p2 = bothMeet ? hits[1] : nearest[1];
    // With axis Z and the centre at the origin, a move from (1, 0, 0) to (1, 1, 0) gives +1, hence
    // true. No movement gives 0, hence false.
    return QVector3D::dotProduct(normal, QVector3D::crossProduct(p1 - centre, p2 - p1)) > 0;
}

QVector<QVector3D> RotateOp::getModelBoxCorners(Model* model)
{
    if (!model)
        return {};
    ViewStatePort* view = ViewStatePort::instance();
    QVector3D c(model->_m_position.x(), model->_m_position.y(), model->_m_position.z() + model->_m_lift);
    c += model->_m_boxCentre;
    // The view holds the offset of a model in mid-drag apart from _m_position, so the box has to
    // add it.
    if (model == view->draggedModel)
        c += view->dragOffset;
    const QVector3D h = model->_m_boxSize / 2;
    return boxCorners(c - h, c + h);
}

QVector<QVector3D> RotateOp::getGroupBoxCorners(int selector, const QVector<Model*>& models)
{
    QVector<Model*> group;
    if (selector == 3) {
        // Taken as it stands, deleted and hidden models included; a null entry adds no corners.
        group = models;
    } else {
        for (Model* m : ModelSet::getInstance()->models()) {
            if (m->_m_deleted || !m->_m_visible)
                continue;
            if (selector == 0 || (selector == 1 && m->_m_selected) || (selector == 2 && !m->_m_selected))
                group.append(m);
        }
    }
    if (group.isEmpty())
        return {};
    QVector3D lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (Model* m : qAsConst(group)) {
        for (const QVector3D& corner : getModelBoxCorners(m)) {
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], corner[k]);
                hi[k] = std::max(hi[k], corner[k]);
            }
        }
    }
    QVector<QVector3D> corners = boxCorners(lo, hi);
    // Must stay last: drawPreview and dragCentre_ read the centre at index 8 and test for a size
    // of 9.
    corners.append((lo + hi) / 2);
    return corners;
}
