#include "picture/PathUtility.h"

#include "core/Model.h"
#include "core/PathContainment.h"
#include "core/PathUtils.h"
#include "geometry/ContourNesting.h"
#include "geometry/GridCoordinate.h"
#include "geometry/PolylineSimplifier.h"
#include "geometry/PolygonOffsetter.h"
#include "geometry/Triangulate.h"
#include "geometry/TriangulateTwoLayerPaths.h"
#include "picture/PictureLog.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Loops = std::vector<std::vector<QVector2D>>;

constexpr double kTaperThreshold = 0.005;
constexpr float kMergeDistance = 0.1f;
constexpr double kGridScale = 200.0;
constexpr int kInsideMask = 4;

// Half a cell of the integer grid: a loop on the grid that encloses anything
// encloses at least this much.
constexpr double kSmallestGridArea = 0.5 / (kGridScale * kGridScale);

// A float that the kernel's truncating intake reads back as this grid value.
float onGrid(int value)
{
    return float((value + (value >= 0 ? 0.5 : -0.5)) / kGridScale);
}

// The offsetter hands back grid points as value / scale, which the
// truncating intake reads back one unit short whenever the float rounds
// toward zero: two runs of an outline one unit apart then fall onto one
// line and the caps fill the sliver between them on one side only.
void keepOnGrid(Loops& loops)
{
    for (std::vector<QVector2D>& loop : loops)
        for (QVector2D& p : loop)
            p = QVector2D(onGrid(int(std::lround(double(p.x()) * kGridScale))),
                          onGrid(int(std::lround(double(p.y()) * kGridScale))));
}

// A stroke thinner than the point merge leaves a loop of one or two points or
// of points on one line: it encloses nothing, gets no cap, and its walls
// would stand as a one-sided fin that opens the solid.
void dropEmptyLoops(Loops& loops)
{
    loops.erase(std::remove_if(loops.begin(), loops.end(),
                               [](const std::vector<QVector2D>& loop) {
                                   return loop.size() < 3
                                          || std::abs(printerHelper::polygonArea(loop)) < kSmallestGridArea;
                               }),
                loops.end());
}

// The next band's loops: the offset of these by one band's share of the
// taper, with the slivers dropped, or the same loops without a taper.
Loops nextBand(const Loops& cur, bool tapered, double step)
{
    if (!tapered)
        return cur;
    PolygonOffsetter grower(kGridScale, false);
    grower.offsetBothSides(cur, step, 0.8, 0.05);
    Loops next;
    grower.getResult(next);
    for (int k = int(next.size()) - 1; k >= 0; --k) {
        if (std::abs(printerHelper::polygonArea(next[size_t(k)])) < 0.1)
            next.erase(next.begin() + k);
        else
            printerHelper::removeClosePoints2f(next[size_t(k)], kMergeDistance);
    }
    dropEmptyLoops(next);
    return next;
}

// The grid points where the loops of two neighbouring bands cross or touch,
// found the way the wall builder finds them.
std::vector<Vec2i> crossingsOf(const Loops& lower, const Loops& upper)
{
    Triangulate intake(kGridScale, false);
    std::vector<Vec2i> segments;
    for (const Loops* layer : {&lower, &upper}) {
        Loops copy = *layer;
        for (std::vector<QVector2D>& loop : copy)
            printerHelper::removeClosePoints2f(loop, 0.002f);
        intake.clear();
        intake.preprocessPaths(copy, true);
        segments.insert(segments.end(), intake.segPnts.begin(), intake.segPnts.end());
    }
    intake.clear();
    intake.setRecordSplitPnts(true);
    intake.preprocessPathSegs(segments, true);
    return intake.splitPnts;
}

