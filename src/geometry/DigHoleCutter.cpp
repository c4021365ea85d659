/*
 * Describes a drill body as a tapered prism between two rings and measures how it passes through a
 * hollow mesh. Build lays out the rings and resets all results, collectNearby turns the triangles
 * around the body into records, findEntryAndExit follows the axis through them and
 * longEdgesPierceShell follows the prism's long edges. The hits then set the depth from cutDepth,
 * at which solid can produce the closed body. The axis must be followed before the long edges,
 * because its beyondExitDepth limits how deep their hits may lie.
 */
#include "geometry/DigHoleCutter.h"

#include <algorithm>
#include <cmath>

#include "core/DistanceQueries.h"
#include "core/MeshTopology.h"
#include "core/printerHelper.h"

using namespace printerHelper;

namespace {

// Entry and exit closer than this along the axis are one surface.
constexpr double minimumWall = 0.01;
// The cut reaches at least this far past the deepest cavity hit of a long edge.
constexpr double cutMargin = 0.05;

// v turned about the unit axis a by theta (right-hand rule).
QVector3D rotated(const QVector3D& v, const QVector3D& a, double theta)
{
    const float c = float(std::cos(theta)), s = float(std::sin(theta));
    return c * v + s * QVector3D::crossProduct(a, v) + (1.0f - c) * QVector3D::dotProduct(a, v) * a;
}

// One crossing of a segment with a record. The triangle is borrowed, not owned, and distance is
// measured from the segment's start, so it is only comparable between hits on one segment.
struct AxisHit
{
    DigHoleTriTreeData* triangle;
    double distance;
    QVector3D point;
};

// The records the segment crosses, nearest to a first.
std::vector<AxisHit> hitsAlong(const QVector3D& a, const QVector3D& b, const std::vector<DigHoleTriTreeData*>& nearby)
{
    std::vector<AxisHit> hits;
    for (DigHoleTriTreeData* t : nearby) {
        QVector3D hit;
        if (DigHoleCutter::segmentCutsTriangle(a, b, t->corners, t->normal, hit, DigHoleCutter::crossingTolerance))
            hits.push_back({t, manhattanDistance3f(a, hit), hit});
    }
    // A stable sort keeps hits at equal distance, such as those on an edge shared by two
    // triangles, in the order of nearby, so the same input picks the same triangle each time.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const AxisHit& x, const AxisHit& y) { return x.distance < y.distance; });
    return hits;
}

// Index of the first hit facing out (toward out) and of the first facing in
// beyond it; -1 for what is missing.
std::pair<int, int> outerAndInner(const std::vector<AxisHit>& hits, const QVector3D& out)
{
    int outer = -1;
    for (int i = 0; i < int(hits.size()); ++i)
        if (QVector3D::dotProduct(hits[size_t(i)].triangle->normal, out) > 0) {
            outer = i;
            break;
        }
    if (outer < 0)
        return {-1, -1};
    // Starts after the outer hit and asks for more than minimumWall between the two. With the
    // outer hit at 2.0, an inward one at 2.005 is passed over and one at 3.0 is taken.
    for (int i = outer + 1; i < int(hits.size()); ++i)
        if (hits[size_t(i)].distance > hits[size_t(outer)].distance + minimumWall
            && QVector3D::dotProduct(hits[size_t(i)].triangle->normal, out) < 0)
            return {outer, i};
    return {outer, -1};
}

// Index of the first hit facing in, where a long edge passes into the
// cavity; -1 when there is none. A long edge may start inside the material
// (where the surface rises around a hole drilled in a hollow), so it need
// not cross a surface facing out first; one facing in closer than the
// thinnest wall behind such a crossing is the same surface doubled.
int cavityHit(const std::vector<AxisHit>& hits, const QVector3D& out)
{
    // With an outward hit at 1.0 and inward ones at 1.005 and 3.0 the result is the third hit.
    // With an inward hit at 0.4 and nothing facing out before it, the result is that first hit.
    int outer = -1;
    for (int i = 0; i < int(hits.size()); ++i) {
        const float facing = QVector3D::dotProduct(hits[size_t(i)].triangle->normal, out);
        if (facing > 0 && outer < 0)
            outer = i;
        else if (facing < 0 && (outer < 0 || hits[size_t(i)].distance > hits[size_t(outer)].distance + minimumWall))
            return i;
    }
    return -1;
}

} // namespace

