// The collision tests of the automatic supports: every part is a bundle of
// segments tested against the model triangles near it.

#include "autosupport/AddSupportCtx.h"

#include "autosupport/DetermineSupPnt.h"
#include "core/Box3f.h"
#include "core/DistanceQueries.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "support/SupportPara.h"

#include <QQuaternion>

#include <algorithm>
#include <cmath>

using printerHelper::segmentFaceIntersection;
using printerHelper::segmentTriangleIntersection;

namespace {

// Slack passed to the segment and triangle intersection tests below, in mesh units.
const double tolerance = 0.002;

// The eight directions around the axis of a segment, in the fixed order
// u, -u, v, -v, (u + v), -(u + v), (u - v), -(u - v).
void offsetDirections(const QVector3D& a, const QVector3D& b, QVector3D out[8])
{
    const QVector3D n = (b - a).normalized();
    const QVector3D x(1, 0, 0), y(0, 1, 0);
    // The world X and Y axes flattened into the plane across the segment. For a vertical segment
    // they stay exactly X and Y.
    const QVector3D u = (x - QVector3D::dotProduct(x, n) * n).normalized();
    const QVector3D v = (y - QVector3D::dotProduct(y, n) * n).normalized();
    // Opposite directions sit in neighbouring slots. segmentCollides steps through them by two and
    // joins each pair into a diameter, so the order must stay.
    out[0] = u;
    out[1] = -u;
    out[2] = v;
    out[3] = -v;
    out[4] = (u + v).normalized();
    out[5] = -out[4];
    out[6] = (u - v).normalized();
    out[7] = -out[6];
}

Box3f boxOf(const QVector3D* p, size_t count)
{
    Box3f box;
    for (size_t i = 0; i < count; ++i)
        box.extend(p[i]);
    return box;
}

// The rotation that stands the axis upright. A slanted ray has a wide bounding box, but once
// upright its box is a thin column: a ray from (0, 0, 0) to (10, 0, 10) turns into a vertical line
// about 14.14 long, so box tests reject far more triangles.
QQuaternion frameOf(const QVector3D& axis)
{
    return QQuaternion::rotationTo(axis.normalized(), QVector3D(0, 0, 1));
}

bool touchShapeNone()
{
    return SupportPara::getInstance()->supportTouchTipShape == QLatin1String("None");
}

} // namespace

// The scratch holds three corners per triangle in a flat list and no normals, which is why the
// callers compute the normal from the corners. Each call replaces the previous content, so a
// caller has to finish with one set before it collects the next.
void AddSupportCtx::collectInBox_(const QVector3D& min, const QVector3D& max)
{
    triangleScratch.clear();
    QVector<QVector3D> out;
    MeshIterator it(&model->_m_mesh);
    const QVector3D box[2] = {min, max};
    QVector3D tri[3], n;
    it.nextTriangleInBox(box, tri, &n, &out);
    triangleScratch.assign(out.begin(), out.end());
}

void AddSupportCtx::collectInColumn_(const QVector2D& min, const QVector2D& max)
{
    triangleScratch.clear();
    QVector<QVector3D> out;
    MeshIterator it(&model->_m_mesh);
    const QVector2D box[2] = {min, max};
    QVector3D tri[3], n;
    it.nextTriangleInColumn(box, tri, &n, &out);
    triangleScratch.assign(out.begin(), out.end());
}

