#include <cfloat>

#include "core/DistanceQueries.h"
#include "core/printerHelper.h"
#include "dental/GenTeethLineJob.h"

using printerHelper::cross2f;
using printerHelper::distancePointToLine2f;
using printerHelper::nearlyEqual3f;

namespace {

// Valleys close to an arm's centre line lie on the chewing side of the arm,
// not at its rim.
constexpr double centreLineClearance = 1.2;
constexpr double toleratedDescent = 0.1;

} // namespace

uint8_t GenTeethLineJob::regionOf_(const QVector3D& p) const
{
    if (frontY > p.y())
        return 0;
    const QVector2D q = p.toVector2D();
    if (midX > p.x())
        return cross2f(leftLineUpper - leftLineLower, q - leftLineLower) > 0 ? 1 : 3;
    return cross2f(rightLineUpper - rightLineLower, q - rightLineLower) < 0 ? 2 : 4;
}

bool GenTeethLineJob::isPathValley_(const std::vector<QVector3D>& pnts, int i, int& before, int& after) const
{
    const QVector3D& p = pnts[size_t(i)];
    const float z0 = p.z();
    before = after = -1;
    for (int j = i - 1; j >= 0; --j) {
        if (z0 > pnts[size_t(j)].z())
            return false;
        if (!nearlyEqual3f(pnts[size_t(j)], p, pathPntTol)) {
            before = j;
            break;
        }
    }
    if (before < 0)
        return false;
    for (int j = i + 1; j < int(pnts.size()); ++j) {
        if (z0 > pnts[size_t(j)].z())
            return false;
        if (!nearlyEqual3f(pnts[size_t(j)], p, pathPntTol)) {
            after = j;
            break;
        }
    }
    return after >= 0;
}

// Two climbing steps away from a valley; one small descent is forgiven.
bool GenTeethLineJob::risingSide_(const std::vector<QVector3D>& pnts, int start, int step) const
{
    int r = start;
    bool descended = false;
    for (int climb = 0; climb < 2; ++climb) {
        int n = r + step;
        while (n >= 0 && n < int(pnts.size()) && nearlyEqual3f(pnts[size_t(n)], pnts[size_t(r)], pathPntTol))
            n += step;
        if (n < 0 || n >= int(pnts.size()))
            return false;
        const float zr = pnts[size_t(r)].z(), zn = pnts[size_t(n)].z();
        if (zn < zr) {
            if (descended || double(zr) - toleratedDescent > double(zn))
                return false;
            descended = true;
        }
        r = n;
    }
    return true;
}

void GenTeethLineJob::findPathValleys_(GenTeethLinePath& record) const
{
    record.valleyIdx.clear();
    record.valleyPnts.clear();
    for (int a = 0; a < int(record.pnts.size()); ++a) {
        int before = -1, after = -1;
        if (!isPathValley_(record.pnts, a, before, after))
            continue;
        if (!risingSide_(record.pnts, before, -1) || !risingSide_(record.pnts, after, +1))
            continue;
        const QVector3D& p = record.pnts[size_t(a)];
        const QVector2D q = p.toVector2D();
        if (p.y() > frontY && (distancePointToLine2f(q, leftLineUpper, leftLineLower) < centreLineClearance ||
                               distancePointToLine2f(q, rightLineUpper, rightLineLower) < centreLineClearance))
            continue;
        record.valleyIdx.push_back(a);
        record.valleyPnts.push_back(p);
    }
}

uint8_t GenTeethLineJob::classifyPath_(const GenTeethLinePath& record) const
{
    std::vector<QVector3D> keys = record.valleyPnts;
    if (keys.empty() && !record.pnts.empty()) {
        size_t lowest = 0;
        for (size_t k = 1; k < record.pnts.size(); ++k)
            if (record.pnts[k].z() < record.pnts[lowest].z())
                lowest = k;
        keys.push_back(record.pnts[lowest]);
    }
    uint8_t best = 4;
    for (const QVector3D& k : keys) {
        const uint8_t r = regionOf_(k);
        if (r == 0)
            return 0;
        best = std::min(best, r);
    }
    return best;
}

GenTeethLinePath GenTeethLineJob::makePath_(const std::vector<int>& ids) const
{
    GenTeethLinePath record;
    record.candiIds = ids;
    record.minX = record.minY = record.minZ = FLT_MAX;
    record.maxX = record.maxY = record.maxZ = -FLT_MAX;
    for (int id : ids) {
        const QVector3D& p = candiPnts[size_t(id)]->pnt;
        record.pnts.push_back(p);
        record.minX = std::min(record.minX, p.x());
        record.maxX = std::max(record.maxX, p.x());
        record.minY = std::min(record.minY, p.y());
        record.maxY = std::max(record.maxY, p.y());
        record.minZ = std::min(record.minZ, p.z());
        record.maxZ = std::max(record.maxZ, p.z());
    }
    findPathValleys_(record);
    return record;
}
