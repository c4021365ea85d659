#include "picture/PathUtility.h"

#include "core/Model.h"
#include "core/PathUtils.h"
#include "geometry/ContourNesting.h"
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
    Loops cur = input;
    resolveOutlines(cur);
    addCap(model, cur, baseZ, false);

    const int bands = int(height + 1.0f);
    for (int band = 0; band < bands; ++band) {
        const float z0 = band == 0 ? baseZ : baseZ + float(band) / float(bands) * height;
        const float z1 = band + 1 == bands ? baseZ + height : baseZ + float(band + 1) / float(bands) * height;
        ContourNesting nesting;
        nesting.build(cur, false, false, {});
        if (cur.empty()) {
            qCWarning(pictureLog) << "Error genMeshSimple 0";
            continue;
        }
        Loops next = cur;
        if (tapered) {
            PolygonOffsetter grower(kGridScale, false);
            grower.offsetBothSides(cur, double(offset) / bands, 0.8, 0.05);
            next.clear();
            grower.getResult(next);
            for (int k = int(next.size()) - 1; k >= 0; --k) {
                if (std::abs(printerHelper::polygonArea(next[size_t(k)])) < 0.1)
                    next.erase(next.begin() + k);
                else
                    printerHelper::removeClosePoints2f(next[size_t(k)], kMergeDistance);
            }
        }
        TriangulateTwoLayerPaths walls;
        walls.triangulate(cur, z0, next, z1, true, QVector3D(0, 0, -1));
        for (const WallTri& t : walls.triangles)
            model->_m_mesh.addTriangle(t.a, t.b, t.c);
        cur = next;
    }
    addCap(model, cur, baseZ + height, true);
}

void PathUtility::resolveOutlines(std::vector<std::vector<QVector2D>>& loops)
{
    PolygonOffsetter resolver(kGridScale, false);
    resolver.setPaths(loops);
    loops.clear();
    resolver.getResult(loops);
    dropEmptyLoops(loops);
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
