/*
 * Walks the live triangles of a mesh once and compares each with the plane z = height: those
 * wholly below are removed, those wholly above are left alone, and those that meet the plane are
 * classified and, where it passes through them, replaced by their upper pieces. The same pass
 * collects a segment for each stretch of triangle lying in the plane, and cutSegsToPaths joins
 * these into the outlines at the end.
 */
#include "geometry/CutBottom.h"

#include <QMutexLocker>

#include <algorithm>
#include <array>

#include "core/ElementMesh.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "geometry/GeometryLog.h"
#include "geometry/KernelLog.h"
#include "geometry/PlaneCutSeg.h"
#include "geometry/TriangleCutClassifier.h"

namespace {

const char* const cutBottomLogFile = "..\\vexilUtils\\CutBottom";
const char* const cutBottomLogFunction = "CutBottom::cut";

// Middle of the z range, not the centroid. It decides the side of a triangle that touches the
// plane but does not cross it: with height 2, corners at z 2, 2 and 5 give 3.5 and stay, corners
// at 0, 2 and 2 give 1 and go.
float midHeight(const QVector3D* c)
{
    const float lo = std::min({c[0].z(), c[1].z(), c[2].z()});
    const float hi = std::max({c[0].z(), c[1].z(), c[2].z()});
    return (lo + hi) / 2;
}

void addSegment(std::vector<PlaneCutSeg>& segs, const QVector3D& a, const QVector3D& b,
                const QVector3D& normal)
{
    PlaneCutSeg s;
    s.start = a.toVector2D();
    s.end = b.toVector2D();
    s.normal = normal;
    segs.push_back(s);
}

} // namespace

void CutBottom::cut(ElementMesh& mesh, float height, std::vector<std::vector<QVector2D>>& outlines)
{
    outlines.clear();
    std::vector<PlaneCutSeg> segs;
    std::vector<std::array<QVector3D, 3>> kept;
    std::vector<std::array<QVector3D, 3>> pieces;
    TriangleCutClassifier cls;
    {
        MeshIterator it(&mesh);
        QVector3D c[3];
        QVector3D normal;
        while (it.nextLiveTriangle(c, &normal)) {
            const TriangleRef ref = it.currentTriangleRef();
            const float lo = std::min({c[0].z(), c[1].z(), c[2].z()});
            const float hi = std::max({c[0].z(), c[1].z(), c[2].z()});
            // Both this test and the next are strict, so a triangle whose highest or lowest corner
            // lies exactly at height still reaches the classifier and can give its edge to the
            // outline.
            if (height > hi) {
                mesh.removeTriangle(ref);
                continue;
            }
            if (lo > height)
                continue;
            cls.classify(c, height);
            const int k = cls.onPlaneCount;
            const int e = cls.newPointCount;
            bool splitIt = false;
            if (k == 0) {
                if (e == 2) {
                    QVector3D a, b;
                    cls.consecutiveEdgePoints(a, b);
                    addSegment(segs, a, b, normal);
                    splitIt = true;
                } else {
                    KernelLog::errorLine(e == 0 ? 149 : 186, cutBottomLogFile, cutBottomLogFunction);
                }
            } else if (k == 1) {
                // The plane touches one corner and crosses no edge, so there is no segment to
                // record, only a side to decide.
                if (e == 0) {
                    if (midHeight(c) < height)
                        mesh.removeTriangle(ref);
                } else if (e == 1) {
                    addSegment(segs, c[cls.onPlaneCorner()], cls.points[3], normal);
                    splitIt = true;
                } else {
                    KernelLog::errorLine(221, cutBottomLogFile, cutBottomLogFunction);
                    qCWarning(geometryLog) << e;
                }
            } else if (k == 2) {
                if (midHeight(c) < height)
                    mesh.removeTriangle(ref);
                // The edge in the plane is recorded whether or not the triangle was removed just
                // before; c holds local copies of the corners, so they can still be read.
                const int i = cls.onPlaneEdge();
                addSegment(segs, c[i], c[(i + 1) % 3], normal);
            } else {
                for (int i = 0; i < 3; ++i)
                    addSegment(segs, c[i], c[(i + 1) % 3], normal);
            }
            if (!splitIt)
                continue;
            mesh.removeTriangle(ref);
            pieces.clear();
            // Works on what classify left in cls for this triangle, so it has to run before the
            // next one is classified. With height 2 and a triangle from z 0 to 6, pieces below
            // span 0 to 2 (middle 1, dropped) and pieces above 2 to 6 (middle 4, kept).
            cls.split(pieces);
            for (const auto& p : pieces) {
                if (!(midHeight(p.data()) < height))
                    kept.push_back(p);
            }
        }
    }
    // Pieces go in after the walk so that the walk never meets them.
    for (const auto& p : kept)
        mesh.addTriangleArray(p.data());
    cutSegsToPaths(segs, outlines);
    mesh.setElementsDirty(true);
}

void cutModelBottom(CutBottom& cutter, Model* model, float height,
                    std::vector<std::vector<QVector2D>>& outlines)
{
    // Held across both the cut and the buffer flag, so a thread taking the same mutex sees either
    // the old mesh or the finished one.
    QMutexLocker lock(&model->_m_mutex);
    cutter.cut(model->_m_mesh, height, outlines);
    model->setBufferDirty(true);
}