// Expects triangleScratch to be filled for the region of the rays. The surviving triangles stay in
// triangleRecords afterwards, in the turned frame when turn is set; segmentCollides relies on them
// for its second test.
bool AddSupportCtx::raysHitRecords_(const std::vector<QVector3D>& starts, const std::vector<QVector3D>& ends,
                                    bool turn, const QVector3D& axis)
{
    const QQuaternion q = turn ? frameOf(axis) : QQuaternion();
    std::vector<QVector3D> s = starts, e = ends;
    if (turn) {
        for (QVector3D& p : s)
            p = q.rotatedVector(p);
        for (QVector3D& p : e)
            p = q.rotatedVector(p);
    }
    // Built after the turning, so that rays and triangles are compared in the same frame.
    Box3f rays = boxOf(s.data(), s.size());
    rays.unite(boxOf(e.data(), e.size()));

    triangleRecords.clear();
    // Written as t + 2 < size so that an empty list ends the loop at once; size() - 2 would wrap
    // round in unsigned arithmetic.
    for (size_t t = 0; t + 2 < triangleScratch.size(); t += 3) {
        TriangleRecord r;
        r.normal = QVector3D::normal(triangleScratch[t], triangleScratch[t + 1], triangleScratch[t + 2]);
        for (int k = 0; k < 3; ++k)
            r.v[k] = turn ? q.rotatedVector(triangleScratch[t + size_t(k)]) : triangleScratch[t + size_t(k)];
        // The normal was computed from the unturned corners and has to follow them into the frame,
        // or the face test would mix two frames.
        if (turn)
            r.normal = q.rotatedVector(r.normal);
        if (boxOf(r.v, 3).intersects(rays))
            triangleRecords.push_back(r);
    }
    for (size_t i = 0; i < s.size(); ++i)
        for (const TriangleRecord& r : triangleRecords) {
            QVector3D hit;
            if (segmentFaceIntersection(s[i], e[i], r.v, r.normal, hit, tolerance))
                return true;
        }
    return false;
}

// Collects the triangles in mesh coordinates first, then lets raysHitRecords_ test eight rays
// parallel to the segment. These rays run along the part's surface, so mode 0 adds diameters for
// what lies between them.
bool AddSupportCtx::segmentCollides(const QVector3D& a, const QVector3D& b, float r, int mode)
{
    QVector3D o[8];
    offsetDirections(a, b, o);
    std::vector<QVector3D> starts, ends;
    for (const QVector3D& dir : o) {
        starts.push_back(a + r * dir);
        ends.push_back(b + r * dir);
    }
    Box3f box = boxOf(starts.data(), starts.size());
    box.unite(boxOf(ends.data(), ends.size()));
    collectInBox_(QVector3D(box.minX, box.minY, box.minZ), QVector3D(box.maxX, box.maxY, box.maxZ));
    if (raysHitRecords_(starts, ends, mode == 1, b - a))
        return true;
    // Past this point the records must be in mesh coordinates, as k is. That holds for mode 0,
    // which asked for no turning.
    if (mode != 0)
        return false;

    const QVector3D m = (a + b) / 2.0f;
    QVector3D k[8];
    // Each k[i] is the midpoint of ray i, so the ring lies within the box of the rays. The records
    // already kept therefore cover it and no new collection is needed.
    for (int i = 0; i < 8; ++i)
        k[i] = m + r * o[i];
    const Box3f across = boxOf(k, 8);
    for (const TriangleRecord& rec : triangleRecords) {
        if (!boxOf(rec.v, 3).intersects(across))
            continue;
        for (int i = 0; i < 8; i += 2) {
            QVector3D hit;
            if (segmentTriangleIntersection(k[i], k[i + 1], rec.v, rec.normal, hit, tolerance, true))
                return true;
        }
    }
    return false;
}

