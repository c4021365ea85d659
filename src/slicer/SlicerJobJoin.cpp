// Open section polylines (meshes with holes or defects) joined into contours.
#include "slicer/SlicerJob.h"

#include <cfloat>
#include <cmath>

namespace {

void appendPath(SlicerJob::Path& to, const SlicerJob::Path& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

float manhattan(const QVector2D& a, const QVector2D& b)
{
    return std::fabs(a.x() - b.x()) + std::fabs(a.y() - b.y());
}

} // namespace

// Empties the open list, whose polylines must each have at least one point. The final loop
// compares every pair again for each join, which is slow on long lists, so while more than 100
// polylines remain, joinOpenEnds_ first merges them in bulk with a growing tolerance. The final
// loop has no distance limit: it takes the smallest gap left, and each round removes one polyline,
// so it ends.
void SlicerJob::closeOpenContours_(PathList& open, PathList& outContours)
{
    for (float tolerance : {0.2f, 1.0f, 3.0f, 8.0f, 20.0f}) {
        if (open.size() <= 100)
            break;
        joinOpenEnds_(open, tolerance, outContours);
    }
    while (!open.empty()) {
        float best = FLT_MAX;
        size_t s = 0, t = 0;
        bool selfClose = true, tThenS = false;
        for (size_t i = 0; i < open.size(); ++i) {
            const Path& a = open[i];
            const float self = manhattan(a.front(), a.back());
            if (self < best) {
                best = self;
                s = i;
                selfClose = true;
            }
            for (size_t j = i + 1; j < open.size(); ++j) {
                const float before = manhattan(a.front(), open[j].back());
                if (before < best) {
                    best = before;
                    s = i, t = j, selfClose = false, tThenS = true;
                }
                const float after = manhattan(a.back(), open[j].front());
                if (after < best) {
                    best = after;
                    s = i, t = j, selfClose = false, tThenS = false;
                }
            }
        }
        if (selfClose) {
            Path closed = std::move(open[s]);
            open.erase(open.begin() + long(s));
            // Two points enclose no area, so such a polyline is dropped.
            if (closed.size() != 2) {
                closed.push_back(closed.front());
                outContours.push_back(std::move(closed));
            }
            continue;
        }
        // Polylines are joined end to start and never reversed, which keeps their direction.
        Path joined = tThenS ? open[t] : open[s];
        appendPath(joined, tThenS ? open[s] : open[t]);
        // t is always greater than s, so erasing t first leaves the index s valid.
        open.erase(open.begin() + long(t));
        open.erase(open.begin() + long(s));
        open.push_back(std::move(joined));
    }
}

// Joins only end points that are each other's nearest partner within the tolerance. Chains that
// close go to outContours, the rest stay in open for a later pass.
void SlicerJob::joinOpenEnds_(PathList& open, float tolerance, PathList& outContours)
{
    // End point 2i is the start of polyline i, 2i + 1 its end.
    const size_t count = open.size() * 2;
    auto at = [&](size_t e) { return e % 2 == 0 ? open[e / 2].front() : open[e / 2].back(); };
    std::vector<size_t> link(count);
    for (size_t q = 0; q < count; ++q) {
        link[q] = q;
        float best = tolerance * tolerance;
        // Starts are compared only with ends and ends with starts. For q = 4, the start of
        // polyline 2, o runs over 1, 3, 5 and so on; 5 is its own end, which lets a single
        // polyline close on itself.
        for (size_t o = (q + 1) % 2; o < count; o += 2) {
            const QVector2D d = at(o) - at(q);
            if (std::fabs(d.x()) > tolerance || std::fabs(d.y()) > tolerance)
                continue;
            const float dist = d.lengthSquared();
            if (dist < best) {
                best = dist;
                link[q] = o;
            }
        }
    }
    auto mutual = [&](size_t e) { return link[e] != e && link[link[e]] == e; };
    std::vector<char> visited(count, 0);
    PathList merged;
    for (size_t m = 0; m < count; m += 2) {
        if (visited[m])
            continue;
        visited[m] = visited[m + 1] = 1;
        std::vector<size_t> chain{m / 2};
        bool loop = false;
        size_t start = m;
        while (mutual(start)) {
            const size_t e = link[start];
            // The walk back has reached the free end of the polyline it set out from, so the chain
            // is a ring and needs no walk forward.
            if (e == chain.back() * 2 + 1) {
                loop = true;
                break;
            }
            if (visited[e])
                break;
            // Going backwards, e is an end and e - 1 the start of the same polyline. If start 4
            // links to end 1, polyline 0 goes before polyline 2 and the walk goes on from start 0.
            chain.insert(chain.begin(), e / 2);
            visited[e] = visited[e - 1] = 1;
            start = e - 1;
        }
        if (!loop) {
            size_t end = chain.back() * 2 + 1;
            while (mutual(end) && !visited[link[end]]) {
                const size_t next = link[end];
                chain.push_back(next / 2);
                visited[next] = visited[next + 1] = 1;
                end = next + 1;
            }
        }
        Path joined;
        for (size_t i : chain)
            appendPath(joined, open[i]);
        if (loop) {
            if (joined.back() != joined.front())
                joined.push_back(joined.front());
            outContours.push_back(std::move(joined));
        } else
            merged.push_back(std::move(joined));
    }
    // Replaced only now, because the links and chains are indices into the old list.
    open.swap(merged);
}
