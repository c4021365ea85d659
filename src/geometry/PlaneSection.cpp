/*
 * Cuts a triangle at one height into a segment directed by the order of its corners, then snaps
 * and collects it. The collected segments go through PathGenerator and come out as plain vectors.
 */
#include "geometry/PlaneSection.h"

#include "geometry/GeometryLog.h"
#include "geometry/PathGenerator.h"

namespace PlaneSection {

namespace {

// The int cast truncates towards zero: 0.0149 gives 2.98, then 2, so 0.01, and -0.0149 gives
// -0.01. The quotient has to fit an int.
float snap(float v)
{
    return float(double(int(double(v) / 0.005)) * 0.005);
}

} // namespace

QVector2D cutEdgeZ(const QVector3D& v, const QVector3D& w, float h)
{
    const double vz = v.z();
    const double wz = w.z();
    if (vz == wz) {
        qCWarning(geometryLog) << "   ERROR!_segSlice!!!!!!!!" << v << w;
        return QVector2D(float((double(v.x()) + w.x()) / 2), float((double(v.y()) + w.y()) / 2));
    }
    if (double(h) == vz)
        return v.toVector2D();
    if (double(h) != wz) {
        const double t = (double(h) - vz) / (wz - vz);
        return QVector2D(float(v.x() + (double(w.x()) - v.x()) * t),
                         float(v.y() + (double(w.y()) - v.y()) * t));
    }
    return w.toVector2D();
}

// Walking first, middle, last and back to first, p is where the walk passes down through h and q
// where it passes up, whichever end is higher. A height at the lowest corner gives nothing; at the
// highest it gives the top edge if that is horizontal, else p and q both stay zero and the result
// is false.
bool intersectTriangleZ(const QVector3D tri[3], float h, SectionSeg& seg)
{
    const QVector3D& first = tri[0];
    const QVector3D& middle = tri[1];
    const QVector3D& last = tri[2];
    const float a = last.z();
    const float b = first.z();
    const float c = middle.z();
    QVector2D p, q;
    if (a == b)
        return false;
    if (a < b) {
        if (h == a)
            return false;
        // With z 10, 6, 0 and h = 4, p is on middle-last and q on first-last. Each call here and
        // in the other branch passes the upper corner first, so triangles sharing an edge
        // interpolate it from the same operands.
        if (h < c) {
            p = cutEdgeZ(middle, last, h);
            q = cutEdgeZ(first, last, h);
        } else if (c == b) {
            p = middle.toVector2D();
            q = first.toVector2D();
        } else if (h != b) {
            p = cutEdgeZ(first, middle, h);
            q = cutEdgeZ(first, last, h);
        }
    } else {
        if (h == b)
            return false;
        if (h < c) {
            p = cutEdgeZ(last, first, h);
            q = cutEdgeZ(middle, first, h);
        } else if (c == a) {
            p = last.toVector2D();
            q = middle.toVector2D();
        } else if (h != a) {
            p = cutEdgeZ(last, first, h);
            q = cutEdgeZ(last, middle, h);
        }
    }
    seg = {p.x(), p.y(), q.x(), q.y()};
    return p != q;
}

bool sliceTriangle(const QVector3D tri[3], float h, QVector<SectionSeg>& segs)
{
    SectionSeg s;
    if (!intersectTriangleZ(tri, h, s))
        return false;
    s = {snap(s.x0), snap(s.y0), snap(s.x1), snap(s.y1)};
    // Snapping can collapse a short segment: ends at 0.001 and 0.004 on both axes all become 0.
    if (s.x0 == s.x1 && s.y0 == s.y1)
        return false;
    segs.append(s);
    return true;
}

bool segsToStdPaths(QVector<SectionSeg>& segs, std::vector<std::vector<QVector2D>>& out,
                    const QVector2D& offset, bool join, const SectionTriangleSource* source)
{
    QList<QVector<QVector2D>> paths;
    PathGenerator::segsToPath(segs, paths, offset, join, source);
    for (const auto& p : paths)
        out.emplace_back(p.begin(), p.end());
    return true;
}

} // namespace PlaneSection