bool AddSupportCtx::crossSegmentCollides(const QVector3D& a, const QVector3D& b, float r)
{
    const QVector3D d = b - a;
    const bool vertical = std::fabs(a.x() - b.x()) <= 0.1f && std::fabs(a.y() - b.y()) <= 0.1f;
    // The helper axis must not be parallel to the segment, or the cross products would vanish. For
    // d = (0, 0, 5) the X axis is taken, which gives e1 = (0, 1, 0) and e2 = (-1, 0, 0).
    const QVector3D h = vertical ? QVector3D(1, 0, 0) : QVector3D(0, 0, 1);
    const QVector3D e1 = QVector3D::crossProduct(d, h).normalized();
    const QVector3D e2 = QVector3D::crossProduct(d, QVector3D::crossProduct(d, h)).normalized();
    const QVector3D e[4] = {e1, e2, (e1 + e2).normalized(), (e2 - e1).normalized()};
    const QVector3D m = (a + b) / 2.0f;
    QVector3D ends[8];
    for (int k = 0; k < 4; ++k) {
        ends[2 * k] = m + r * e[k];
        ends[2 * k + 1] = m - r * e[k];
    }
    const Box3f box = boxOf(ends, 8);
    // The column ignores height and so delivers more triangles than the diameters can meet; the
    // intersection test sorts them out.
    collectInColumn_(QVector2D(box.minX, box.minY), QVector2D(box.maxX, box.maxY));
    for (size_t t = 0; t + 2 < triangleScratch.size(); t += 3) {
        const QVector3D* tri = &triangleScratch[t];
        const QVector3D n = QVector3D::normal(tri[0], tri[1], tri[2]);
        for (int k = 0; k < 4; ++k) {
            QVector3D hit;
            if (segmentFaceIntersection(ends[2 * k], ends[2 * k + 1], tri, n, hit, tolerance))
                return true;
        }
    }
    return false;
}

// The eight rays run from a ring of radius r * ratio at a to a ring of radius r at b, so they
// converge towards the tip. With r = 0.5 and ratio 0.4 the ring at a has radius 0.2.
bool AddSupportCtx::tipCollides(const QVector3D& a, const QVector3D& b, float r, float ratio, bool, bool raw)
{
    const SupportPara* para = SupportPara::getInstance();
    const float tipLen = float(para->supportTipLength);
    const float touchDepth = float(para->supportTipTouchDepth);
    const float middle = float(para->supportMiddleDiameter);
    if (!raw) {
        const float tested = touchShapeNone() ? tipLen - touchDepth : tipLen;
        // A tip shorter than half the middle diameter counts as free without a test. With a tested
        // length of 0.5 and a middle diameter of 1.2, 0.5 is below 0.6 and the answer is false.
        if (tested < 0.5f * middle)
            return false;
    }
    QVector3D o[8];
    offsetDirections(a, b, o);
    std::vector<QVector3D> starts, ends;
    // The contact end touches the model on purpose and would report a hit each time, so the rays
    // start further up. Tip length 2, middle diameter 1 and touch depth 0.2 give max(0.6, 0.5) +
    // 0.2 = 0.8.
    const float skip = std::max(0.3f * tipLen, 0.5f * middle) + touchDepth;
    for (const QVector3D& dir : o) {
        QVector3D start = a + (r * ratio) * dir;
        const QVector3D end = b + r * dir;
        // Moves the start along its own ray, which keeps it on the slanted side of the prism.
        if (!raw)
            start += (end - start).normalized() * skip;
        starts.push_back(start);
        ends.push_back(end);
    }
    Box3f box = boxOf(starts.data(), starts.size());
    box.unite(boxOf(ends.data(), ends.size()));
    collectInBox_(QVector3D(box.minX, box.minY, box.minZ), QVector3D(box.maxX, box.maxY, box.maxZ));
    return raysHitRecords_(starts, ends, true, b - a);
}

