/*
 * Keeps a cleaned copy of the 3D loops and a map from grid position to loop point, so that the
 * triangulation can run purely on integers. triangulate() fills both and feeds the grid segments
 * to the triangulator; getTriangles() then turns grid corners back into the stored points. The map
 * holds indices into loops, so loops must stay unchanged between the two calls.
 */
#include "geometry/LoopTriangulator.h"

#include <QQuaternion>

#include "core/PathUtils.h"
#include "core/printerHelper.h"
#include "geometry/DelaunayTriangulate.h"
#include "geometry/Triangulate.h"

namespace {

constexpr double gridScale = 200.0;
constexpr float closeTol = 0.002f;

// Both casts go through uint32_t, or a negative y would be sign-extended over the x half: (1, -1)
// gives 0x00000001FFFFFFFF.
uint64_t gridKey(const Vec2i& p)
{
    return (uint64_t(uint32_t(p.x)) << 32) | uint32_t(p.y);
}

} // namespace

LoopTriangulator::LoopTriangulator() : triangulator(std::make_unique<Triangulate>(gridScale, false))
{
}

// Defined here because unique_ptr needs the complete Triangulate type to delete it, and the header
// only declares it.
LoopTriangulator::~LoopTriangulator() = default;

void LoopTriangulator::clear()
{
    loops.clear();
    ownerLoops.clear();
    pointMap.clear();
    secondMap.clear();
    triangulator->clear();
}

void LoopTriangulator::triangulate(const std::vector<Loop>& input, const QVector3D& normal,
                                   bool rotate)
{
    clear();
    loops = input;
    const QQuaternion toXY =
        rotate ? QQuaternion::rotationTo(normal, QVector3D(0, 0, 1)) : QQuaternion();
    std::vector<std::vector<Vec2i>> intLoops(loops.size());
    for (size_t li = 0; li < loops.size(); ++li) {
        // Removing points shifts the indices, so this comes before any index is stored in
        // pointMap.
        printerHelper::removeClosePoints3f(loops[li], closeTol);
        for (size_t pi = 0; pi < loops[li].size(); ++pi) {
            const QVector3D p = rotate ? toXY.rotatedVector(loops[li][pi]) : loops[li][pi];
            // The cast truncates toward zero: 1.2345 becomes 246 and -1.2345 becomes -246. Only
            // this grid copy is turned; loops keeps the unrotated coordinates.
            const Vec2i q(int32_t(p.x() * float(gridScale)), int32_t(p.y() * float(gridScale)));
            intLoops[li].push_back(q);
            // Points on the same grid position share one entry and the last one wins, as with x =
            // 1.001 and 1.004, which both give 200.
            pointMap[gridKey(q)] = (uint64_t(li) << 32) | uint32_t(pi);
        }
    }
    triangulateIntLoops_(intLoops);
}

void LoopTriangulator::triangulateIntLoops_(const std::vector<std::vector<Vec2i>>& intLoops)
{
    Triangulate& t = *triangulator;
    t.preprocessIntPaths(intLoops, true);
    t.delaunay->clear();
    for (size_t k = 0; k + 1 < t.segPnts.size(); k += 2) {
        int i = 0;
        int j = 0;
        t.delaunay->addEdgePnts(t.segPnts[k], t.segPnts[k + 1], i, j);
        // A segment whose ends became one vertex is no edge and gets no constraint.
        if (i != j)
            t.constraintEdges.insert(printerHelper::edgeKey(i, j));
    }
    t.delaunay->triangulate();
    t.run();
}

void LoopTriangulator::getTriangles(std::vector<QVector3D>& out, int mask) const
{
    out.clear();
    std::vector<Vec2i> corners;
    triangulator->getTriIntPnts(mask, corners);
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        QVector3D tri[3];
        bool known = true;
        for (size_t k = 0; k < 3 && known; ++k) {
            const auto it = pointMap.find(gridKey(corners[i + k]));
            known = it != pointMap.end();
            if (known)
                tri[k] = loops[size_t(it->second >> 32)][size_t(uint32_t(it->second))];
        }
        if (known)
            out.insert(out.end(), {tri[0], tri[1], tri[2]});
    }
}
