
/*
 * Joins the linked paths into one open teeth line. extendTeethLine_ picks a start path in region 0
 * and grows a left and a right chain of links from it; assembleTeethLine_ then walks the left
 * chain from its far end to the start path and the right chain outwards, filling linePnts. A link
 * holds a path, the sense it is walked in and the indices where the line enters and leaves it, the
 * exit being -1 until another path is joined. The used flag on paths is shared by both chains, so
 * the order of the searches decides which one gets a path.
 */
#include <cfloat>

#include "core/DiagnosticLines.h"
#include "dental/DentalLog.h"
#include "dental/GenTeethLineJob.h"

namespace {

// A path counts as met once this many scan lines have found it.
constexpr size_t crossingsToMeet = 3;
// A scan direction stops once it has found this many paths; the smallest end distance then decides
// between the candidates.
constexpr size_t pathsToCompare = 2;

} // namespace

void GenTeethLineJob::extendTeethLine_()
{
    std::vector<GenTeethLinePath>& front = regionPaths[0];
    if (front.empty()) {
        qCWarning(dentalLog) << "ERROR, teeth line no start!";
        return;
    }
    // The start: the front path with the most valleys, else the longest.
    int start = -1;
    // Still 0 after the first loop when no path has a valley, so the fallback can count points
    // with it.
    size_t most = 0;
    for (size_t p = 0; p < front.size(); ++p)
        if (front[p].valleyIdx.size() > most) {
            most = front[p].valleyIdx.size();
            start = int(p);
        }
    if (start < 0) {
        for (size_t p = 0; p < front.size(); ++p)
            if (front[p].pnts.size() > most) {
                most = front[p].pnts.size();
                start = int(p);
            }
    }
    GenTeethLinePath& s = front[size_t(start)];
    s.used = true;
    const int last = int(s.pnts.size()) - 1;
    int apex = 0;
    for (int k = 1; k <= last; ++k)
        if (s.pnts[size_t(k)].y() < s.pnts[size_t(apex)].y())
            apex = k;
    const bool forward = s.pnts.back().x() > s.pnts.front().x();
    // Index of the greatest y in from..to, both included; the first wins a tie.
    const auto rearmost = [&](int from, int to) {
        int best = from;
        for (int k = from + 1; k <= to; ++k)
            if (s.pnts[size_t(k)].y() > s.pnts[size_t(best)].y())
                best = k;
        return best;
    };
    const int l = forward ? rearmost(0, apex) : rearmost(apex, last);
    const int r = forward ? rearmost(apex, last) : rearmost(0, apex);
    // A path that runs towards +X has its left end at the low indices, so the left chain walks it
    // backward and the right chain forward; otherwise the two swap.
    GenTeethLineChain left{{0, start, forward, l, -1}};
    GenTeethLineChain right{{0, start, !forward, r, -1}};
    const QVector3D apexPnt = s.pnts[size_t(apex)], leftEnd = s.pnts[size_t(l)], rightEnd = s.pnts[size_t(r)];
    // An end outside region 0 has already left the front, so it needs no front search.
    if (regionOf_(leftEnd) == 0)
        extendDwPathConn_(left.front(), 1, apexPnt, leftEnd, left);
    if (regionOf_(rightEnd) == 0)
        extendDwPathConn_(right.front(), 2, apexPnt, rightEnd, right);
    extendLlOrRrPathConn_({1, 3, 0}, left);
    extendBackTurning_({1, 3, 0}, left);
    extendLlOrRrPathConn_({2, 4, 0}, right);
    extendBackTurning_({2, 4, 0}, right);
    extendLrOrRlPathConn_({3}, left);
    extendLrOrRlPathConn_({4}, right);
    assembleTeethLine_(left, right);
}

// Of the segments that span x, takes the one whose lower end in y is least, so the crossing
// nearest the front. When none is found the output arguments keep their old values.
bool GenTeethLineJob::scanVertCross_(const Selection& selection, float x, float zMin, float zMax, uint8_t& region,
                                     int& pathIdx, int& segment) const
{
    float best = FLT_MAX;
    bool found = false;
    forEachSpanningSegment_(selection, 0, x, true, zMin, zMax, [&](const SpanningSegment& s) {
        const float y = std::min(s.a.y(), s.b.y());
        if (y < best) {
            best = y;
            found = true;
            region = s.region;
            pathIdx = s.path;
            segment = s.segment;
        }
    });
    return found;
}