// Runs up to three tests, cheapest region first: eight vertical lines on the pillar's surface,
// then on request four diameters at half height and the centre line. A hit ends the search at once
// and leaves its place in lastHitPoint; when nothing is hit, the fields keep their earlier values.
bool AddSupportCtx::pillarCollides(const QVector3D& p, float r, float bottomZ, bool cross, bool centre, bool fromTop)
{
    const SupportPara* para = SupportPara::getInstance();
    float h = p.z();
    if (!fromTop) {
        const float d = float(para->supportMiddleDiameter);
        const float tipLen = float(para->supportTipLength);
        const float reach = touchShapeNone() ? tipLen - float(para->supportTipTouchDepth) : tipLen;
        // With a very short tip the top of the pillar lies close to the contact, so the lines
        // start half a diameter lower. For p.z = 20, d = 1.2 and a reach of 0.5 they start at
        // 19.4.
        if (reach < 0.5f * d)
            h = p.z() - 0.5f * d;
    }
    // The lines end half a radius below the pillar's bottom: with bottomZ = 0 and r = 0.6 they
    // reach down to -0.3.
    const float e = bottomZ - 0.5f * r;
    const float diag = float(M_SQRT1_2);
    // Opposite directions are neighbours here too, since the cross test pairs c[j] with c[j + 1].
    const QVector2D dirs[8] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {diag, diag}, {-diag, -diag}, {diag, -diag}, {-diag, diag}};
    QVector2D c[8];
    for (int j = 0; j < 8; ++j) {
        c[j] = QVector2D(p.x(), p.y()) + r * dirs[j];
        // A rectangle shrunk to one point yields the triangles above or below that point.
        collectInColumn_(c[j], c[j]);
        for (size_t t = 0; t + 2 < triangleScratch.size(); t += 3) {
            const QVector3D* tri = &triangleScratch[t];
            const QVector3D n = QVector3D::normal(tri[0], tri[1], tri[2]);
            QVector3D hit;
            if (printerHelper::verticalSegmentHitsTriangle(c[j], e, h, tri, n, hit)) {
                lastHitPoint = hit;
                lastHitWasColumn = true;
                return true;
            }
        }
    }
    if (cross) {
        Box2f rect;
        for (const QVector2D& cj : c)
            rect.extend(cj);
        collectInColumn_(QVector2D(rect.minX, rect.minY), QVector2D(rect.maxX, rect.maxY));
        // Halfway between the two ends of the lines: from -0.3 to 19.4 the diameters lie at 9.55.
        const float k = (e + h) / 2.0f;
        for (size_t t = 0; t + 2 < triangleScratch.size(); t += 3) {
            const QVector3D* tri = &triangleScratch[t];
            const QVector3D n = QVector3D::normal(tri[0], tri[1], tri[2]);
            for (int j = 0; j < 8; j += 2) {
                QVector3D hit;
                if (segmentTriangleIntersection(QVector3D(c[j], k), QVector3D(c[j + 1], k), tri, n, hit, tolerance,
                                                true)) {
                    lastHitPoint = hit;
                    lastHitWasColumn = false;
                    return true;
                }
            }
        }
    }
    if (centre) {
        const QVector2D xy(p.x(), p.y());
        collectInColumn_(xy, xy);
        for (size_t t = 0; t + 2 < triangleScratch.size(); t += 3) {
            const QVector3D* tri = &triangleScratch[t];
            const QVector3D n = QVector3D::normal(tri[0], tri[1], tri[2]);
            QVector3D hit;
            if (segmentTriangleIntersection(p, QVector3D(p.x(), p.y(), e), tri, n, hit, tolerance, true)) {
                lastHitPoint = hit;
                return true;
            }
        }
    }
    return false;
}

float AddSupportCtx::rayHitDistance(float len, const QVector3D& p, const QVector3D& dir)
{
    if (len > 2.0f)
        return len;
    // Starts slightly beyond p, so that a surface p lies on is not met at the very start of the
    // segment.
    const QVector3D s0 = p + 0.01f * dir;
    const QVector3D s1 = p + len * dir;
    const QVector3D ends[2] = {s0, s1};
    const Box3f segment = boxOf(ends, 2);
    collectInBox_(QVector3D(segment.minX, segment.minY, segment.minZ),
                  QVector3D(segment.maxX, segment.maxY, segment.maxZ));
    bool found = false;
    QVector3D farthest;
    for (size_t t = 0; t + 2 < triangleScratch.size(); t += 3) {
        const QVector3D* tri = &triangleScratch[t];
        const QVector3D n = QVector3D::normal(tri[0], tri[1], tri[2]);
        // A face whose normal points along dir is one through which the ray leaves the solid.
        // Faces it would enter by, and faces parallel to it, are passed over.
        if (QVector3D::dotProduct(dir, n) <= 0.0f || !boxOf(tri, 3).intersects(segment))
            continue;
        QVector3D hit;
        if (!segmentTriangleIntersection(s0, s1, tri, n, hit, tolerance, false))
            continue;
        // The farthest exit wins, so with several walls within len the distance spans them all.
        if (!found || (hit - s0).lengthSquared() > (farthest - s0).lengthSquared()) {
            farthest = hit;
            found = true;
        }
    }
    // Measured from p rather than s0, so the small offset of the start does not shorten the
    // result.
    return found ? 0.5f * (p - farthest).length() : len;
}

