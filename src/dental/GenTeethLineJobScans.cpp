#include <QVector>

#include <algorithm>
#include <cfloat>

#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/printerHelper.h"
#include "dental/GenTeethLineJob.h"
#include "geometry/ConvexHull2D.h"
#include "geometry/PlaneSection.h"

using printerHelper::cross2f;

namespace {

double widthOf(const Box2f& box)
{
    return double(box.maxX) - double(box.minX);
}

double heightOf(const Box2f& box)
{
    return double(box.maxY) - double(box.minY);
}

} // namespace

bool GenTeethLineJob::startScan_(int state, const QQuaternion& rotation, float progressAt, float& zmin, float& zmax,
                                 int& steps)
{
    rotateWork_(rotation);
    frameState = state;
    preProcessWork_();
    setProgress(progressAt);
    zmin = work->_m_boxMin.z();
    zmax = work->_m_boxMax.z();
    steps = int((zmax - zmin) / sliceStep + 1);
    return zmin < zmax;
}

void GenTeethLineJob::reportScanProgress_(int n, int steps, int offset, int& lastM)
{
    const int m = int(double(n) / steps * 46);
    if (m != lastM) {
        lastM = m;
        setProgress(float(m + offset) / 100.0f);
    }
}

void GenTeethLineJob::sectionPaths_(float z, std::vector<std::vector<QVector2D>>& paths)
{
    paths.clear();
    QVector<SectionSeg> segs;
    {
        MeshIterator it(&work->_m_mesh);
        QVector3D tri[3];
        while (it.nextTriangleOnPlane(double(z), tri))
            PlaneSection::sliceTriangle(tri, z, segs);
    }
    if (!segs.isEmpty())
        PlaneSection::segsToStdPaths(segs, paths, QVector2D(0, 0), true);
}

bool GenTeethLineJob::collectCandiPntsX_()
{
    float zmin = 0, zmax = 0;
    int steps = 0;
    if (!startScan_(2, scan2Rot, 0.5f, zmin, zmax, steps))
        return true;
    std::vector<std::vector<QVector2D>> paths;
    int lastM = -1;
    int n = 0;
    for (float z = zmin; zmax > z; z += sliceStep) {
        // A step lost in the float's rounding must not hold the scan.
        if (++n > steps + 1)
            break;
        if (cancelRequested)
            return false;
        reportScanProgress_(n, steps, 50, lastM);
        sectionPaths_(z, paths);
        int largest = -1;
        float largestSize = -FLT_MAX;
        for (size_t i = 0; i < paths.size(); ++i) {
            const float size = outlineSize_(paths[i]);
            if (size > largestSize) {
                largestSize = size;
                largest = int(i);
            }
        }
        if (largest >= 0)
            addCandiPnts_(paths[size_t(largest)], z);
    }
    return true;
}

bool GenTeethLineJob::collectCandiPntsY_()
{
    float zmin = 0, zmax = 0;
    int steps = 0;
    if (!startScan_(1, scan1Rot, 0.03f, zmin, zmax, steps))
        return true;
    const float mid = (zmin + zmax) * 0.5f;
    Box2f previous = Box2f::fromExtents(0, 0, 0, 0);
    bool frontReached = false;
    std::vector<std::vector<QVector2D>> paths;
    int lastM = -1;
    int n = 0;
    for (float z = zmin; zmax > z; z += sliceStep) {
        // A step lost in the float's rounding must not hold the scan.
        if (++n > steps + 1)
            break;
        if (cancelRequested)
            return false;
        reportScanProgress_(n, steps, 3, lastM);
        sectionPaths_(z, paths);
        // The two largest paths: the two arms, or the front in one piece.
        float value[2] = {-FLT_MAX, -FLT_MAX};
        int index[2] = {-1, -1};
        Box2f box[2];
        for (size_t i = 0; i < paths.size(); ++i) {
            const Box2f b = Box2f::fromPoints(paths[i]);
            const float size = outlineSize_(paths[i]);
            const int slot = value[0] <= value[1] ? 0 : 1;
            if (size > value[slot]) {
                value[slot] = size;
                index[slot] = int(i);
                box[slot] = b;
            }
        }
        if (index[0] < 0 && index[1] < 0)
            continue;
        const int larger = value[0] <= value[1] ? 1 : 0;
        Box2f filled;
        for (int s = 0; s < 2; ++s)
            if (index[s] >= 0)
                filled.unite(box[s]);
        if (!frontReached) {
            if (z > mid && widthOf(box[larger]) > 0.8 * widthOf(previous)) {
                frontReached = true;
                addCandiPnts_(paths[size_t(index[larger])], z);
                previous = box[larger];
            } else {
                for (int s = 0; s < 2; ++s)
                    if (index[s] >= 0)
                        addCandiPnts_(paths[size_t(index[s])], z);
                previous = filled;
            }
        } else {
            // Past the front, a section that splits up again has left the arch.
            if (0.9 * heightOf(previous) > heightOf(box[larger]) && heightOf(filled) > 0.8 * heightOf(previous))
                return true;
            addCandiPnts_(paths[size_t(index[larger])], z);
            previous = box[larger];
        }
    }
    return true;
}

