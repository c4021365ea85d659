// A bridge in the "edit" state: a further tip from the joint of an existing
// support to another point of the model, previewed under the cursor and
// kept by a press, as often as the user likes until a double click.
#include "support/SupportGroup.h"

#include <QMutexLocker>

#include <cmath>

#include "core/Model.h"
#include "core/ScreenPicking.h"
#include "core/SupportSetPort.h"
#include "core/SupportUndoRecord.h"
#include "core/ViewStatePort.h"
#include "support/SupportEditPicking.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"

using SupportEditPicking::centreOf;
using SupportEditPicking::within;

namespace {

constexpr int bridgeJointColour = 0x00C800;
// How close a pressed part's end may come to the bridge joint's centre
// before the press counts as a press on the joint itself.
constexpr float onJointReach = 0.002f;

// A pillar may be stored in either direction, so the joint test compares heights instead of
// relying on start.
const QVector3D& upperEnd(const SupportPart* part)
{
    return part->start.z() > part->end.z() ? part->start : part->end;
}

} // namespace

// Finds the joint under the cursor, directly or through the tip that ends on it, and makes it the
// fixed end that previewBridge and commitBridge work from. The lock covers only the search through
// parts and ends before the selection and editor state change.
void SupportGroup::beginBridge()
{
    SupportSetPort* editor = SupportSetPort::instance();
    const ViewStatePort* view = ViewStatePort::instance();
    SupportPart* joint = nullptr;
    {
        QMutexLocker lock(&mutex);
        const int index = view->hoveredSupportIndex;
        SupportPart* part = index >= 0 && index < parts.size() ? parts[index] : nullptr;
        if (part && part->type == TopTip) {
            for (SupportPart* candidate : qAsConst(parts))
                if (candidate->type == Joint && within(centreOf(candidate), part->end, tolerance)) {
                    joint = candidate;
                    break;
                }
            // A tip that ends on no joint starts nothing and changes nothing.
            if (!joint)
                return;
        } else if (part && part->type == Joint) {
            // A hovered joint qualifies only if a tip ends on it or a pillar reaches it with its
            // upper end.
            const QVector3D centre = centreOf(part);
            for (const SupportPart* other : qAsConst(parts)) {
                if ((other->type == TopTip && within(other->end, centre, tolerance))
                    || (other->type == Pillar && within(upperEnd(other), centre, tolerance))) {
                    joint = part;
                    break;
                }
            }
        }
    }
    // With no usable joint under the cursor the earlier anchor stays in force. Only the click
    // count and the last contact point start afresh.
    if (!joint) {
        lastBridgePoint = editor->bridgeAnchor;
        bridgeClicks = 0;
        return;
    }
    // The joint is spared here because it gets the bridge colour just below.
    for (SupportPart* part : qAsConst(selection))
        if (part != joint)
            part->clearHighlight();
    selection.clear();
    bridgeJoint = joint;
    bridgeJoint->setHighlighted(bridgeJointColour);
    editor->bridgeMode = true;
    editor->bridgeAnchor = centreOf(joint);
    editor->currentModelId = modelId;
    lastBridgePoint = editor->bridgeAnchor;
}

