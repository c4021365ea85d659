/*
 * Turns segments into paths in two stages that work on one list. segsToPath indexes the segments
 * by the exact bits of their start and end points, drops repeats, and lets Walker run from ends to
 * starts, so a segment's direction is never reversed. Paths still open then go through
 * joinOpenPathsByDistance in rounds of doubling cell size, by pointers into the caller's list; a
 * path swallowed by another stays there empty until the rounds are over. The debug dump runs
 * between the stages, while the gaps are still visible.
 */
#include "geometry/PathGenerator.h"

#include <QHash>
#include <QVector3D>

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/ElementMesh.h"
#include "geometry/GeometryLog.h"
#include "geometry/SectionDebugDump.h"
#include "geometry/SectionDebugPort.h"
#include "geometry/SectionTriangleSource.h"

namespace {

// Exact float match of a point, as the 0.005 snap of the segments intends.
struct PointKey
{
    uint32_t x;
    uint32_t y;
    bool operator==(const PointKey& o) const { return x == o.x && y == o.y; }
};

struct PointKeyHash
{
    // Points with x and y swapped collide here; operator== tells them apart.
    size_t operator()(const PointKey& k) const { return size_t(k.x) + size_t(k.y); }
};

PointKey keyOf(float x, float y)
{
    // +0 and -0 are one point.
    x += 0.0f;
    y += 0.0f;
    PointKey k;
    std::memcpy(&k.x, &x, sizeof x);
    std::memcpy(&k.y, &y, sizeof y);
    return k;
}

// Every segment sharing one point, in list order; the first is the point id.
using ChainIndex = std::unordered_map<PointKey, std::vector<int>, PointKeyHash>;

bool isOpen(const QVector<QVector2D>& p)
{
    // An emptied path or a single point counts as not open, so the joining passes over it.
    return p.size() > 1 && p.front() != p.back();
}

int cellKey(int cx, int cy)
{
    // The mask keeps a negative cy out of the upper half: (1, -1) gives 0x1ffff. Only the low 16
    // bits of each index survive, so cells 65536 apart share a key.
    return int((uint32_t(cx) << 16) | (uint32_t(cy) & 0xffffu));
}

struct Walker
{
    // A reference, so the segment list must outlive the walker; the indices in starts, ends and
    // used all refer to it.
    const QVector<SectionSeg>& segs;
    ChainIndex starts;
    ChainIndex ends;
    std::vector<bool> used;

    QVector2D startOf(int i) const { return {segs[i].x0, segs[i].y0}; }
    QVector2D endOf(int i) const { return {segs[i].x1, segs[i].y1}; }

    // The unused chain segment running most nearly along d (dir of a segment
    // given by the sign), or -1.
    int straightest(const std::vector<int>& chain, QVector2D d, bool forward) const
    {
        int best = -1;
        float bestScore = 0.0f;
        for (int s : chain) {
            if (used[size_t(s)])
                continue;
            const QVector2D dir = forward ? endOf(s) - startOf(s) : startOf(s) - endOf(s);
            // Dividing by the candidate's length leaves the cosine times the length of d, which is
            // the same for all candidates. With d = (1, 0), a segment along (3, 0) scores 1 and
            // one along (1, 1) about 0.71. On a tie the earlier segment stays.
            const float score = QVector2D::dotProduct(d, dir) / dir.length();
            if (best < 0 || score > bestScore) {
                best = s;
                bestScore = score;
            }
        }
        return best;
    }

    int next(const QVector<QVector2D>& path, bool forward) const
    {
        const QVector2D at = forward ? path.back() : path.front();
        const ChainIndex& index = forward ? starts : ends;
        const auto it = index.find(keyOf(at.x(), at.y()));
        if (it == index.end())
            return -1;
        const std::vector<int>& chain = it->second;
        if (chain.size() == 1)
            return used[size_t(chain[0])] ? -1 : chain[0];
        // At a point where several segments meet, a path that has just closed must stop, or it
        // would run on into a neighbouring loop.
        if (path.front() == path.back())
            return -1;
        // Both cases point outward from the path's end, as straightest() measures its candidates;
        // a path here has at least two points.
        const QVector2D d = forward ? path.back() - path[path.size() - 2] : path[0] - path[1];
        return straightest(chain, d, forward);
    }