int GenTeethLineJob::hullSource_(const Vec2i& hullPoint) const
{
    const auto found = hull->pointOrigin.find(printerHelper::intPointKey(hullPoint));
    return found == hull->pointOrigin.end() ? -1 : int(uint32_t(found->second));
}

float GenTeethLineJob::outlineSize_(const std::vector<QVector2D>& points)
{
    const Box2f box = Box2f::fromPoints(points);
    return float(double(box.maxX - box.minX) + double(box.maxY - box.minY));
}

void GenTeethLineJob::toCounterClockwise_(std::vector<QVector2D>& path)
{
    if (path.size() > 1 && path.front() == path.back())
        path.pop_back();
    double area = 0;
    for (size_t i = 0; i < path.size(); ++i)
        area += cross2f(path[i], path[(i + 1) % path.size()]);
    if (area < 0)
        std::reverse(path.begin(), path.end());
}

void GenTeethLineJob::addCandiPnts_(const std::vector<QVector2D>& sectionPath, float z)
{
    if (frameState != 1 && frameState != 2)
        return;
    std::vector<QVector2D> path = sectionPath;
    toCounterClockwise_(path);
    hull->compute(path, true);
    const std::vector<QVector2D> hp = hull->getHull();
    const std::vector<Vec2i> hi = hull->getIntHull();
    const size_t h = hp.size();
    if (h < 2)
        return;
    float lo = FLT_MAX, up = -FLT_MAX;
    for (const QVector2D& p : hp) {
        lo = std::min(lo, p.x());
        up = std::max(up, p.x());
    }
    const float c = (lo + up) * 0.5f;
    int bottom = -1;
    float bottomY = FLT_MAX;
    for (size_t i = 0; i < h; ++i) {
        const QVector2D& a = hp[i];
        const QVector2D& b = hp[(i + 1) % h];
        if (std::min(a.x(), b.x()) <= c && std::max(a.x(), b.x()) >= c) {
            const float low = std::min(a.y(), b.y());
            if (low < bottomY) {
                bottomY = low;
                bottom = int(i);
            }
        }
    }
    const int n = int(path.size());
    const QQuaternion back = frameState == 1 ? scan1RotInv : scan1RotInv * scan2RotInv;
    for (size_t j = 0; j < h; ++j) {
        if (int(j) == bottom)
            continue;
        const QVector2D dir = (hp[(j + 1) % h] - hp[j]).normalized();
        const int s = hullSource_(hi[j]);
        const int e = hullSource_(hi[(j + 1) % h]);
        if (s < 0 || e < 0 || s == e || (s + 1) % n == e)
            continue;
        int deepest = -1;
        double depth = -DBL_MAX;
        for (int k = (s + 1) % n; k != e; k = (k + 1) % n) {
            const double d = cross2f(dir, path[size_t(k)] - hp[j]);
            if (d > depth) {
                depth = d;
                deepest = k;
            }
        }
        if (deepest < 0 || depth < double(minNotchDepth))
            continue;
        auto* candidate = new GenTeethLineCandiPnt();
        candidate->pnt = back.rotatedVector(QVector3D(path[size_t(deepest)], z));
        candidate->id = int(candiPnts.size());
        candiPnts.push_back(candidate);
    }
}