// A count of -1 leaves the choice to type: 6 sides for type 1, 4 for type 2 and 50 for the rest.
// Any other count is raised to at least 3, the fewest corners a ring can have.
int DigHoleCutter::sidesFor(int count, int type)
{
    if (count != -1)
        return std::max(3, count);
    return type == 1 ? 6 : type == 2 ? 4 : 50;
}

void DigHoleCutter::build(const Params& p)
{
    const double lead = p.perspective == 1 ? 0.6 : 0.3;
    // The floor of 0.1 keeps the divisions by s finite and the radii above zero for a size of zero
    // or less.
    const double s = std::max(0.1f, p.size);
    const double depthRatio = p.maxDepth / s;
    // The near ring stands in front of the hole point and the far ring behind it, so the axis runs
    // into the model, against holeDir. With a unit holeDir, size 2, lead 0.3 and maxDepth 10, it
    // starts 0.6 in front and is 10.6 long.
    nearCentre = p.holePoint + float(s * lead) * p.holeDir;
    farCentre = p.holePoint - p.maxDepth * p.holeDir;
    const QVector3D span = farCentre - nearCentre;
    axis = span.normalized();
    cutterLength = span.length();
    segmentCount = sidesFor(p.segmentCount, p.type);
    const int n = segmentCount;

    QVector3D reference;
    double startAngle = 0;
    if (p.segmentCount != -1) {
        // Takes the part of viewUp that lies across the axis, so the polygon stands upright as
        // seen in the view. For an even count the extra half step puts a flat side there instead
        // of a corner: 45 degrees for a square.
        reference = (p.viewUp - axis * QVector3D::dotProduct(p.viewUp, axis)).normalized();
        startAngle = p.rotation + (n % 2 == 0 ? M_PI / n : 0.0);
    }
    // Reached in two cases: no count was given, so no reference was set, or viewUp runs along the
    // axis and nothing of it is left across.
    if (reference.isNull()) {
        // The world axis most nearly across the hole gives a stable start corner.
        const QVector3D world[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        int best = 0;
        for (int k = 1; k < 3; ++k)
            if (std::fabs(QVector3D::dotProduct(span, world[k])) < std::fabs(QVector3D::dotProduct(span, world[best])))
                best = k;
        reference = QVector3D::crossProduct(span, world[best]).normalized();
    }

    const double f = p.farScale;
    // The taper's scale at the hole point, between 1 at the near ring and f at the far one;
    // dividing by it makes the width there equal to the size asked for. With s 2, lead 0.3,
    // depthRatio 2.7 and f 0.5, k is 0.95 and r0 about 1.053, so the radius at the hole point is
    // 1.
    const double k = (1.0 - f) * depthRatio / (lead + depthRatio) + f;
    const double r0 = s / (2.0 * k);
    const double r1 = f * r0;
    ringDirs.resize(size_t(n));
    nearRing.resize(size_t(n));
    farRing.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        ringDirs[size_t(i)] = rotated(reference, axis, -startAngle - 2.0 * M_PI * i / n).normalized();
        nearRing[size_t(i)] = nearCentre + float(r0) * ringDirs[size_t(i)];
        farRing[size_t(i)] = farCentre + float(r1) * ringDirs[size_t(i)];
    }
    // Seeded crosswise, first hits at the far end and last hits at the near end, so that the first
    // real hit on an edge replaces both.
    firstHits = farRing;
    lastHits = nearRing;
    sideNormals.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        // With the corners in this order the normals point in toward the axis. They are not
        // brought to unit length.
        sideNormals[size_t(i)] = QVector3D::crossProduct(farRing[size_t(j)] - nearRing[size_t(i)],
                                                         farRing[size_t(i)] - nearRing[size_t(i)]);
    }
    nearRadius = (nearRing[0] - nearCentre).length();
    farRadius = (farRing[0] - farCentre).length();
    box.setEmpty();
    for (int i = 0; i < n; ++i) {
        box.extend(nearRing[size_t(i)]);
        box.extend(farRing[size_t(i)]);
    }
    // The margin also brings in triangles that only touch the body or lie just beside it.
    box.expand(0.1);
    entryTriangle = exitTriangle = nullptr;
    // With no exit found, both depths stand at the full length, and cutDepth then returns the full
    // length.
    exitDepth = beyondExitDepth = cutterLength;
}

