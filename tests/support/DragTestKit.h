#pragma once

// Helpers of the drag tests: an engine whose probes the test sets, a view
// whose mouse maps to known points, and snapshots of a group's parts that
// compare exactly.

#include <QMatrix4x4>
#include <QVector2D>
#include <QVector3D>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

#include "core/Model.h"
#include "core/ViewStatePort.h"
#include "support/SupportEngine.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"

namespace DragTestKit {

// Answers the probes as the test says; records what it was asked.
class ScriptedEngine : public SupportEngine
{
public:
    std::unique_ptr<float[]> raftFootprintRecord(int, int& size) override
    {
        size = 0;
        return nullptr;
    }
    SupportGroup* restoreRaftFootprint(int, const float*) override { return nullptr; }
    bool segmentCollides(const QVector3D&, const QVector3D&, float) override { return segmentsCollide; }
    bool smallPillarCollides(const QVector3D&, const QVector3D&, float) override { return smallPillarsCollide; }
    bool pillarCollides(const QVector3D& top, float, float bottomZ) override
    {
        // The landing's own test runs down to the landing point only.
        const bool hit = pillarsCollide && bottomZ < pillarClearBelow;
        lastHit = hit;
        if (hit)
            hitXY = top.toVector2D();
        return hit;
    }
    bool lastPillarHit(QVector2D& xy) const override
    {
        if (lastHit)
            xy = hitXY;
        return lastHit;
    }
    bool findSurfaceBelow(const QVector3D& point, float, QVector3D& out) override
    {
        if (!surfaceFound)
            return false;
        out = QVector3D(point.x(), point.y(), surfaceHeight);
        return true;
    }
    void tailLegs(QVector3D& landing, float, bool withBall, float ballDiameter, float, float, float, int,
                  std::vector<LegPoints>& out) override
    {
        out.clear();
        for (const QVector3D& offset : legOffsets) {
            LegPoints leg;
            leg.legStart = landing + offset;
            if (withBall) {
                leg.ballStart = leg.legStart - QVector3D(0, 0, ballDiameter / 2);
                leg.ballEnd = leg.legStart + QVector3D(0, 0, ballDiameter / 2);
            }
            out.push_back(leg);
        }
    }
    // A tip and a pillar straight below the point.
    void placeSingleSupport(const QVector3D& point, const QVector3D&, bool, bool, bool) override
    {
        if (!placeGroup)
            return;
        placeGroup->addPart(1, point, point - QVector3D(0, 0, 1), true, 0.15f, 0.3f);
        placeGroup->addPart(3, point - QVector3D(0, 0, 1), QVector3D(point.x(), point.y(), 0), true, 0.5f, 0.5f);
    }
    SupportGroup* placeGroup = nullptr;
    void addPillarToPlatform(SupportGroup* group, const QVector3D& top) override
    {
        group->addPart(3, top, QVector3D(top.x(), top.y(), group->platformLevel), true, 0.5f, 0.5f);
    }

    bool segmentsCollide = false;
    bool smallPillarsCollide = false;
    bool pillarsCollide = false;
    // Pillar tests ending at or above this height are clear.
    float pillarClearBelow = 1e9f;
    bool surfaceFound = true;
    float surfaceHeight = 0.0f;
    std::vector<QVector3D> legOffsets = {QVector3D(2, 0, -2)};

private:
    bool lastHit = false;
    QVector2D hitXY;
};

// A camera straight above the plate with a parallel projection: the mouse
// at pixel (px, py) of a 600-pixel view lies over world (worldX, worldY).
inline void lookFromAbove()
{
    ViewStatePort* view = ViewStatePort::instance();
    view->viewportWidth = view->viewportHeight = 600;
    view->devicePixelRatio = 1.0;
    view->projectionMatrix.setToIdentity();
    view->projectionMatrix.ortho(-30, 30, -30, 30, 1, 1000);
    view->viewTranslateMatrix.setToIdentity();
    view->viewTranslateMatrix.translate(0, 0, -100);
    view->viewRotateMatrix.setToIdentity();
    view->viewProjectionMatrix = view->projectionMatrix * view->viewTranslateMatrix * view->viewRotateMatrix;
}

inline double worldX(double px)
{
    return (2.0 * px / 600.0 - 1.0) * 30.0;
}

inline double worldY(double py)
{
    return (2.0 * (600.0 - py - 1.0) / 600.0 - 1.0) * 30.0;
}

// A level camera turned by 30 degrees about the vertical, looking at the
// origin from 60 mm away: the drag plane stands upright.
inline void lookLevel()
{
    ViewStatePort* view = ViewStatePort::instance();
    view->viewportWidth = view->viewportHeight = 600;
    view->devicePixelRatio = 1.0;
    view->mousePos = QPointF(300, 300);
    view->projectionMatrix.setToIdentity();
    view->projectionMatrix.perspective(45, 1, 1, 1000);
    view->viewTranslateMatrix.setToIdentity();
    view->viewTranslateMatrix.translate(0, 0, -60);
    view->viewRotateMatrix.setToIdentity();
    view->viewRotateMatrix.rotate(-90, 1, 0, 0);
    view->viewRotateMatrix.rotate(30, 0, 0, 1);
    view->viewProjectionMatrix = view->projectionMatrix * view->viewTranslateMatrix * view->viewRotateMatrix;
}

// One part as the comparison sees it.
using PartShape = std::tuple<int, float, float, float, float, float, float, float, float>;

inline PartShape shapeOf(const SupportPart* p)
{
    return {p->type, p->start.x(), p->start.y(), p->start.z(), p->end.x(), p->end.y(), p->end.z(), p->sizeStart,
            p->sizeEnd};
}

// Every part of the group, in an order that does not depend on the list.
inline std::vector<PartShape> snapshot(const SupportGroup& group)
{
    std::vector<PartShape> shapes;
    for (const SupportPart* p : group.parts)
        shapes.push_back(shapeOf(p));
    std::sort(shapes.begin(), shapes.end());
    return shapes;
}

inline bool near(const QVector3D& a, const QVector3D& b, float d = 1e-3f)
{
    return a.distanceToPoint(b) <= d;
}

} // namespace DragTestKit
