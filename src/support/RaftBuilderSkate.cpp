// The skate raft: a tray under each island of the footprint, its outer wall
// leaning out at the raft angle, with raised teeth on the rim.
#include "support/RaftBuilder.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>

#include "core/DistanceQueries.h"
#include "core/PathUtils.h"
#include "geometry/EarClipTriangulator.h"
#include "settings/CurrentMachinePara.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"

namespace {

using IntPath = ClipperLib::Path;
using IntPaths = ClipperLib::Paths;

IntPath toUnits(const std::vector<QVector2D>& points, float scale)
{
    IntPath path;
    path.reserve(points.size());
    for (const QVector2D& p : points)
        path.emplace_back(ClipperLib::cInt(p.x() * scale), ClipperLib::cInt(p.y() * scale));
    return path;
}

// The first path of the offset solution; empty when there is none.
IntPath offsetOnce(const IntPath& path, ClipperLib::JoinType join, double delta)
{
    ClipperLib::ClipperOffset offset(2.0, 0.25);
    offset.AddPath(path, join, ClipperLib::etClosedPolygon);
    IntPaths solution;
    offset.Execute(solution, delta);
    return solution.empty() ? IntPath() : solution.front();
}

// Rings closer than this (millimetres) everywhere follow one outline; a
// bridged notch parts them by millimetres.
constexpr float kSameOutlineTolerance = 0.05f;

QVector2D pointOf(const ClipperLib::IntPoint& p)
{
    return QVector2D(float(p.X), float(p.Y));
}

// Whether every point of `points` lies within tolerance of an edge of the
// closed `ring`.
bool liesAlong(const IntPath& points, const IntPath& ring, float tolerance)
{
    QVector2D nearest;
    for (const ClipperLib::IntPoint& p : points) {
        bool near = false;
        for (size_t k = 0; k < ring.size() && !near; ++k)
            near = printerHelper::distancePointToSegment2f(pointOf(p), pointOf(ring[k]),
                                                           pointOf(ring[(k + 1) % ring.size()]), nearest)
                   <= double(tolerance);
        if (!near)
            return false;
    }
    return true;
}

bool sameOutline(const IntPath& a, const IntPath& b, float tolerance)
{
    if (a.size() < 3 || b.size() < 3)
        return a.size() < 3 && b.size() < 3;
    return liesAlong(a, b, tolerance) && liesAlong(b, a, tolerance);
}

bool withinBoth(const QVector2D& a, const QVector2D& b, float tolerance)
{
    return std::fabs(a.x() - b.x()) < tolerance && std::fabs(a.y() - b.y()) < tolerance;
}

bool withinAll(const QVector3D& a, const QVector3D& b, float tolerance)
{
    return std::fabs(a.x() - b.x()) <= tolerance && std::fabs(a.y() - b.y()) <= tolerance
        && std::fabs(a.z() - b.z()) <= tolerance;
}

// Drops points too close to the last one kept and trailing points too close
// to the first; a closed polyline stays closed.
template <typename Point, typename Close>
void thinPolyline(std::vector<Point>& line, float tolerance, Close close)
{
    if (line.size() < 2)
        return;
    const bool closed = line.front() == line.back();
    std::vector<Point> kept{line.front()};
    for (size_t i = 1; i < line.size(); ++i)
        if (!close(line[i], kept.back(), tolerance))
            kept.push_back(line[i]);
    while (kept.size() > 1 && close(kept.back(), kept.front(), tolerance))
        kept.pop_back();
    if (closed)
        kept.push_back(kept.front());
    line.swap(kept);
}

std::vector<QVector3D> liftRing(const IntPath& path, float scale, float z)
{
    std::vector<QVector3D> ring;
    ring.reserve(path.size());
    for (const ClipperLib::IntPoint& p : path)
        ring.emplace_back(float(p.X) / scale, float(p.Y) / scale, z);
    return ring;
}

void appendStrip(SupportPart* part, const std::vector<QVector3D>& vertices)
{
    for (size_t i = 0; i + 2 < vertices.size(); i += 3)
        part->mesh.addTriangle(vertices[i], vertices[i + 1], vertices[i + 2]);
}

// The cap of a closed ring, facing along normal.
void addCap(SupportPart* part, std::vector<QVector3D>& ring, const QVector3D& normal, EarClipTriangulator& earClip)
{
    thinPolyline(ring, 0.01f, withinAll);
    const bool closedHere = !ring.empty() && ring.front() != ring.back();
    if (closedHere)
        ring.push_back(ring.front());
    std::vector<QVector3D> positions, normals;
    earClip.triangulate(ring, normal, positions, normals);
    appendStrip(part, positions);
    if (closedHere)
        ring.pop_back();
}

// Drops consecutive repeats, which would make triangles of no area.
std::vector<QVector3D> withoutRepeats(const std::vector<QVector3D>& line, bool closed)
{
    std::vector<QVector3D> out;
    for (const QVector3D& p : line)
        if (out.empty() || out.back() != p)
            out.push_back(p);
    if (closed)
        while (out.size() > 1 && out.back() == out.front())
            out.pop_back();
    return out;
}

size_t nearestPoint(const std::vector<QVector3D>& points, const QVector3D& to)
{
    size_t best = 0;
    for (size_t k = 1; k < points.size(); ++k)
        if ((points[k] - to).lengthSquared() < (points[best] - to).lengthSquared())
            best = k;
    return best;
}

// The band between two polylines walked side by side, every edge of both
// used exactly once, so that bands and caps meeting at those edges close.
// A triangle faces along t × (upper - lower), t the direction of walking.
// Closed loops must run the same way round.
void stitch(const std::vector<QVector3D>& lowerLine, const std::vector<QVector3D>& upperLine, bool closed,
            std::vector<QVector3D>& out)
{
    const std::vector<QVector3D> lower = withoutRepeats(lowerLine, closed);
    const std::vector<QVector3D> upper = withoutRepeats(upperLine, closed);
    if (lower.empty() || upper.empty() || (closed && (lower.size() < 3 || upper.size() < 3)))
        return;
    const size_t nl = lower.size(), nu = upper.size();
    const size_t stepsLower = closed ? nl : nl - 1;
    const size_t stepsUpper = closed ? nu : nu - 1;
    size_t i = 0, j = closed ? nearestPoint(upper, lower[0]) : 0;
    for (size_t doneLower = 0, doneUpper = 0; doneLower < stepsLower || doneUpper < stepsUpper;) {
        const QVector3D& l0 = lower[i];
        const QVector3D& l1 = lower[(i + 1) % nl];
        const QVector3D& u0 = upper[j];
        const QVector3D& u1 = upper[(j + 1) % nu];
        const bool alongLower = doneUpper == stepsUpper
                                || (doneLower < stepsLower && (l1 - u0).lengthSquared() <= (u1 - l0).lengthSquared());
        if (alongLower) {
            out.insert(out.end(), {l0, l1, u0});
            i = (i + 1) % nl;
            ++doneLower;
        } else {
            out.insert(out.end(), {l0, u1, u0});
            j = (j + 1) % nu;
            ++doneUpper;
        }
    }
}

double signedVolume(const std::vector<QVector3D>& triangles)
{
    double v = 0.0;
    for (size_t k = 0; k + 2 < triangles.size(); k += 3)
        v += double(QVector3D::dotProduct(triangles[k], QVector3D::crossProduct(triangles[k + 1], triangles[k + 2])));
    return v;
}

} // namespace