// Carries a chain on from the front path until it joins a path of the given side region or finds
// no more. Each round scans lines of constant x and of constant y, and joins the nearest path met.
// The last link in chain must be endLink, because the exit index is written there. The rounds come
// to an end because each one marks a path used and recordCrossing_ rejects used paths.
void GenTeethLineJob::extendDwPathConn_(const GenTeethLinePathLink& endLink, int side, const QVector3D& apex,
                                        const QVector3D& endPnt, GenTeethLineChain& chain)
{
    const Selection selection{0, uint8_t(side)};
    const bool leftSide = side == 1;
    const bool takeLeast = leftSide;
    float xLo = std::min(apex.x(), endPnt.x()), xHi = std::max(apex.x(), endPnt.x());
    float yLo = std::min(apex.y(), endPnt.y()), yHi = std::max(apex.y(), endPnt.y());
    float startX = leftSide ? xHi : xLo;
    const float dx = leftSide ? -scanStep : scanStep;
    GenTeethLinePathLink current = endLink;
    for (;;) {
        float zMin = 0, zMax = 0;
        pathTailZRange_(pathOf_(current), current.backward, zMin, zMax);
        CrossingMap vertMap, horiMap;
        std::vector<quint64> vertFound, horiFound;
        uint8_t region = 0;
        int pathIdx = 0, segment = 0;
        const auto scanVert = [&](float v) {
            if (scanVertCross_(selection, v, zMin, zMax, region, pathIdx, segment))
                recordCrossing_(vertMap, vertFound, region, pathIdx, segment, current);
        };
        const auto scanHori = [&](float y) {
            if (scanHoriCross_(selection, y, zMin, zMax, takeLeast, region, pathIdx, segment))
                recordCrossing_(horiMap, horiFound, region, pathIdx, segment, current);
        };
        float v = startX + dx;
        // First the stretch the current path covers itself: on the left with x from -10 to 0, the
        // lines run from -0.5 to -9.5 in steps of 0.5.
        while (v > xLo && v < xHi) {
            scanVert(v);
            if (vertFound.size() == pathsToCompare)
                break;
            v += dx;
        }
        float y = yLo + scanStep;
        while (y < yHi) {
            scanHori(y);
            if (horiFound.size() == pathsToCompare)
                break;
            y += scanStep;
        }
        bool usedUp = false;
        // Past that stretch both scans move on in turn, until one direction has its two paths or a
        // line leaves the foot's bounds.
        for (;;) {
            if (vertFound.size() == pathsToCompare || horiFound.size() == pathsToCompare)
                break;
            scanVert(v);
            v += dx;
            if (v < footMinX || v > footMaxX) {
                usedUp = true;
                break;
            }
            scanHori(y);
            y += scanStep;
            if (y > footMaxY) {
                usedUp = true;
                break;
            }
        }
        // Both directions must have found a path. Running out of bounds is an ordinary end;
        // otherwise a line is logged.
        if (vertFound.empty() || horiFound.empty()) {
            if (!usedUp)
                VOLMIRAX_ERROR_LINE("GenTeethLineJob::extendDwPathConn_");
            return;
        }
        std::vector<quint64> candidates = vertFound;
        for (quint64 key : horiFound)
            if (std::find(candidates.begin(), candidates.end(), key) == candidates.end())
                candidates.push_back(key);
        const GenTeethLinePath& currentPath = pathOf_(current);
        float best = FLT_MAX;
        GenTeethLinePathLink winner;
        quint64 winnerKey = 0;
        for (quint64 key : candidates) {
            // Segment numbers are in scan order, so they tell the walking sense: 4, 9, 15 means
            // forward, while 15, 9, 4 means backward. A single number counts as backward.
            const std::vector<int>& segs = horiMap.contains(key) ? horiMap[key] : vertMap[key];
            const bool backwardCand = segs.front() >= segs.back();
            int i = 0, k = 0;
            const float d = nearestEndPair_(currentPath.pnts, pathOf_(key).pnts, !current.backward, backwardCand, i, k);
            if (d < best) {
                best = d;
                // current is a copy, so the exit goes into the chain itself. Each nearer candidate
                // overwrites it, which leaves the winner's value.
                chain.back().exitIdx = i;
                winner = {uint8_t(key >> 32), int(quint32(key)), backwardCand, k, -1};
                winnerKey = key;
            }
        }
        if (best == FLT_MAX)
            return;
        pathOf_(winnerKey).used = true;
        chain.push_back(winner);
        // A side region ends the front search, and so does a scan that ran out of bounds.
        if (winner.region != 0 || usedUp)
            return;
        // A front winner carries the front search on from its entry.
        current = winner;
        const GenTeethLinePath& next = pathOf_(winner);
        startX = next.pnts[size_t(winner.entryIdx)].x();
        xLo = yLo = FLT_MAX;
        xHi = yHi = -FLT_MAX;
        const int step = winner.backward ? -1 : 1;
        // The next stretch covers only the part of the joined path still ahead, from the entry in
        // the walking sense.
        for (int k = winner.entryIdx; k >= 0 && k < int(next.pnts.size()); k += step) {
            const QVector3D& p = next.pnts[size_t(k)];
            xLo = std::min(xLo, p.x());
            xHi = std::max(xHi, p.x());
            yLo = std::min(yLo, p.y());
            yHi = std::max(yHi, p.y());
        }
    }
}