// The topology is rebuilt for the current box, and each record's index refers to its triangles, so
// it holds only until the next rebuild. The records belong to out; the searches take plain
// pointers to them, and entryTriangle and exitTriangle keep such pointers, so out must outlive
// their use.
void DigHoleCutter::collectNearby(ElementMesh* mesh, MeshTopology& topology,
                                  std::vector<std::unique_ptr<DigHoleTriTreeData>>& out) const
{
    topology.reset();
    topology.buildFromBox(mesh, &box);
    topology.buildEdgeMap(nullptr, 0, 0);
    out.clear();
    for (size_t i = 0; i < topology.triangles.size(); ++i) {
        auto record = std::make_unique<DigHoleTriTreeData>();
        record->index = int(i);
        for (int c = 0; c < 3; ++c)
            record->corners[c] = topology.vertices[size_t(topology.triangles[i].v[c])];
        record->normal = QVector3D::normal(record->corners[0], record->corners[1], record->corners[2]);
        out.push_back(std::move(record));
    }
}

bool DigHoleCutter::isOutsideCutter(const QVector3D& p, double shrink) const
{
    // Distance from the far centre along the axis, which picks the cross-section level with p. The
    // section's radius runs evenly from farRadius at 0 to nearRadius at cutterLength: with radii 1
    // and 2 and length 10, a point 5 up is compared with a section of radius 1.5, less shrink.
    const double o = std::fabs(QVector3D::dotProduct(p - farCentre, axis));
    const QVector3D foot = farCentre - float(o) * axis;
    const double r = o / cutterLength * (nearRadius - farRadius) + farRadius - shrink;
    const int n = segmentCount;
    QVector3D nearest;
    double best = 1e9;
    for (int i = 0; i < n; ++i) {
        const QVector3D a = foot + float(r) * ringDirs[size_t(i)];
        const QVector3D b = foot + float(r) * ringDirs[size_t((i + 1) % n)];
        QVector3D c;
        const double d = distancePointToSegment3f(p, a, b, c);
        if (d < best) {
            best = d;
            nearest = c;
        }
    }
    // A point practically on the section's outline counts as touching the cutter, not as outside
    // it.
    if (nearlyEqual3f(p, nearest, 0.002))
        return false;
    // Outside when the way to the nearest section point leads toward the axis.
    const QVector3D far = p + 20.0f * (nearest - p);
    QVector3D x;
    // For a point inside the section the way to the outline leads off from the axis, so the
    // closest spot to foot on that line is p itself. From outside the line comes nearer to the
    // axis first, and the closest spot lies away from p.
    closestPointOnSegment(foot, p, far, x);
    return !nearlyEqual3f(x, p, 0.002);
}