// Works out the contact point p, then replaces the pending parts with new ones between p and the
// anchor. Every early return comes before the removal, so the previous preview stays when no new
// one can be built.
void SupportGroup::previewBridge()
{
    Model* owner = model();
    if (!owner || !bridgeJoint)
        return;
    SupportSetPort* editor = SupportSetPort::instance();
    const ViewStatePort* view = ViewStatePort::instance();
    // Pick point and mouse ray are shifted into the model's own coordinates, where the anchor and
    // the parts lie. With position z 0 and lift 5, a pick at z 12 becomes 7.
    const QVector3D offset(owner->_m_position.x(), owner->_m_position.y(), owner->_m_position.z() + owner->_m_lift);
    QVector3D p;
    const bool overOwnModel = view->isHoverModel && view->hoveredModel == owner && !modelDeleted && !owner->_m_deleted;
    QVector3D projection, normal;
    if (overOwnModel) {
        p = view->pickPoint - offset;
        // If snapping fails, the unsnapped pick point serves as the contact.
        if (snapToHoveredTriangle(p, projection, normal))
            p = projection;
        lastBridgePoint = p;
    } else {
        // Off the model the bridge keeps its length: the point of the mouse
        // ray nearest to where it last touched the model.
        const double w = view->viewportWidth, h = view->viewportHeight;
        if (!(w > 0.0) || !(h > 0.0))
            return;
        const double r = view->devicePixelRatio;
        QVector3D nearPoint, farPoint;
        // Mouse coordinates are scaled to device pixels and mapped to -1..1, with y flipped
        // because the mouse counts from the top. At width 800 and ratio 2, mouse x 200 gives 2 *
        // 400 / 800 - 1 = 0.
        screenToRay(2.0 * r * view->mousePos.x() / w - 1.0, 2.0 * (h - r * view->mousePos.y() - 1.0) / h - 1.0,
                    &nearPoint, &farPoint);
        nearPoint -= offset;
        farPoint -= offset;
        const QVector3D along = (farPoint - nearPoint).normalized();
        p = nearPoint + along * QVector3D::dotProduct(lastBridgePoint - nearPoint, along);
    }
    const QVector3D anchor = editor->bridgeAnchor;
    // Unit direction from the contact point to the joint. It is null when the two coincide, and
    // then no tip can be laid between them.
    const QVector3D u = (anchor - p).normalized();
    if (u.isNull())
        return;
    const SupportPara* para = SupportPara::getInstance();
    const float depth = editor->rememberedTipTouchDepth;
    const bool withBall = para->supportTouchTipShape != QLatin1String("None");
    // The ball reaches depth beyond p, away from the joint, and the rest of its diameter towards
    // it. With diameter 0.8 and depth 0.2 the ends lie 0.2 behind and 0.6 in front, so the tip
    // starts at the ball's centre, 0.2 in front of p. Without a ball the tip itself starts 0.2
    // behind p.
    const QVector3D ballInner = p - u * depth;
    const QVector3D ballOuter = p + u * (float(para->supportTouchTipDiameter) - depth);
    const QVector3D tipStart = withBall ? (ballInner + ballOuter) / 2.0f : p - u * depth;

    // The pointers are cleared along with the removal, so commitBridge cannot keep a removed part;
    // without a ball, pendingBridgeA simply stays null.
    for (SupportPart** pending : {&pendingBridgeA, &pendingBridgeB}) {
        if (*pending)
            removePart(*pending, true);
        *pending = nullptr;
    }
    if (withBall)
        pendingBridgeA = addPart(TopBall, ballInner, ballOuter);
    pendingBridgeB = addPart(TopTip, tipStart, anchor);
    editor->highlightParts.clear();
    for (SupportPart* part : {pendingBridgeA, pendingBridgeB})
        if (part)
            editor->highlightParts.push_back(part);
}

// Turns the previewed parts into lasting ones by recording them for undo and letting go of the
// pending pointers. A press that keeps nothing takes one off bridgeClicks instead.
void SupportGroup::commitBridge()
{
    SupportSetPort* editor = SupportSetPort::instance();
    const ViewStatePort* view = ViewStatePort::instance();
    Model* owner = model();
    if (!owner || owner->_m_deleted || modelDeleted || !view->isHoverModel || view->hoveredModel != owner) {
        --bridgeClicks;
        return;
    }
    // With no model face under the cursor, the press may be on a support. It is turned down on the
    // joint, on the preview itself or on a part with an end at the joint.
    if (view->hoveredFaceIndex < 0) {
        QMutexLocker lock(&mutex);
        const int index = view->hoveredSupportIndex;
        const SupportPart* part = index >= 0 && index < parts.size() ? parts[index] : nullptr;
        const QVector3D j = bridgeJoint ? centreOf(bridgeJoint) : editor->bridgeAnchor;
        if (part
            && (part == bridgeJoint || part == pendingBridgeA || part == pendingBridgeB
                || within(part->start, j, onJointReach) || within(part->end, j, onJointReach))) {
            --bridgeClicks;
            return;
        }
    }
    std::vector<SupportPart*> kept;
    for (SupportPart* part : {pendingBridgeA, pendingBridgeB})
        if (part)
            kept.push_back(part);
    // Nothing was previewed yet: nothing to keep.
    if (kept.empty()) {
        --bridgeClicks;
        return;
    }
    SupportUndoRecord record;
    record.kind = SupportUndoRecord::partsAdded;
    record.modelId = modelId;
    // Ball and tip go in as one group.
    record.parts.push_back(kept);
    editor->pushUndoRecord(record);
    editor->highlightParts.clear();
    // Without this the next previewBridge would remove the parts just kept. The joint and anchor
    // stay set, so another bridge can start from the same place.
    pendingBridgeA = nullptr;
    pendingBridgeB = nullptr;
    bridgeClicks = 1;
    emit statusBatChangeSig();
}