// Notes a hit unless the path is the current one or already used. The third hit puts it in found,
// and the hits need not be on successive lines. Later hits only lengthen the segment list, so a
// path enters found once at most.
bool GenTeethLineJob::recordCrossing_(CrossingMap& map, std::vector<quint64>& found, uint8_t region, int pathIdx,
                                      int segment, const GenTeethLinePathLink& current) const
{
    if (region == current.region && pathIdx == current.pathIdx)
        return false;
    if (regionPaths[region][size_t(pathIdx)].used)
        return false;
    const quint64 key = pathKey_(region, pathIdx);
    std::vector<int>& segs = map[key];
    segs.push_back(segment);
    if (segs.size() == crossingsToMeet && found.size() < pathsToCompare)
        found.push_back(key);
    return true;
}

// Appends both ends and runs either way: from 5 to 2 gives 5, 4, 3, 2. An index outside the path
// ends the run, so a start of -1 adds nothing.
void GenTeethLineJob::appendRun_(const GenTeethLinePath& path, int from, int to)
{
    const int step = to >= from ? 1 : -1;
    for (int k = from;; k += step) {
        if (k < 0 || k >= int(path.pnts.size()))
            break;
        linePnts.push_back(path.pnts[size_t(k)]);
        if (k == to)
            break;
    }
}

// The result runs from the far end of the left chain over the start path to the far end of the
// right chain, leaving the gap that sliceHori_ closes.
void GenTeethLineJob::assembleTeethLine_(const GenTeethLineChain& left, const GenTeethLineChain& right)
{
    const auto lastIndex = [&](const GenTeethLinePathLink& link) { return int(pathOf_(link).pnts.size()) - 1; };
    // Inner runs go from one junction to the other only in the link's sense.
    const auto middleRun = [&](const GenTeethLinePathLink& link, int from, int to) {
        if (link.backward ? from >= to : to >= from)
            appendRun_(pathOf_(link), from, to);
    };
    if (left.size() > 1) {
        const GenTeethLinePathLink& end = left.back();
        appendRun_(pathOf_(end), end.backward ? 0 : lastIndex(end), end.entryIdx);
        // Index 0 is the start path, which is added separately. With two links n begins at 0 and
        // the loop is skipped; the size test above keeps the subtraction from wrapping.
        for (size_t n = left.size() - 2; n >= 1; --n) {
            const GenTeethLinePathLink& link = left[n];
            // Walked from the exit back to the entry.
            if (link.backward ? link.entryIdx >= link.exitIdx : link.exitIdx >= link.entryIdx)
                appendRun_(pathOf_(link), link.exitIdx, link.entryIdx);
        }
    }
    const GenTeethLinePathLink& start = left.front();
    const int a = start.exitIdx, b = right.front().exitIdx;
    // A backward start link means that indices rise from left to right. A missing exit stands for
    // the path's end: with 40 points, a = 3 and b = -1 the run is 3 to 39.
    if (start.backward) {
        const int from = a < 0 ? 0 : a, to = b < 0 ? lastIndex(start) : b;
        if (from <= to)
            appendRun_(pathOf_(start), from, to);
    } else {
        const int from = a < 0 ? lastIndex(start) : a, to = b < 0 ? 0 : b;
        if (from >= to)
            appendRun_(pathOf_(start), from, to);
    }
    if (right.size() >= 2) {
        for (size_t n = 1; n + 1 < right.size(); ++n) {
            const GenTeethLinePathLink& link = right[n];
            middleRun(link, link.entryIdx, link.exitIdx);
        }
        // The last link has no exit, so it is followed to the end it is walked towards: index 0
        // when backward, else the last point.
        const GenTeethLinePathLink& end = right.back();
        appendRun_(pathOf_(end), end.entryIdx, end.backward ? 0 : lastIndex(end));
    }
}
