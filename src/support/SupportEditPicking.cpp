/*
 * Finds support parts by position, moves points between a group's frame and the world, and closes
 * a pick. The hover point loses the owner's position and lift, and toWorld adds them back; without
 * an owner both leave the point as it is. The helpers keep no state of their own.
 */
#include "support/SupportEditPicking.h"

#include <algorithm>
#include <cmath>

#include "core/Model.h"
#include "core/SupportSetPort.h"
#include "core/ViewStatePort.h"
#include "core/printerHelper.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"

namespace SupportEditPicking {

bool within(const QVector3D& a, const QVector3D& b, double t)
{
    return printerHelper::nearlyEqual3f(a, b, t);
}

bool withinXY(const QVector3D& a, const QVector3D& b, double t)
{
    return std::fabs(a.x() - b.x()) <= t && std::fabs(a.y() - b.y()) <= t;
}

double manhattanXY(const QVector3D& a, const QVector3D& b)
{
    return std::fabs(a.x() - b.x()) + std::fabs(a.y() - b.y());
}

QVector3D centreOf(const SupportPart* part)
{
    return (part->start + part->end) / 2.0f;
}

float tiltFromVertical(const QVector3D& start, const QVector3D& end)
{
    // The axis points up when start is above end. A zero-length axis normalizes to the zero
    // vector, so c is 0 and the result 90 degrees.
    const float c = QVector3D::dotProduct((start - end).normalized(), QVector3D(0, 0, 1));
    // The upper limit stops a rounded c just above 1 from turning acos into NaN. From (0, 0, 0) to
    // (10, 0, 10), c is about 0.707, giving 45 degrees.
    return float(std::acos(std::clamp(double(c), 0.0, 1.0)) * 180.0 / 3.141592653589793);
}

void appendHighlighted(QVector<SupportPart*>& chain, SupportPart* part)
{
    part->setHighlighted(-1);
    chain.append(part);
}

SupportPart* jointAt(const QList<SupportPart*>& parts, const QVector3D& p, double t)
{
    SupportPart* found = nullptr;
    for (SupportPart* q : parts)
        if (q->type == Joint && within(centreOf(q), p, t))
            found = q;
    return found;
}

SupportPart* verticalPillarEndingAt(const QList<SupportPart*>& parts, const QVector3D& p)
{
    for (SupportPart* q : parts)
        if (q->type == Pillar && manhattanXY(q->start, q->end) < 0.01 && within(q->end, p, 0.01))
            return q;
    return nullptr;
}

void highlightFirstOfType(const QVector<SupportPart*>& chain, int first, int type)
{
    // A first past the end highlights nothing; it must not be negative, since it indexes the chain
    // directly.
    for (int i = first; i < chain.size(); ++i)
        if (chain[i]->type == type) {
            chain[i]->setHighlighted(-1);
            return;
        }
}

float highestLevelApartFrom(const std::vector<float>& levels, float height)
{
    bool found = false;
    float highest = height;
    // The found flag lets the first accepted level replace height even when it is lower. With
    // levels 2, 5, 10 and height 10, 2 is taken, then 5, and 10 is skipped, so 5 returns.
    for (float level : levels)
        if (std::fabs(level - height) > 0.01f && (!found || level > highest)) {
            highest = level;
            found = true;
        }
    return highest;
}

float platformHeight(const SupportGroup* group)
{
    if (const Model* owner = group->model())
        return -owner->_m_position.z() - owner->_m_lift;
    return group->platformLevel;
}

QVector3D hoverPointInModelFrame(const SupportGroup* group)
{
    QVector3D p = ViewStatePort::instance()->pickPoint;
    if (const Model* owner = group->model()) {
        p -= owner->_m_position;
        p.setZ(p.z() - owner->_m_lift);
    }
    return p;
}

QVector3D toWorld(const SupportGroup* group, const QVector3D& p)
{
    QVector3D world = p;
    if (const Model* owner = group->model()) {
        world += owner->_m_position;
        world.setZ(world.z() + owner->_m_lift);
    }
    return world;
}

void finishPick(int kind)
{
    // Set before the signal, so that a slot called directly by it already reads the new kind.
    SupportSetPort::instance()->dragKind = kind;
    emit ViewStatePort::instance()->updateRequestSig();
}

} // namespace SupportEditPicking