void RaftBuilder::buildSkateRafts_()
{
    const double alpha = slopeAngle * 3.1416 / 180.0;
    const float tanAlpha = std::tan(float(alpha));
    const float sinAlpha = std::sin(float(alpha));
    ringOffsets[0] = unitScale * areaMargin;
    ringOffsets[2] = ringOffsets[0] + unitScale * (thickness + halfRise) / tanAlpha;
    ringOffsets[3] = ringOffsets[2] - unitScale * thickness / sinAlpha;
    ringOffsets[1] = ringOffsets[3] - unitScale * halfRise / tanAlpha;
    const float tolerance = float(SupportPara::getInstance()->supportMiddleDiameter);
    // The bounds cover every island's raft, so they are emptied once here.
    bounds_.setEmpty();
    for (Polyline& outline : outlines_) {
        thinPolyline(outline, tolerance, withinBoth);
        buildSkateRaft(outline);
    }
}

void RaftBuilder::buildSkateRaft(Polyline& outline)
{
    const Polyline closedOutline = closeSmallGaps(outline);
    if (closedOutline.size() < 3) {
        outline.clear();
        return;
    }
    const IntPath base = toUnits(closedOutline, unitScale);
    // The outer rim is the footprint grown farthest, and it bridges notches
    // that a ring grown less keeps. The other rings are taken inward from the
    // rim, so that all four follow one outline: a ring with a notch the rim
    // has not would make the walls between them fold across the floor.
    IntPath rings[4];
    for (int i = 0; i < 4; ++i)
        rings[i] = offsetOnce(base, ClipperLib::jtRound, ringOffsets[i]);
    // Where no notch is bridged, the ring grown from the footprint is kept as
    // it is: the inward one has the same outline, only other points, and the
    // teeth, which start at the inner rim's first point, would move.
    if (rings[2].size() >= 3)
        for (int i : {0, 1, 3}) {
            IntPath inward = offsetOnce(rings[2], ClipperLib::jtRound, ringOffsets[i] - ringOffsets[2]);
            if (!sameOutline(rings[i], inward, unitScale * kSameOutlineTolerance))
                rings[i].swap(inward);
        }
    for (const IntPath& ring : rings)
        if (ring.size() < 3) {
            outline.clear();
            return;
        }
    Loop3 foot = liftRing(rings[0], unitScale, baseHeight);
    Loop3 floorTop = liftRing(rings[1], unitScale, baseHeight + thickness);
    Loop3 outerRim = liftRing(rings[2], unitScale, baseHeight + thickness + halfRise);
    Loop3 innerRim = liftRing(rings[3], unitScale, baseHeight + thickness + halfRise);

    outline.clear();
    for (const QVector3D& p : foot)
        outline.push_back(p.toVector2D());

    SupportPart* part = newRaftPart_();
    EarClipTriangulator earClip;
    addCap(part, foot, QVector3D(0, 0, -1), earClip);
    addCap(part, floorTop, QVector3D(0, 0, 1), earClip);
    earClip.releaseMemory();

    // All rings run counter-clockwise seen from above: the outer wall faces
    // out, the inner wall into the tray, the rim between them up.
    const QVector3D up(0, 0, 1);
    for (Loop3* ring : {&foot, &floorTop, &outerRim, &innerRim})
        printerHelper::orientLoop(*ring, up);
    std::vector<QVector3D> vertices;
    stitch(foot, outerRim, true, vertices);
    stitch(innerRim, floorTop, true, vertices);
    stitch(outerRim, innerRim, true, vertices);
    appendStrip(part, vertices);
    addRimTeeth(part, innerRim, outerRim);
    finishPart_(part);
    for (const QVector3D& p : outerRim)
        bounds_.extend(p.toVector2D());
}

