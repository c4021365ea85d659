/*
 * Grows a chain of paths along the sides of an arch and round its rear. Scan lines at successive y
 * values meet neighbouring paths, the crossings are grouped by path, and out of up to two paths
 * the nearest is linked. Both extenders start from chain.back(), so the chain must not be empty:
 * they set its exitIdx, mark the chosen path used and push it as the new open end. If nothing is
 * met, the chain keeps its length.
 */
#include <cfloat>
#include <cmath>

#include "core/Box3f.h"
#include "core/DiagnosticLines.h"
#include "dental/GenTeethLineJob.h"

namespace {

constexpr size_t sidePathsToCompare = 2;
constexpr double bridgeBoxMargin = 0.5;

} // namespace

// Only the part of the path still ahead of the line counts: a backward link entered at 3 looks at
// points 3, 2, 1 and 0, a forward one at 3 up to the last.
float GenTeethLineJob::tailY_(const GenTeethLinePath& path, const GenTeethLinePathLink& link, bool greatest) const
{
    float y = greatest ? -FLT_MAX : FLT_MAX;
    const int step = link.backward ? -1 : 1;
    for (int k = link.entryIdx; k >= 0 && k < int(path.pnts.size()); k += step)
        y = greatest ? std::max(y, path.pnts[size_t(k)].y()) : std::min(y, path.pnts[size_t(k)].y());
    return y;
}

void GenTeethLineJob::extendLlOrRrPathConn_(const Selection& selection, GenTeethLineChain& chain)
{
    extendSide_(selection, chain, true);
}

void GenTeethLineJob::extendLrOrRlPathConn_(const Selection& selection, GenTeethLineChain& chain)
{
    extendSide_(selection, chain, false);
}

// Rearwards along the outer side, or forwards along the inner side: scan
// lines across the side find the paths the line meets next.
void GenTeethLineJob::extendSide_(const Selection& selection, GenTeethLineChain& chain, bool rearwards)
{
    // Outer side: the outermost crossing; inner side: the innermost.
    const bool takeLeast = rearwards ? selection.front() == 1 : selection.front() == 4;
    const float dy = rearwards ? scanStep : -scanStep;
    float yEntry = pathOf_(chain.back()).pnts[size_t(chain.back().entryIdx)].y();
    float yTail = tailY_(pathOf_(chain.back()), chain.back(), rearwards);
    for (;;) {
        const GenTeethLinePathLink current = chain.back();
        float zMin = 0, zMax = 0;
        pathTailZRange_(pathOf_(current), current.backward, zMin, zMax);
        CrossingMap map;
        std::vector<quint64> found;
        const auto scan = [&](float y) {
            uint8_t region = 0;
            int pathIdx = 0, segment = 0;
            if (!scanHoriCross_(selection, y, zMin, zMax, takeLeast, region, pathIdx, segment))
                return;
            const GenTeethLinePath& met = regionPaths[region][size_t(pathIdx)];
            // A path with valley points counts at once; one without must reach past the current
            // tail. Rearwards with the tail at y 20, a path ending at 18 is passed over, one
            // ending at 23 is kept.
            const bool qualifies = !met.valleyIdx.empty() || (rearwards ? met.maxY > yTail : met.minY < yTail);
            if (qualifies)
                recordCrossing_(map, found, region, pathIdx, segment, current);
        };
        float y = yEntry + dy;
        while (rearwards ? y < yTail : y > yTail) {
            scan(y);
            if (found.size() == sidePathsToCompare)
                break;
            y += dy;
        }
        // Past the tail the scan goes on to the limit of the arch. usedUp records that it got
        // there: a single path found by then is still linked, but no further round starts.
        bool usedUp = false;
        for (;;) {
            if (found.size() == sidePathsToCompare)
                break;
            scan(y);
            y += dy;
            if (rearwards ? y > footMaxY : y < frontY) {
                usedUp = true;
                break;
            }
        }
        if (found.empty())
            return;
        const GenTeethLinePath& currentPath = pathOf_(current);
        float best = FLT_MAX;
        GenTeethLinePathLink winner;
        for (quint64 key : found) {
            const std::vector<int>& segs = map[key];
            const GenTeethLinePath& candidate = pathOf_(key);
            // The key holds the region above the low 32 bits and the path index in them:
            // 0x200000005 is region 2, path 5.
            const uint8_t region = uint8_t(key >> 32);
            const int index = int(quint32(key));
            const int first = segs.front(), last = segs.back();
            // Segments stand in scan order, so falling numbers mean the line runs towards index 0:
            // 12, 9, 7 gives backward. A path crossed once compares equal and counts as backward
            // too.
            bool backwardCand = first >= last;
            if (rearwards) {
                // Where the path turns back inwards tells its direction better
                // than the last crossing.
                const int turn = findInnerTurnSeg_(selection, candidate.pnts[size_t(first)].y(), selection.front() != 1,
                                                   candidate.minY, region, index, first);
                backwardCand = (turn != -1 ? turn : last) <= first;
            }
            int i = 0, k = 0;
            const float d = nearestEndPair_(currentPath.pnts, candidate.pnts, !current.backward, backwardCand, i, k);
            if (d < best) {
                best = d;
                // i belongs to the leading candidate, so each better one must replace the current
                // link's exit together with winner.
                chain.back().exitIdx = i;
                winner = {region, index, backwardCand, k, -1};
            }
        }
        if (best == FLT_MAX)
            return;
        pathOf_(winner).used = true;
        chain.push_back(winner);
        yEntry = pathOf_(winner).pnts[size_t(winner.entryIdx)].y();
        yTail = tailY_(pathOf_(winner), winner, rearwards);
        if (usedUp)
            return;
    }
}