// Corners outside are not enough, since a large triangle can span the whole body. The triangle's
// edges are therefore tested against the prism's sides, and the prism's long edges against the
// triangle, which catches a body passing through its middle without touching an edge.
bool DigHoleCutter::isTriangleClear(const QVector3D* c) const
{
    for (int k = 0; k < 3; ++k)
        if (!isOutsideCutter(c[k], 0.002))
            return false;
    const int n = segmentCount;
    QVector3D hit;
    for (int j = 0; j < n; ++j) {
        const int j1 = (j + 1) % n;
        const QVector3D a = nearRing[size_t(j)], b = farRing[size_t(j)];
        const QVector3D d = nearRing[size_t(j1)], e = farRing[size_t(j1)];
        const QVector3D faceNormal = QVector3D::crossProduct(b - a, d - a).normalized();
        // The near and far edges of a side are parallel, so the side is flat and its two halves
        // can share one normal.
        const QVector3D first[3] = {a, b, d}, second[3] = {d, b, e};
        for (int k = 0; k < 3; ++k) {
            const QVector3D& p = c[k];
            const QVector3D& q = c[(k + 1) % 3];
            if (segmentCutsTriangle(p, q, first, faceNormal, hit, DigHoleCutter::crossingTolerance)
                || segmentCutsTriangle(p, q, second, faceNormal, hit, DigHoleCutter::crossingTolerance))
                return false;
        }
    }
    const QVector3D normal = QVector3D::normal(c[0], c[1], c[2]);
    for (int j = 0; j < n; ++j)
        if (segmentCutsTriangle(nearRing[size_t(j)], farRing[size_t(j)], c, normal, hit, DigHoleCutter::crossingTolerance))
            return false;
    return true;
}

bool DigHoleCutter::segmentCutsTriangle(const QVector3D& a, const QVector3D& b, const QVector3D* corners,
                                        const QVector3D& normal, QVector3D& hit, double tolerance)
{
    Box3f segmentBox = Box3f::fromTwoPoints(a, b, false);
    Box3f triangleBox;
    triangleBoundingBox(corners[0], corners[1], corners[2], triangleBox);
    if (!segmentBox.intersects(triangleBox))
        return false;
    // An end exactly in the plane counts as not above it. Two segments that meet in the plane and
    // pass through it therefore give one crossing between them, not two.
    const bool aAbove = QVector3D::dotProduct(a - corners[0], normal) > 0;
    const bool bAbove = QVector3D::dotProduct(b - corners[0], normal) > 0;
    if (aAbove == bAbove)
        return false;
    // The ends lie on different sides here, so the divisor is not zero. Ends 3 above and 1 below
    // give t = -3 / -4 = 0.75.
    const double t = double(QVector3D::dotProduct(corners[0] - a, normal)) / double(QVector3D::dotProduct(b - a, normal));
    hit = a + float(t) * (b - a);
    // The hit is written before this last test, so callers may use it only when the result is
    // true.
    return pointInTriangleTol(hit, corners, normal, tolerance);
}

bool DigHoleCutter::findEntryAndExit(const std::vector<DigHoleTriTreeData*>& nearby)
{
    const std::vector<AxisHit> hits = hitsAlong(nearCentre, farCentre, nearby);
    // Out is the reverse of the axis, back toward the near ring. The entry is where the axis goes
    // into the wall, the exit where it comes out into the cavity. The entry may be set even though
    // the result is false.
    const auto found = outerAndInner(hits, -axis);
    entryTriangle = found.first >= 0 ? hits[size_t(found.first)].triangle : nullptr;
    exitTriangle = found.second >= 0 ? hits[size_t(found.second)].triangle : nullptr;
    if (!exitTriangle)
        return false;
    const AxisHit& exit = hits[size_t(found.second)];
    // Depths are measured along the axis from the near centre, unlike the hit distances, so they
    // can be compared with those of the long edges.
    exitDepth = QVector3D::dotProduct(exit.point - nearCentre, axis);
    beyondExitDepth = cutterLength;
    // Looks for the next surface clearly behind the exit, whichever way it faces. If there is
    // none, the cavity counts as open down to the end of the cutter.
    for (size_t i = size_t(found.second) + 1; i < hits.size(); ++i)
        if (hits[i].distance > exit.distance + minimumWall) {
            beyondExitDepth = QVector3D::dotProduct(hits[i].point - nearCentre, axis);
            break;
        }
    return true;
}