    QVector<QVector2D> walk(int i)
    {
        used[size_t(i)] = true;
        QVector<QVector2D> path{startOf(i), endOf(i)};
        // Marking a segment used before looking further makes the walk finite, and keeps a segment
        // from landing in two paths.
        for (int s = next(path, true); s >= 0; s = next(path, true)) {
            used[size_t(s)] = true;
            path.append(endOf(s));
        }
        if (path.front() == path.back())
            return path;
        // The walk may have begun in the middle of a chain, so an open path is also extended
        // backwards from its front.
        for (int s = next(path, false); s >= 0; s = next(path, false)) {
            used[size_t(s)] = true;
            path.prepend(startOf(s));
        }
        return path;
    }
};

// The segments of a chain, each drawn with the triangle it came from.
void dumpChain(SectionDebugDump& dump, const Walker& w, const std::vector<int>& chain,
               const SectionTriangleSource& source)
{
    for (int s : chain) {
        const SectionSeg& seg = w.segs[s];
        dump.addCommand(SectionDebugDump::lineItem(QVector3D(seg.x0, seg.y0, 0), QVector3D(seg.x1, seg.y1, 0)),
                        false);
        // Segments and triangles are paired by index; a segment beyond the triangle list is drawn
        // alone.
        if (s >= source.triangles->size())
            continue;
        QVector3D tri[3];
        source.mesh->triangleByRef((*source.triangles)[s], tri, nullptr, nullptr);
        for (QVector3D& corner : tri)
            corner.setZ(corner.z() - source.zOffset);
        dump.addCommand(SectionDebugDump::triangleItem(tri[0], tri[1], tri[2]), true);
    }
}

// What the developer needs to see why paths stayed open: every path, the
// closed ones, and for each open one its ends and the segments (with their
// triangles) that meet there.
void dumpOpenPaths(const Walker& w, const QList<QVector<QVector2D>>& paths,
                   const QList<QVector<QVector2D>*>& open, const SectionTriangleSource& source)
{
    SectionDebugDump dump;
    QList<const QVector<QVector2D>*> all;
    QList<const QVector<QVector2D>*> closed;
    for (const auto& p : paths) {
        all.append(&p);
        if (!isOpen(p))
            closed.append(&p);
    }
    // The open paths are later addressed by their position in this first batch, so its order must
    // stay that of paths.
    const int firstStored = dump.addPaths(all);
    dump.addPaths(closed);
    const bool withTriangles = source.triangles && source.mesh;
    for (const QVector<QVector2D>* p : open) {
        dump.addCommand(SectionDebugDump::pathItem(firstStored + all.indexOf(p)), false);
        dump.addCommand(SectionDebugDump::pointItem(p->front().x(), p->front().y()), true);
        dump.addCommand(SectionDebugDump::pointItem(p->back().x(), p->back().y()), true);
        if (!withTriangles)
            continue;
        const auto starting = w.starts.find(keyOf(p->front().x(), p->front().y()));
        if (starting != w.starts.end())
            dumpChain(dump, w, starting->second, source);
        const auto ending = w.ends.find(keyOf(p->back().x(), p->back().y()));
        if (ending != w.ends.end())
            dumpChain(dump, w, ending->second, source);
    }
    SectionDebugPort::instance()->showDump(dump);
}

} // namespace