// On entry dist is the search radius. It shrinks with each closer triangle: starting at 1.0,
// triangles at 0.8, 0.5 and 0.6 leave 0.5, and outside comes from the second one. A triangle
// exactly dist away does not count, and without a find both outputs stay as they were.
bool AddSupportCtx::collectTrianglesNear(const QVector3D& p, float& dist, bool& outside)
{
    Box3f box = Box3f::fromPoint(p);
    box.expand(dist);
    collectInBox_(QVector3D(box.minX, box.minY, box.minZ), QVector3D(box.maxX, box.maxY, box.maxZ));
    bool found = false;
    for (size_t t = 0; t + 2 < triangleScratch.size(); t += 3) {
        const QVector3D* tri = &triangleScratch[t];
        if (!boxOf(tri, 3).intersects(box))
            continue;
        const QVector3D n = QVector3D::normal(tri[0], tri[1], tri[2]);
        const float e = float(printerHelper::distanceToTriangle(p, tri, n));
        if (e < dist) {
            dist = e;
            outside = QVector3D::dotProduct(n, p - tri[0]) > 0.0f;
            found = true;
        }
    }
    return found;
}

// Steps through the triangles one at a time and stops at the first hit. It bypasses
// triangleScratch, so the set collected there survives the call.
bool AddSupportCtx::dropHitsModel(const QVector3D& p, float z)
{
    MeshIterator it(&model->_m_mesh);
    const QVector2D xy(p.x(), p.y());
    const QVector2D box[2] = {xy, xy};
    QVector3D tri[3], n;
    while (it.nextTriangleInColumn(box, tri, &n)) {
        QVector3D hit;
        if (printerHelper::verticalSegmentHitsTriangle(xy, z, p.z(), tri, QVector3D::normal(tri[0], tri[1], tri[2]),
                                                       hit))
            return true;
    }
    return false;
}

