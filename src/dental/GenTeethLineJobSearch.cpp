#include <cfloat>
#include <cmath>

#include "core/printerHelper.h"
#include "dental/GenTeethLineJob.h"

using printerHelper::squaredDistance3f;

namespace {

constexpr float tailZMargin = 0.2f;
constexpr float turnScanStep = 0.1f;

bool better(float x, float best, bool takeLeast)
{
    return takeLeast ? x < best : x > best;
}

} // namespace

void GenTeethLineJob::pathTailZRange_(const GenTeethLinePath& path, bool backward, float& zMin, float& zMax) const
{
    size_t from = 0, to = path.pnts.size();
    if (!path.valleyIdx.empty()) {
        if (backward)
            to = size_t(path.valleyIdx.front()) + 1;
        else
            from = size_t(path.valleyIdx.back());
    }
    zMin = FLT_MAX;
    zMax = -FLT_MAX;
    for (size_t k = from; k < to; ++k) {
        zMin = std::min(zMin, path.pnts[k].z());
        zMax = std::max(zMax, path.pnts[k].z());
    }
    zMin -= tailZMargin;
    zMax += tailZMargin;
}

int GenTeethLineJob::nearestPntIdx_(const QVector3D& p, const std::vector<QVector3D>& list, float& squared)
{
    int best = -1;
    squared = FLT_MAX;
    for (size_t k = 0; k < list.size(); ++k) {
        const float d = float(squaredDistance3f(p, list[k]));
        if (d < squared) {
            squared = d;
            best = int(k);
        }
    }
    return best;
}

float GenTeethLineJob::nearestPntPair_(const std::vector<QVector3D>& a, const std::vector<QVector3D>& b, int& i,
                                       int& j)
{
    float best = FLT_MAX;
    i = j = -1;
    for (size_t p = 0; p < a.size(); ++p)
        for (size_t q = 0; q < b.size(); ++q) {
            const float d = float(squaredDistance3f(a[p], b[q]));
            if (d < best) {
                best = d;
                i = int(p);
                j = int(q);
            }
        }
    return best;
}

float GenTeethLineJob::nearestEndPair_(const std::vector<QVector3D>& a, const std::vector<QVector3D>& b,
                                       bool fromLastA, bool fromLastB, int& i, int& j)
{
    float d = 0;
    const int j1 = nearestPntIdx_(fromLastA ? a.back() : a.front(), b, d);
    float d1 = 0;
    const int i1 = nearestPntIdx_(b[size_t(j1)], a, d1);
    const int i2 = nearestPntIdx_(fromLastB ? b.back() : b.front(), a, d);
    float d2 = 0;
    const int j2 = nearestPntIdx_(a[size_t(i2)], b, d2);
    if (d1 < d2) {
        i = i1;
        j = j1;
        return d1;
    }
    i = i2;
    j = j2;
    return d2;
}

float GenTeethLineJob::nearestTopPair_(const std::vector<QVector3D>& a, const std::vector<QVector3D>& b, int& i,
                                       int& j)
{
    const auto rearmost = [](const std::vector<QVector3D>& list) {
        size_t best = 0;
        for (size_t k = 1; k < list.size(); ++k)
            if (list[k].y() > list[best].y())
                best = k;
        return list[best];
    };
    float d = 0;
    const int j1 = nearestPntIdx_(rearmost(a), b, d);
    float d1 = 0;
    const int i1 = nearestPntIdx_(b[size_t(j1)], a, d1);
    const int i2 = nearestPntIdx_(rearmost(b), a, d);
    float d2 = 0;
    const int j2 = nearestPntIdx_(a[size_t(i2)], b, d2);
    if (d2 > d1) {
        i = i1;
        j = j1;
        return d1;
    }
    i = i2;
    j = j2;
    return d2;
}

void GenTeethLineJob::forEachSpanningSegment_(const Selection& selection, int axis, float value, bool heightGate,
                                              float zMin, float zMax,
                                              const std::function<void(const SpanningSegment&)>& visit) const
{
    for (uint8_t r : selection) {
        const std::vector<GenTeethLinePath>& list = regionPaths[r];
        for (size_t p = 0; p < list.size(); ++p) {
            const GenTeethLinePath& path = list[p];
            const float low = axis == 0 ? path.minX : path.minY;
            const float high = axis == 0 ? path.maxX : path.maxY;
            if (value > high || value < low || path.pnts.size() < 2)
                continue;
            if (heightGate && std::max(zMin, path.minZ) > std::min(zMax, path.maxZ))
                continue;
            for (size_t k = 1; k < path.pnts.size(); ++k) {
                const QVector3D& a = path.pnts[k - 1];
                const QVector3D& b = path.pnts[k];
                if (std::min(a[axis], b[axis]) > value || std::max(a[axis], b[axis]) < value)
                    continue;
                visit({r, int(p), int(k), a, b});
            }
        }
    }
}

bool GenTeethLineJob::scanHoriCross_(const Selection& selection, float y, float zMin, float zMax, bool takeLeast,
                                     uint8_t& region, int& pathIdx, int& segment) const
{
    float best = takeLeast ? FLT_MAX : -FLT_MAX;
    bool found = false;
    forEachSpanningSegment_(selection, 1, y, true, zMin, zMax, [&](const SpanningSegment& s) {
        const float x = takeLeast ? std::min(s.a.x(), s.b.x()) : std::max(s.a.x(), s.b.x());
        if (better(x, best, takeLeast)) {
            best = x;
            found = true;
            region = s.region;
            pathIdx = s.path;
            segment = s.segment;
        }
    });
    return found;
}

int GenTeethLineJob::findInnerTurnSeg_(const Selection& selection, float yStart, bool takeLeast, float yLow,
                                       uint8_t region, int pathIdx, int excluded) const
{
    for (float y = yStart - turnScanStep; y >= yLow; y -= turnScanStep) {
        float best = takeLeast ? FLT_MAX : -FLT_MAX;
        int bestRegion = -1, bestPath = -1, bestSeg = -1;
        forEachSpanningSegment_(selection, 1, y, false, 0.0f, 0.0f, [&](const SpanningSegment& s) {
            const float x = takeLeast ? std::min(s.a.x(), s.b.x()) : std::max(s.a.x(), s.b.x());
            if (better(x, best, takeLeast)) {
                best = x;
                bestRegion = s.region;
                bestPath = s.path;
                bestSeg = s.segment;
            }
        });
        if (bestSeg >= 0 && bestRegion == region && bestPath == pathIdx && bestSeg != excluded)
            return bestSeg;
    }
    return -1;
}
