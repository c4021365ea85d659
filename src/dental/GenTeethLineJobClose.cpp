/*
 * Closes the open teeth line with a piece of one horizontal section. sliceHori_ turns the work
 * copy back from the scan frames, cuts sections over the line's height range and collects deep
 * notches on the inner front. findClosingHeight_ looks among them for one at a sharp edge, and the
 * middle of the range serves when there is none. The largest outline at the chosen height supplies
 * the points that lead from the line's last point back to its first, so linePnts must not be empty
 * on entry.
 */
#include <QDebug>
#include <QVector>

#include <algorithm>
#include <cfloat>

#include "core/Box3f.h"
#include "core/DiagnosticLines.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/printerHelper.h"
#include "dental/GenTeethLineJob.h"
#include "geometry/ConvexHull2D.h"
#include "geometry/PlaneSection.h"

using printerHelper::cross2f;
using printerHelper::squaredDistance3f;

namespace {

// A notch of the inner front at least this deep may set the closing height.
constexpr float closingNotchDepth = 0.3f;

} // namespace

// Largest means the greatest outlineSize_, and the first path wins a tie. With no path at this
// height out stays empty, which sliceHori_ tests after each call.
void GenTeethLineJob::sliceLargestPath_(float z, std::vector<QVector2D>& out)
{
    out.clear();
    std::vector<std::vector<QVector2D>> paths;
    sectionPaths_(z, paths);
    float best = -FLT_MAX;
    for (std::vector<QVector2D>& path : paths) {
        const float size = outlineSize_(path);
        if (size > best) {
            best = size;
            out = path;
        }
    }
    toCounterClockwise_(out);
}

// Returns false only when cancelled. If the closing section is empty it still returns true, and
// the caller shows the line unclosed.
bool GenTeethLineJob::sliceHori_()
{
    rotateWork_(scan1RotInv * scan2RotInv);
    frameState = 3;
    preProcessWork_();
    setProgress(0.99f);

    const QVector3D first = linePnts.front(), last = linePnts.back();
    const float yRef = std::max(first.y(), last.y());
    float zLow = std::min(first.z(), last.z());
    float zHigh = std::max(first.z(), last.z());
    for (const QVector3D& p : linePnts)
        if (p.y() < yRef) {
            zLow = std::min(zLow, p.z());
            zHigh = std::max(zHigh, p.z());
        }
    zHigh = float(double(zHigh) + 0.001);
    zLow = zLow - 2.0f;

    // Notches of the front part of each section, inside the arch.
    std::vector<QVector3D> notches;
    std::vector<QVector2D> section;
    // Heights from 5.0 to 5.4 give zLow 3.0 and zHigh 5.401, so sections is int(2.401 / 0.05) + 2
    // = 50. The cap also ends the loop should adding sliceStep no longer change t.
    const int sections = int((zHigh - zLow) / sliceStep) + 2;
    int n = 0;
    for (float t = zLow; zHigh > t && n++ < sections; t += sliceStep) {
        if (cancelRequested)
            return false;
        sliceLargestPath_(t, section);
        if (section.empty())
            continue;
        const int n = int(section.size());
        const int v = findTopCrossing_(section);
        int w = v, c = v;
        // From v the walk goes both ways to the nearest point with y above yRef. The arc from w
        // through v to c is then the part in front, plus one point beyond at each end. If no other
        // point lies above yRef, w and c stay at v and the arc is a single point.
        for (int k = (v - 1 + n) % n; k != v; k = (k - 1 + n) % n)
            if (section[size_t(k)].y() > yRef) {
                w = k;
                break;
            }
        for (int k = (v + 1) % n; k != v; k = (k + 1) % n)
            if (section[size_t(k)].y() > yRef) {
                c = k;
                break;
            }
        std::vector<QVector2D> arc;
        for (int k = w;; k = (k + 1) % n) {
            arc.push_back(section[size_t(k)]);
            if (k == c || int(arc.size()) > n)
                break;
        }
        // In a counter-clockwise section the inner side of the arch turns clockwise about the
        // hollow. Reversed, it runs in the hull's sense, which the walk from s to e needs.
        std::reverse(arc.begin(), arc.end());
        hull->compute(arc, true);
        const std::vector<QVector2D> hp = hull->getHull();
        const std::vector<Vec2i> hi = hull->getIntHull();
        const size_t h = hp.size();
        if (h < 2)
            continue;
        const int top = findTopCrossing_(hp);
        const int a = int(arc.size());
        for (size_t g = 0; g < h; ++g) {
            if (int(g) == top)
                continue;
            const QVector2D dir = (hp[(g + 1) % h] - hp[g]).normalized();
            const int s = hullSource_(hi[g]);
            const int e = hullSource_(hi[(g + 1) % h]);
            // An unknown source gives no range to walk, and neighbouring arc points have nothing
            // between them that could be a notch.
            if (s < 0 || e < 0 || s == e || (s + 1) % a == e)
                continue;
            int deepest = -1;
            double depth = -DBL_MAX;
            for (int k = (s + 1) % a; k != e; k = (k + 1) % a) {
                // dir has unit length, so the cross product is the signed distance from the hull
                // edge. For an edge from (0, 0) to (4, 0) the point (2, 0.5) has depth 0.5 and
                // passes the 0.3 limit.
                const double d = cross2f(dir, arc[size_t(k)] - hp[g]);
                if (d > depth) {
                    depth = d;
                    deepest = k;
                }
            }
            if (deepest >= 0 && depth >= double(closingNotchDepth))
                notches.emplace_back(arc[size_t(deepest)], t);
        }
    }

    // The middle of the range stands when findClosingHeight_ returns false, as it then leaves
    // height untouched.
    float closing = (zHigh + zLow) * 0.5f;
    if (!notches.empty())
        findClosingHeight_(notches, closing);
    preProcessWork_();
    std::vector<QVector2D> run;
    sliceLargestPath_(closing, run);
    if (run.empty()) {
        VOLMIRAX_ERROR_LINE("GenTeethLineJob::sliceHori_");
        return true;
    }
    // The run carries the height it was cut at.
    std::vector<QVector3D> points;
    points.reserve(run.size());
    for (const QVector2D& p : run)
        points.emplace_back(p, closing);
    const auto nearestTo = [&](const QVector3D& q) {
        size_t best = 0;
        double bestD = DBL_MAX;
        for (size_t k = 0; k < points.size(); ++k) {
            const double d = squaredDistance3f(points[k], q);
            if (d < bestD) {
                bestD = d;
                best = k;
            }
        }
        return best;
    };
    const size_t i = nearestTo(first);
    const size_t j = nearestTo(last);
    // Walks forward with wrap-around and includes both ends: with 10 points, j = 8 and i = 1 it
    // appends 8, 9, 0, 1. If i equals j, one point is added.
    for (size_t k = j;; k = (k + 1) % points.size()) {
        linePnts.push_back(points[k]);
        if (k == i)
            break;
    }
    return true;
}