// Has two stages. A single leg is first sought on the surface below the foot with the help of the
// grid; if that gives nothing, or more legs are wanted, eight slanted rays are cast and
// chooseLegRays picks among those that land without a collision. The result may be empty or hold
// fewer legs than wanted.
std::vector<TailLeg> AddSupportCtx::findTailLegs(QVector3D& foot, float topZ, bool withBall, float ballLength,
                                                 float D, float s0, float s1, int count)
{
    const SupportPara* para = SupportPara::getInstance();
    const float g = float(para->supportTailTouchDepth);
    const float tipLen = float(para->supportTipLength);
    const float legRadius = 0.6f * s1;
    std::vector<TailLeg> legs;

    DetermineSupPnt& det = *determination;
    const SupPntGrid* grid = det.grid();
    if (count == 1 && grid && grid->containsPoint(foot.x(), foot.y())) {
        const SupPntCell& cell = grid->cells[size_t(grid->cellIndexOf(foot.x(), foot.y()))];
        bool usable = true;
        // Lowest height searched when the grid cell has no crossings; a crossing found below
        // replaces it.
        float from = baseZ + tipLen;
        if (!cell.crossings.empty()) {
            const int k = findCrossingIndex(cell, foot.z(), foot.z());
            usable = k != -1 && cell.crossings[size_t(k)].kind == Underside;
            // The search starts just above the crossing's lower height and ends just below the
            // foot: zLow = 4 and a foot at 10 give the range 4.1 to 9.9. If the two limits cross
            // over, the direct search is dropped.
            if (usable)
                from = cell.crossings[size_t(k)].zLow + 0.1f;
        }
        const float to = foot.z() - 0.1f;
        if (usable && from <= to) {
            std::vector<std::pair<QVector3D, QVector3D>> landing;
            det.collectLandingPoints(QVector2D(foot.x(), foot.y()), from, to, (tipLen + float(para->supportMiddleDiameter)) / 1.41421356f,
                                     landing);
            int best = -1;
            float bestDot = 0.0f;
            for (int i = 0; i < int(landing.size()); ++i) {
                const float dot = QVector3D::dotProduct((foot - landing[size_t(i)].first).normalized(),
                                                        landing[size_t(i)].second);
                // The largest dot product marks the landing whose stored direction points most
                // nearly at the foot. The first landing is taken whatever its value, so a
                // non-empty list always yields a choice.
                if (best == -1 || dot > bestDot) {
                    best = i;
                    bestDot = dot;
                }
            }
            if (best != -1) {
                const QVector3D s = landing[size_t(best)].first;
                const QVector3D w = (foot - s).normalized();
                TailLeg leg;
                if (para->supportTouchTailShape != QLatin1String("None")) {
                    // The ball sinks g into the surface and keeps its full diameter along w. With
                    // g = 0.2 and diameter 1 the ends lie at -0.2 and 0.8 from the landing, and
                    // the tail ends at the ball's centre, 0.3.
                    leg.ballInner = s - w * g;
                    leg.ballOuter = s + w * (float(para->supportTouchTailDiameter) - g);
                    leg.tailEnd = (leg.ballInner + leg.ballOuter) / 2.0f;
                } else {
                    leg.tailEnd = s - w * g;
                }
                const float ratio = float(para->supportTipUpDiameter / para->supportTipDownDiameter);
                if (!tipCollides(leg.tailEnd, foot, legRadius, ratio, false, false)) {
                    legs.push_back(leg);
                    const float dx = foot.x() - leg.tailEnd.x(), dy = foot.y() - leg.tailEnd.y();
                    const float e = dx * dx + dy * dy;
                    const float dz = foot.z() - leg.tailEnd.z();
                    // True when the leg leans more than 45 degrees from vertical. The foot then
                    // moves to a height equal to the horizontal distance: tail end at z = 5 and
                    // distance 3 give 8. It stays under the top, so topZ = 7.5 gives 7.4 instead.
                    if (e > dz * dz) {
                        const float raised = leg.tailEnd.z() + std::sqrt(e);
                        foot.setZ(topZ < raised ? topZ - 0.1f : raised);
                    }
                    return legs;
                }
            }
        }
    }

    // Eight slanted rays; the reach grows with the square of D.
    const int around[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    const float d2 = D * D;
    std::vector<int> candidates;
    // Indexed by ray number, because chooseLegRays returns ray numbers and not positions in the
    // candidate list.
    std::vector<TailLeg> byRay(8);
    const float ratio = s0 / s1;
    for (int j = 0; j < 8; ++j) {
        // For D = 1 a ray along an axis goes 2.2 out and 6.6 down, about 18 degrees from vertical;
        // a diagonal one goes 2.2 both ways and leans about 25 degrees. Doubling D makes the rays
        // four times as long at the same slant.
        const QVector3D w(2.2f * d2 * around[j][0], 2.2f * d2 * around[j][1], -6.6f * d2);
        const QVector3D end = foot + w;
        const QVector3D ends[2] = {foot, end};
        const Box3f box = boxOf(ends, 2);
        collectInBox_(QVector3D(box.minX, box.minY, box.minZ), QVector3D(box.maxX, box.maxY, box.maxZ));
        const QQuaternion q = frameOf(w);
        const Box3f turned = [&] {
            const QVector3D t[2] = {q.rotatedVector(foot), q.rotatedVector(end)};
            return boxOf(t, 2);
        }();
        bool found = false;
        QVector3D nearest;
        for (size_t t = 0; t + 2 < triangleScratch.size(); t += 3) {
            const QVector3D* tri = &triangleScratch[t];
            const QVector3D rt[3] = {q.rotatedVector(tri[0]), q.rotatedVector(tri[1]), q.rotatedVector(tri[2])};
            // The turned frame serves just this quick rejection; the intersection itself is
            // computed in mesh coordinates.
            if (!boxOf(rt, 3).intersects(turned))
                continue;
            QVector3D hit;
            if (segmentTriangleIntersection(foot, end, tri, QVector3D::normal(tri[0], tri[1], tri[2]), hit, tolerance,
                                            true)
                && (!found || (hit - foot).lengthSquared() < (nearest - foot).lengthSquared())) {
                // Keeps the hit closest to the foot, as a leg cannot pass through one surface to
                // stand on a deeper one.
                nearest = hit;
                found = true;
            }
        }
        if (!found)
            continue;
        const QVector3D wv = (foot - nearest).normalized();
        TailLeg leg;
        if (withBall) {
            leg.ballInner = nearest - wv * g;
            leg.ballOuter = nearest + wv * (ballLength - g);
            leg.tailEnd = (leg.ballInner + leg.ballOuter) / 2.0f;
        } else {
            leg.tailEnd = nearest - wv * g;
        }
        // A blocked leg drops its ray from the candidates, so the choice below sees free rays
        // alone.
        if (tipCollides(leg.tailEnd, foot, legRadius, ratio, false, false))
            continue;
        byRay[size_t(j)] = leg;
        candidates.push_back(j);
    }

    for (int j : chooseLegRays(candidates, count))
        legs.push_back(byRay[size_t(j)]);
    return legs;
}

std::vector<int> AddSupportCtx::chooseLegRays(const std::vector<int>& candidates, int count)
{
    if (int(candidates.size()) < count)
        return candidates;
    // Wraps ray numbers around the circle. The % operator keeps the sign, so -2 first stays -2 and
    // becomes 6 through the added 8.
    auto ray = [](int j) { return ((j % 8) + 8) % 8; };
    auto has = [&](int j) { return std::find(candidates.begin(), candidates.end(), ray(j)) != candidates.end(); };
    // Legs spread as evenly around the foot as the free rays allow.
    if (count == 3 || count == 2) {
        // Steps are eighths of a turn, best spread first. Three legs try gaps of 135, 135 and 90
        // degrees, then 90, 90 and 180; two legs try 180 degrees, then 135.
        const int steps[2] = {count == 3 ? 3 : 4, count == 3 ? 2 : 3};
        for (int s : steps)
            for (int j : candidates) {
                // With candidates 0, 3, 5, 6 and step 3, ray 0 finds 5 and 3 free, and the legs
                // become 0, 5, 3.
                if (count == 3 && has(j - s) && has(j + s))
                    return {j, ray(j - s), ray(j + s)};
                if (count == 2 && has(j + s))
                    return {j, ray(j + s)};
            }
    }
    // When no spread fits, the first count - 1 candidates serve, but at least one. Rays 0, 1, 2, 3
    // with count 3 match neither step and give 0 and 1; a count of 1 gives the first candidate.
    const int n = std::min(std::max(count - 1, 1), int(candidates.size()));
    return std::vector<int>(candidates.begin(), candidates.begin() + n);
}

void AddSupportCtx::tipBallPoints(const QVector3D& p, const QVector3D& dir, float depth, QVector3D& inner,
                                  QVector3D& outer, QVector3D& middle) const
{
    // dir has to be of unit length for the depth and diameter to hold. With diameter 0.8 and depth
    // 0.2 the ends lie at -0.2 and 0.6 along dir, and the middle at 0.2.
    inner = p - dir * depth;
    outer = p + dir * (float(SupportPara::getInstance()->supportTouchTipDiameter) - depth);
    middle = (inner + outer) / 2.0f;
}

void AddSupportCtx::tailLegPoints(const QVector3D& contact, const QVector3D& dir, float length, QVector3D& inner,
                                  QVector3D& outer, QVector3D& middle) const
{
    // The same layout as in tipBallPoints, but the sinking depth comes from the tail settings and
    // the caller gives the length. Length 1 and depth 0.1 place the ends at -0.1 and 0.9, the
    // middle at 0.4.
    const float g = float(SupportPara::getInstance()->supportTailTouchDepth);
    inner = contact - dir * g;
    outer = contact + dir * (length - g);
    middle = (inner + outer) / 2.0f;
}