// Adds the points that lie inside one of the loop's edges (within a grid
// unit) as corners of that edge, in order along it.
void insertOnEdges(std::vector<QVector2D>& loop, const std::vector<Vec2i>& points)
{
    std::vector<QVector2D> out;
    for (size_t i = 0; i < loop.size(); ++i) {
        const QVector2D& a = loop[i];
        const QVector2D& b = loop[(i + 1) % loop.size()];
        out.push_back(a);
        Vec2i ga, gb;
        if (!GridCoordinate::toGrid(a, kGridScale, ga) || !GridCoordinate::toGrid(b, kGridScale, gb))
            continue;
        const double ex = double(gb.x) - ga.x, ey = double(gb.y) - ga.y;
        const double length2 = ex * ex + ey * ey;
        std::vector<std::pair<double, Vec2i>> inside;
        for (const Vec2i& p : points) {
            if (p == ga || p == gb)
                continue;
            const double px = double(p.x) - ga.x, py = double(p.y) - ga.y;
            const double along = ex * px + ey * py;
            const double across = ex * py - ey * px;
            if (along > 0.0 && along < length2 && across * across <= length2)
                inside.emplace_back(along, p);
        }
        std::sort(inside.begin(), inside.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
        for (const auto& [along, p] : inside)
            out.emplace_back(onGrid(p.x), onGrid(p.y));
    }
    loop.swap(out);
}

// Where the loops of two bands cross, the wall builder puts corners on
// both; the same corners must be on the loops the caps and the other bands
// are built from, or their edges would pass by them.
void shareCrossings(Loops& lower, Loops& upper)
{
    const std::vector<Vec2i> points = crossingsOf(lower, upper);
    if (points.empty())
        return;
    for (Loops* layer : {&lower, &upper})
        for (std::vector<QVector2D>& loop : *layer)
            insertOnEdges(loop, points);
}

void addCap(Model* model, const Loops& loops, float z, bool facingUp)
{
    Triangulate triangulator(kGridScale, false);
    triangulator.triangulatePaths(loops, true);
    std::vector<QVector2D> corners;
    triangulator.getTriPnts(kInsideMask, corners);
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        const QVector3D a(corners[i], z), b(corners[i + 1], z), c(corners[i + 2], z);
        if (facingUp)
            model->_m_mesh.addTriangle(a, b, c);
        else
            model->_m_mesh.addTriangle(c, b, a);
    }
}

// Whether a point lies in the material of the outer loop: inside it and
// outside each of its holes.
bool inMaterial(const QVector2D& p, const Loops& loops, const ContourNesting& nesting, size_t outer)
{
    if (!printerHelper::pointInPolygon2f(p, loops[outer]))
        return false;
    for (int hole : nesting.children[outer])
        if (printerHelper::pointInPolygon2f(p, loops[size_t(hole)]))
            return false;
    return true;
}

// While the outline shrinks, a stroke thinner than the taper ends inside a
// band: nothing of the next band lies in its material. Its outer loop and
// holes are split off, to be closed by a cap facing up, since the walls to
// the next band would face it down, as the underside of an overhang.
void splitEndingShapes(const Loops& cur, const Loops& next, Loops& kept, Loops& ended)
{
    Loops oriented = cur;
    ContourNesting nesting;
    nesting.build(oriented, false, false, {});
    std::vector<bool> ends(cur.size(), false);
    for (size_t k = 0; k < cur.size(); ++k) {
        if (nesting.depth[k] % 2 != 0)
            continue;
        const bool continues = std::any_of(next.begin(), next.end(), [&](const std::vector<QVector2D>& loop) {
            return std::any_of(loop.begin(), loop.end(),
                               [&](const QVector2D& p) { return inMaterial(p, cur, nesting, k); });
        });
        if (continues)
            continue;
        ends[k] = true;
        for (int hole : nesting.children[k])
            ends[size_t(hole)] = true;
    }
    for (size_t k = 0; k < cur.size(); ++k)
        (ends[k] ? ended : kept).push_back(cur[k]);
}

// Points closer than this in both x and y are one point.
constexpr float kSamePoint = 0.002f;
// Directions within 2 degrees of each other count as straight on.
const float kStraightCosine = float(std::cos(0.034906584));

bool samePoint(const QVector2D& a, const QVector2D& b)
{
    return std::abs(a.x() - b.x()) <= kSamePoint && std::abs(a.y() - b.y()) <= kSamePoint;
}

QVector2D direction(const QVector2D& from, const QVector2D& to)
{
    return (to - from).normalized();
}

void dropRepeatedPoints(QVector<QVector2D>& points)
{
    for (int i = 1; i < points.size();) {
        if (samePoint(points.at(i), points.at(i - 1)))
            points.remove(i);
        else
            ++i;
    }
    while (points.size() > 1 && samePoint(points.last(), points.first()))
        points.removeLast();
}