bool PathGenerator::segsToPath(const QVector<SectionSeg>& segs, QList<QVector<QVector2D>>& paths,
                               const QVector2D& offset, bool join, const SectionTriangleSource* source)
{
    if (segs.isEmpty()) {
        qCWarning(geometryLog) << "           !!!!PathGenerator<T>::segsToPath:"
                               << "empty segs";
        return false;
    }
    Walker w{segs, {}, {}, std::vector<bool>(size_t(segs.size()), false)};
    std::unordered_set<uint64_t> pairs;
    for (int i = 0; i < segs.size(); ++i) {
        const SectionSeg& s = segs[i];
        auto st = w.starts.find(keyOf(s.x0, s.y0));
        auto en = w.ends.find(keyOf(s.x1, s.y1));
        const bool bothKnown = st != w.starts.end() && en != w.ends.end();
        // A point's id is the first segment indexed with it, kept separately for starts and ends.
        // After A-B (0) and B-C (1), another A-B gets ids 0 and 0, a known pair, and is dropped;
        // A-C gets start 0 and end 1 and is kept. B-A is not a repeat of A-B.
        const int startId = st != w.starts.end() ? st->second.front() : i;
        const int endId = en != w.ends.end() ? en->second.front() : i;
        const uint64_t pair = (uint64_t(uint32_t(endId)) << 32) | uint32_t(startId);
        if (bothKnown && pairs.count(pair)) {
            w.used[size_t(i)] = true; // the same segment again
            continue;
        }
        w.starts[keyOf(s.x0, s.y0)].push_back(i);
        w.ends[keyOf(s.x1, s.y1)].push_back(i);
        pairs.insert(pair);
    }
    for (int i = 0; i < segs.size(); ++i) {
        if (!w.used[size_t(i)])
            paths.append(w.walk(i));
    }

    if (join) {
        // These pointers hold only while paths neither grows nor shrinks, so emptied paths are
        // removed after the rounds.
        QList<QVector<QVector2D>*> open;
        for (auto& p : paths) {
            if (isOpen(p))
                open.append(&p);
        }
        if (source && !open.isEmpty() && !SectionDebugPort::instance()->isShown())
            dumpOpenPaths(w, paths, open, *source);
        // Small gaps are closed first: t runs 0.1, 0.2, 0.4 and so on. Growing cells bring the
        // remaining ends together, and a last single path is closed on itself whatever its gap.
        for (float t = 0.1f; !open.isEmpty(); t *= 2) {
            joinOpenPathsByDistance(open, t);
            QList<QVector<QVector2D>*> still;
            for (auto* p : open) {
                if (!p->isEmpty() && isOpen(*p))
                    still.append(p);
            }
            open = still;
        }
        // Backwards, so a removal does not shift the indices still to be visited.
        for (int i = paths.size() - 1; i >= 0; --i) {
            if (paths[i].isEmpty())
                paths.removeAt(i);
        }
    }
    // Shifted last, since rounding in the addition could disturb the exact matches above.
    for (auto& p : paths) {
        for (QVector2D& v : p)
            v += offset;
    }
    return true;
}

void PathGenerator::joinOpenPathsByDistance(QList<QVector<QVector2D>*>& open, float t)
{
    if (open.size() == 1) {
        open[0]->append(open[0]->front());
        return;
    }
    // Only fronts are filed, because a path's back is joined to a front. Appending leaves a path's
    // own front in place, so its entry stays valid as it grows.
    QHash<int, QVector<int>> grid;
    for (int i = 0; i < open.size(); ++i) {
        const QVector2D f = open[i]->front();
        grid[cellKey(int(f.x() / t), int(f.y() / t))].append(i);
    }
    for (int m = 0; m < open.size(); ++m) {
        QVector<QVector2D>& pm = *open[m];
        while (!pm.isEmpty() && isOpen(pm)) {
            const QVector2D e = pm.back();
            const int cx = int(e.x() / t);
            const int cy = int(e.y() / t);
            int best = -1;
            int bestCell = 0;
            float bestDist = 0.0f;
            // The cells are the only limit on distance: with t = 0.1, an end at x = 0.25 lies in
            // cell 2 and can still meet a front at 0.12 in cell 1.
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy) {
                    const int key = cellKey(cx + dx, cy + dy);
                    const auto it = grid.constFind(key);
                    if (it == grid.constEnd())
                        continue;
                    for (int j : *it) {
                        const QVector<QVector2D>& pj = *open[j];
                        // A path can close without its front leaving the grid, when an appended
                        // piece ends exactly on that front.
                        if (pj.isEmpty() || !isOpen(pj))
                            continue;
                        const float d = (pj.front() - e).length();
                        if (best < 0 || d < bestDist) {
                            best = j;
                            bestCell = key;
                            bestDist = d;
                        }
                    }
                }
            }
            if (best < 0)
                break;
            grid[bestCell].removeOne(best);
            // A path's own front competes with the others, so it closes on itself when that front
            // is nearest.
            if (best == m) {
                pm.append(pm.front());
            } else {
                // The gap becomes a straight edge, and the search goes on from the back of the
                // piece just taken in.
                pm += *open[best];
                // Cleared rather than removed, as the grid holds positions in open.
                open[best]->clear();
            }
        }
    }
}