RaftBuilder::Polyline RaftBuilder::closeSmallGaps(const Polyline& outline) const
{
    const IntPath path = toUnits(outline, unitScale);
    const double gap = unitScale * (SupportPara::getInstance()->supportMiddleDiameter * 1.9 * 1.3);
    const IntPath grown = offsetOnce(path, ClipperLib::jtMiter, gap);
    const IntPath& chosen = grown.empty() ? path : offsetOnce(grown, ClipperLib::jtMiter, -gap);
    const IntPath& result = chosen.empty() ? path : chosen;
    Polyline out;
    out.reserve(result.size());
    for (const ClipperLib::IntPoint& p : result)
        out.emplace_back(float(p.X) / unitScale, float(p.Y) / unitScale);
    return out;
}

bool RaftBuilder::raisedRing(const Loop3& ring, Loop3& out) const
{
    out.clear();
    if (ring.empty())
        return false;
    std::vector<QVector2D> flat;
    for (const QVector3D& p : ring)
        flat.push_back(p.toVector2D());
    const float tanAlpha = std::tan(float(slopeAngle * 3.1416 / 180.0));
    const IntPath raised = offsetOnce(toUnits(flat, unitScale), ClipperLib::jtRound, unitScale * halfRise / tanAlpha);
    if (raised.empty())
        return false;
    out = liftRing(raised, unitScale, ring.front().z() + halfRise);
    return true;
}