// The first notch that sits at a sharp edge of the surface gives the height.
bool GenTeethLineJob::findClosingHeight_(const std::vector<QVector3D>& notches, float& height)
{
    ElementMesh& mesh = work->_m_mesh;
    if (!mesh.hasXYPreprocess())
        mesh.preProcessSliceXY(0.1, nullptr, 0, 0);
    // The notches were collected at rising heights, so the lowest one at a sharp edge wins.
    for (const QVector3D& q : notches) {
        Box3f query = Box3f::fromPoint(q);
        query.expand(0.2);
        const QVector3D box[2] = {QVector3D(query.minX, query.minY, query.minZ),
                                  QVector3D(query.maxX, query.maxY, query.maxZ)};
        QVector<QVector3D> delivered;
        {
            MeshIterator it(&mesh);
            QVector3D tri[3], normal;
            it.nextTriangleInBox(box, tri, &normal, &delivered);
        }
        std::vector<QVector3D> normals;
        // Three entries make one triangle. Those whose own bounding box misses the query box are
        // left out of the comparison.
        for (int k = 0; k + 2 < delivered.size(); k += 3) {
            Box3f own;
            printerHelper::triangleBoundingBox(delivered[k], delivered[k + 1], delivered[k + 2], own);
            if (own.intersects(query))
                normals.push_back(QVector3D::normal(delivered[k], delivered[k + 1], delivered[k + 2]));
        }
        // Two unit normals with a dot product below 0.5 are more than 60 degrees apart, and one
        // such pair is enough.
        for (size_t a = 0; a < normals.size(); ++a)
            for (size_t b = a + 1; b < normals.size(); ++b)
                if (QVector3D::dotProduct(normals[a], normals[b]) < 0.5f) {
                    height = q.z();
                    return true;
                }
    }
    return false;
}