void dropStraightOnPoints(QVector<QVector2D>& points)
{
    for (int i = 1; i < points.size(); ++i) {
        const QVector2D v = direction(points.at(i - 1), points.at(i));
        while (i + 1 < points.size() &&
               QVector2D::dotProduct(v, direction(points.at(i), points.at(i + 1))) > kStraightCosine)
            points.remove(i);
    }
}

// The first point may lie on the straight line from the last point to the
// second. The direction is taken again after each removal: kept from the
// first point, it would also take the corner that follows.
void dropStraightOnStart(QVector<QVector2D>& points)
{
    while (points.size() > 3 && QVector2D::dotProduct(direction(points.at(1), points.at(0)),
                                                      direction(points.at(0), points.last())) > kStraightCosine)
        points.removeFirst();
}

} // namespace

void PathUtility::genMeshSimple(Model* model, QVector<QVector<QVector2D>> outlines, float baseZ, float height,
                                float offset)
{
    const bool tapered = std::abs(double(offset)) > kTaperThreshold;
    Loops input;
    for (const QVector<QVector2D>& outline : outlines) {
        std::vector<QVector2D> loop(outline.begin(), outline.end());
        printerHelper::removeClosePoints2f(loop, kMergeDistance);
        input.push_back(loop);
    }
    const int bands = int(height + 1.0f);
    std::vector<Loops> levels(1, input);
    resolveOutlines(levels[0]);
    for (int band = 0; band < bands; ++band) {
        Loops& cur = levels[size_t(band)];
        ContourNesting nesting;
        nesting.build(cur, false, false, {});
        if (cur.empty())
            qCWarning(pictureLog) << "Error genMeshSimple 0";
        levels.push_back(cur.empty() ? cur : nextBand(cur, tapered, double(offset) / bands));
    }
    if (tapered)
        for (size_t k = 0; k + 1 < levels.size(); ++k)
            shareCrossings(levels[k], levels[k + 1]);

    Loops bottom = levels.front();
    for (int band = 0; band < bands; ++band) {
        if (levels[size_t(band)].empty())
            continue;
        const float z0 = band == 0 ? baseZ : baseZ + float(band) / float(bands) * height;
        const float z1 = band + 1 == bands ? baseZ + height : baseZ + float(band + 1) / float(bands) * height;
        Loops kept = levels[size_t(band)];
        if (tapered && offset < 0.0f) {
            Loops ended;
            kept.clear();
            splitEndingShapes(levels[size_t(band)], levels[size_t(band) + 1], kept, ended);
            // A shape that ends in the first band has no height at all.
            if (band == 0)
                bottom = kept;
            else if (!ended.empty())
                addCap(model, ended, z0, true);
            if (kept.empty())
                continue;
        }
        TriangulateTwoLayerPaths walls;
        walls.triangulate(kept, z0, levels[size_t(band) + 1], z1, true, QVector3D(0, 0, -1));
        for (const WallTri& t : walls.triangles)
            model->_m_mesh.addTriangle(t.a, t.b, t.c);
    }
    addCap(model, levels.back(), baseZ + height, true);
    addCap(model, bottom, baseZ, false);
}

void PathUtility::resolveOutlines(std::vector<std::vector<QVector2D>>& loops)
{
    PolygonOffsetter resolver(kGridScale, false);
    resolver.setPaths(loops);
    loops.clear();
    resolver.getResult(loops);
    keepOnGrid(loops);
    dropEmptyLoops(loops);
}

bool PathUtility::outlinesCross(const std::vector<std::vector<QVector2D>>& loops)
{
    Triangulate intake(kGridScale, false);
    intake.setRecordSplitPnts(true);
    intake.preprocessPaths(loops, true);
    return !intake.splitPnts.empty();
}

void PathUtility::simplifyPolyline(QVector<QVector2D>& points, bool closed)
{
    dropRepeatedPoints(points);
    const double step = points.size() >= 2 ? double(points.at(0).distanceToPoint(points.at(1))) : 0.0;
    dropStraightOnPoints(points);
    dropStraightOnStart(points);
    if (points.size() <= 3)
        return;
    PolylineSimplifier simplifier;
    simplifier.setTolerance(float(step * 1.9));
    const std::vector<QVector2D> in(points.begin(), points.end());
    std::vector<QVector2D> out;
    if (closed)
        simplifier.simplifyClosed(in, out);
    else
        simplifier.simplifyOpen(in, out);
    points = QVector<QVector2D>(out.begin(), out.end());
}