void GenTeethLineJob::extendBackTurning_(const Selection& selection, GenTeethLineChain& chain)
{
    const bool takeLeast = selection.front() == 2;
    const GenTeethLinePathLink current = chain.back();
    const GenTeethLinePath& p = pathOf_(current);
    // h is the first inner turn below maxY, g the next one searched from h on. If g lies ahead in
    // the direction of travel, as with h 30, g 12 and a backward link, the chain is left as it is.
    const int h = findInnerTurnSeg_(selection, p.maxY, takeLeast, p.minY, current.region, current.pathIdx, -1);
    if (h != -1) {
        const int g = findInnerTurnSeg_(selection, p.pnts[size_t(h)].y(), takeLeast, p.minY, current.region,
                                        current.pathIdx, h);
        // The path already turns round the rear by itself.
        if (g != -1 && (g <= h) == current.backward)
            return;
    }
    float zMin = 0, zMax = 0;
    pathTailZRange_(p, current.backward, zMin, zMax);
    CrossingMap map;
    std::vector<quint64> found;
    // The do loop scans before it tests y, so this check keeps it from running on an arch no
    // deeper than one scan step.
    if (frontY < footMaxY - scanStep) {
        float y = footMaxY - scanStep;
        do {
            uint8_t region = 0;
            int pathIdx = 0, segment = 0;
            if (scanHoriCross_(selection, y, zMin, zMax, takeLeast, region, pathIdx, segment))
                recordCrossing_(map, found, region, pathIdx, segment, current);
            if (found.size() == sidePathsToCompare)
                break;
            y -= scanStep;
        } while (y > frontY);
    }
    if (found.empty()) {
        VOLMIRAX_ERROR_LINE("GenTeethLineJob::extendBackTurning_");
        return;
    }
    float best = FLT_MAX;
    GenTeethLinePathLink turned;
    for (quint64 key : found) {
        const std::vector<int>& segs = map[key];
        int i = 0, k = 0;
        const float d = nearestTopPair_(p.pnts, pathOf_(key).pnts, i, k);
        if (d < best) {
            best = d;
            chain.back().exitIdx = i;
            turned = {uint8_t(key >> 32), int(quint32(key)), segs.front() >= segs.back(), k, -1};
        }
    }
    if (best == FLT_MAX)
        return;
    GenTeethLinePath& w = pathOf_(turned);
    w.used = true;

    // A third path lying between the two ends may bridge the gap round the
    // rear; the two paths the gap lies between are no bridge of their own.
    const QVector3D a = p.pnts[size_t(chain.back().exitIdx)], b = w.pnts[size_t(turned.entryIdx)];
    // The pair distances are squares; their roots can be compared with a sum of two lengths. With
    // best 100 the gap is 10, and a third path at squared distances 16 and 9 wins with 4 + 3 = 7.
    float bridgeBest = std::sqrt(best);
    Box3f gap = Box3f::fromTwoPoints(a, b, false);
    gap.expand(bridgeBoxMargin);
    int bridgeRegion = -1, bridgeIdx = -1, iA = -1, iB = -1;
    for (size_t s = 0; s < selection.size() && s < 2; ++s) {
        const std::vector<GenTeethLinePath>& list = regionPaths[selection[s]];
        for (size_t j = 0; j < list.size(); ++j) {
            const GenTeethLinePath& candidate = list[j];
            if (&candidate == &p || &candidate == &w)
                continue;
            if (candidate.pnts.empty() ||
                !Box3f::fromTwoPoints(candidate.pnts.front(), candidate.pnts.back(), false).intersects(gap))
                continue;
            float da = 0, db = 0;
            const int na = nearestPntIdx_(a, candidate.pnts, da);
            const int nb = nearestPntIdx_(b, candidate.pnts, db);
            const float sum = float(std::sqrt(double(da)) + std::sqrt(double(db)));
            if (sum < bridgeBest) {
                bridgeBest = sum;
                bridgeRegion = selection[s];
                bridgeIdx = int(j);
                iA = na;
                iB = nb;
            }
        }
    }
    if (bridgeIdx >= 0) {
        GenTeethLinePath& bridge = regionPaths[size_t(bridgeRegion)][size_t(bridgeIdx)];
        bridge.used = true;
        int pP = 0, pJ1 = 0, pJ2 = 0, pW = 0;
        const float f = std::sqrt(nearestPntPair_(p.pnts, bridge.pnts, pP, pJ1));
        const float n = std::sqrt(nearestPntPair_(bridge.pnts, w.pnts, pJ2, pW));
        int entry = iA, exit = iB;
        // The sum so far was measured from the fixed points a and b. If the closest pairs between
        // the whole paths add up to less, say 2 + 3 against 7, all four join indices move to them.
        if (bridgeBest > n + f) {
            chain.back().exitIdx = pP;
            entry = pJ1;
            exit = pJ2;
            turned.entryIdx = pW;
        }
        // The bridge goes in before turned, which must stay last as the open end. Its exit is
        // already known, and an exit below the entry, such as 4 after 9, makes it backward.
        chain.push_back({uint8_t(bridgeRegion), bridgeIdx, exit < entry, entry, exit});
    }
    chain.push_back(turned);
}