// Widens the stretch of material known for edge j, measured from its near corner: a nearer hit
// moves the start and a farther one moves the end.
void DigHoleCutter::updateHitRange_(const QVector3D& h, int j)
{
    const QVector3D& start = nearRing[size_t(j)];
    if (manhattanDistance3f(start, firstHits[size_t(j)]) > manhattanDistance3f(start, h))
        firstHits[size_t(j)] = h;
    if (manhattanDistance3f(start, h) > manhattanDistance3f(start, lastHits[size_t(j)]))
        lastHits[size_t(j)] = h;
}

bool DigHoleCutter::longEdgesPierceShell(const std::vector<DigHoleTriTreeData*>& nearby)
{
    // One edge that fails ends the search, and the ranges of the edges before it have been widened
    // by then. Build resets them for the next try.
    for (int j = 0; j < segmentCount; ++j) {
        const std::vector<AxisHit> hits = hitsAlong(nearRing[size_t(j)], farRing[size_t(j)], nearby);
        const int inner = cavityHit(hits, -axis);
        if (inner < 0)
            return false;
        // Deeper than the surface beyond the cavity on the axis, the hit is
        // not the wall the hole drains through: cutting to it would drill
        // into the cavity's far side, or through the model.
        const QVector3D& entry = hits[size_t(inner)].point;
        if (QVector3D::dotProduct(entry - nearCentre, axis) > beyondExitDepth)
            return false;
        // The material the edge crosses begins at its first hit, or at its
        // near corner when that lies inside already.
        updateHitRange_(inner > 0 ? hits.front().point : nearRing[size_t(j)], j);
        updateHitRange_(entry, j);
    }
    return true;
}

double DigHoleCutter::cutDepth() const
{
    // Aims for the middle of the cavity on the axis, then goes deeper if a long edge needs it, but
    // not past the body's end. Exit at 3 and next surface at 9 give 6; a long edge that breaks
    // through at 7 raises this to 7.05.
    double depth = 0.5 * (exitDepth + beyondExitDepth);
    for (const QVector3D& h : lastHits)
        depth = std::max(depth, double(QVector3D::dotProduct(h - nearCentre, axis)) + cutMargin);
    return std::min(depth, cutterLength);
}

QVector3D DigHoleCutter::ringPoint_(int i, double depth) const
{
    // The radius changes evenly with depth: depth 0 gives a corner of the near ring and
    // cutterLength one of the far ring.
    const double r = nearRadius + (farRadius - nearRadius) * depth / cutterLength;
    return nearCentre + float(depth) * axis + float(r) * ringDirs[size_t(i)];
}

DigHoleCutter::TriangleList DigHoleCutter::solid(double depth) const
{
    depth = std::min(depth, cutterLength);
    const int n = segmentCount;
    const QVector3D endCentre = nearCentre + float(depth) * axis;
    TriangleList out;
    // Compares the triangle's own normal with the wanted outward direction and swaps two corners
    // if they disagree, so the calls below need not care about the order of their corners.
    auto add = [&out](const QVector3D& a, const QVector3D& b, const QVector3D& c, const QVector3D& outward) {
        if (QVector3D::dotProduct(QVector3D::crossProduct(b - a, c - a), outward) >= 0)
            out.insert(out.end(), {a, b, c});
        else
            out.insert(out.end(), {a, c, b});
    };
    // Each side gives two triangles for its wall and one for each cap, so a body with 50 sides has
    // 200 triangles, or 600 points in the list.
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        const QVector3D n0 = ringPoint_(i, 0), n1 = ringPoint_(j, 0);
        const QVector3D f0 = ringPoint_(i, depth), f1 = ringPoint_(j, depth);
        // The sum of two neighbouring ring directions points out through the middle of the side
        // between them; only its direction matters to add.
        const QVector3D side = ringDirs[size_t(i)] + ringDirs[size_t(j)];
        add(n0, n1, f1, side);
        add(n0, f1, f0, side);
        add(nearCentre, n1, n0, -axis);
        add(endCentre, f0, f1, axis);
    }
    return out;
}