void RaftBuilder::addRimTeeth(SupportPart* part, const Loop3& inner, const Loop3& outer)
{
    // Teeth reach from one rim edge to the other: both are needed.
    if (inner.size() < 2 || outer.size() < 2)
        return;
    Loop3 raisedInner, raisedOuter;
    const bool haveInner = raisedRing(inner, raisedInner);
    const bool haveOuter = raisedRing(outer, raisedOuter);

    double perimeter = 0.0;
    for (size_t i = 0; i < inner.size(); ++i)
        perimeter += double((inner[(i + 1) % inner.size()] - inner[i]).length());
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    const double plate = double(machine->machineWidth) + double(machine->machineDepth);
    const int teeth = perimeter > plate ? 8 : (perimeter > 0.5 * plate ? 7 : 6);
    const double arcLength = perimeter / (2 * teeth);
    if (!(arcLength > 0.0))
        return;

    // Each tooth is a closed solid of its own, its underside sunk a little
    // into the rim so that it shares no edge with it: its inner side, top,
    // outer side, underside and two ends.
    const QVector3D sink(0, 0, std::min(0.01f, 0.5f * thickness));
    auto sunk = [&](Loop3 line) {
        for (QVector3D& p : line)
            p -= sink;
        return line;
    };
    auto buildTooth = [&](const Loop3& rimArc) {
        const Loop3 rimOuter = projectArcOntoRing(rimArc.front(), rimArc.back(), outer);
        const Loop3 d = haveInner ? projectArcOntoRing(rimArc.front(), rimArc.back(), raisedInner) : shiftArcOutward(rimArc);
        const Loop3 e = haveOuter ? projectArcOntoRing(rimOuter.front(), rimOuter.back(), raisedOuter)
                                  : shiftArcOutward(rimOuter);
        for (const QVector3D& p : e)
            bounds_.extend(p.toVector2D());
        const Loop3 a = sunk(rimArc);
        const Loop3 c = sunk(rimOuter);
        std::vector<QVector3D> tooth;
        stitch(a, d, false, tooth);
        stitch(d, e, false, tooth);
        stitch(e, c, false, tooth);
        stitch(c, a, false, tooth);
        tooth.insert(tooth.end(), {a.front(), d.front(), e.front(), a.front(), e.front(), c.front()});
        tooth.insert(tooth.end(), {a.back(), e.back(), d.back(), a.back(), c.back(), e.back()});
        if (signedVolume(tooth) < 0.0)
            for (size_t k = 0; k + 2 < tooth.size(); k += 3)
                std::swap(tooth[k + 1], tooth[k + 2]);
        appendStrip(part, tooth);
    };

    Loop3 arc{inner.front()};
    double walked = 0.0;
    bool tooth = true;
    int built = 0;
    const size_t n = inner.size();
    for (size_t k = 1; k <= n && built < teeth; ++k) {
        const QVector3D& p = inner[k % n];
        for (;;) {
            const double step = double((arc.back() - p).length());
            if (walked + step <= arcLength) {
                arc.push_back(p);
                walked += step;
                break;
            }
            const QVector3D cut = arc.back() + (p - arc.back()).normalized() * float(arcLength - walked);
            arc.push_back(cut);
            if (tooth) {
                buildTooth(arc);
                if (++built == teeth)
                    break;
            }
            tooth = !tooth;
            arc.assign(1, cut);
            walked = 0.0;
        }
    }
}

RaftBuilder::Loop3 RaftBuilder::projectArcOntoRing(const QVector3D& a, const QVector3D& b, const Loop3& ring) const
{
    QVector3D pa, pb;
    const int i = nearestRingSegment(a, ring, pa);
    const int j = nearestRingSegment(b, ring, pb);
    Loop3 out{pa};
    const int n = int(ring.size());
    if (i != j)
        for (int k = (i + 1) % n, steps = 0; steps < n; k = (k + 1) % n, ++steps) {
            out.push_back(ring[size_t(k)]);
            if (k == j)
                break;
        }
    out.push_back(pb);
    return out;
}

int RaftBuilder::nearestRingSegment(const QVector3D& p, const Loop3& ring, QVector3D& foot)
{
    const int n = int(ring.size());
    int best = n - 1;
    double bestDistance = printerHelper::distancePointToSegment3f(p, ring[size_t(n - 1)], ring[0], foot);
    QVector3D candidate;
    for (int k = 0; k + 1 < n; ++k) {
        const double d = printerHelper::distancePointToSegment3f(p, ring[size_t(k)], ring[size_t(k + 1)], candidate);
        if (d < bestDistance) {
            bestDistance = d;
            best = k;
            foot = candidate;
        }
    }
    return best;
}

RaftBuilder::Loop3 RaftBuilder::shiftArcOutward(const Loop3& arc) const
{
    const QVector3D v = arc.back() - arc.front();
    const QVector3D n = QVector3D::crossProduct(v, QVector3D(0, 0, halfRise)).normalized();
    const float tanAlpha = std::tan(float(slopeAngle * 3.1416 / 180.0));
    Loop3 out;
    for (const QVector3D& p : arc)
        out.push_back(p + n * (halfRise / tanAlpha) + QVector3D(0, 0, halfRise));
    return out;
}
