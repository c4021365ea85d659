#include "geometry/PolygonOffsetter.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/Vec2d.h"
#include "core/PathUtils.h"
#include "core/printerHelper.h"
#include "geometry/GridVector.h"
#include "geometry/DelaunayTriangulate.h"
#include "geometry/KernelLog.h"
#include "geometry/LoopNestingEngine.h"
#include "geometry/MonotoneChainApartCheck.h"
#include "geometry/SegmentSplitCheck.h"
#include "geometry/Triangulate.h"

using GridVector::manhattanLength;
using GridVector::minus;
using printerHelper::cross2Int;
using printerHelper::dot2Int;
using printerHelper::polygonArea;
using printerHelper::polygonArea2Int;

namespace {

constexpr double pi = 3.14159265358979323846;

// Counter-clockwise for a positive angle.
Vec2d rotateAbout(const Vec2d& p, const Vec2d& centre, double angle)
{
    const double dx = p.x - centre.x;
    const double dy = p.y - centre.y;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return Vec2d(centre.x + dx * c - dy * s, centre.y + dx * s + dy * c);
}

// Half away from zero.
int roundToGrid(double v)
{
    return int(v > 0 ? v + 0.5 : v - 0.5);
}

} // namespace

PolygonOffsetter::PolygonOffsetter(double scale, bool flag)
    : scale_(scale),
      flag_(flag),
      triangulator_(std::make_unique<Triangulate>(scale, flag)),
      pointTable_(std::make_unique<DelaunayTriangulate>(float(scale))),
      engine_(std::make_unique<LoopNestingEngine>(int(2 * scale))),
      chainCheck_(std::make_unique<MonotoneChainApartCheck>()),
      splitCheck_(std::make_unique<SegmentSplitCheck>())
{
}

PolygonOffsetter::~PolygonOffsetter() = default;

void PolygonOffsetter::setPaths(const std::vector<Path>& paths)
{
    clearResults_();
    triangulator_->clear();
    triangulator_->preprocessPaths(paths, true);
    traceSegments_(triangulator_->segPnts);
}

void PolygonOffsetter::setIntPaths(const std::vector<IntPath>& paths)
{
    clearResults_();
    triangulator_->clear();
    triangulator_->preprocessIntPaths(paths, true);
    traceSegments_(triangulator_->segPnts);
}

void PolygonOffsetter::combinePaths(const std::vector<Path>& paths, int op, bool clean, double tol)
{
    const std::vector<Path> input = paths;
    setPaths(input);
    applyOperation_(op, clean, tol, false);
}

void PolygonOffsetter::combineIntPaths(const std::vector<IntPath>& paths, int op, bool clean, double tol)
{
    const std::vector<IntPath> input = paths;
    setIntPaths(input);
    applyOperation_(op, clean, tol, false);
}

void PolygonOffsetter::combineIntPathsDropOrphanHoles(const std::vector<IntPath>& paths, int op,
                                                      bool clean, double tol)
{
    const std::vector<IntPath> input = paths;
    setIntPaths(input);
    applyOperation_(op, clean, tol, true);
}

void PolygonOffsetter::combineNumberedSegments(const std::vector<Vec2i>& points, const std::vector<int>& numbers,
                                               int op, bool clean, double tol)
{
    clearResults_();
    pointTable_->clear();
    if (!edgeTable.empty())
        edgeTable.clear();
    tracePoints_ = &points;
    layOutNumberedSegments_(numbers);
    walkAll_();
    applyOperation_(op, clean, tol, false);
}

void PolygonOffsetter::regularizeIntPaths(const std::vector<IntPath>& paths, int mode, bool clean, double tol)
{
    if (&paths == &results) {
        const std::vector<IntPath> input = paths;
        regularizeIntPaths(input, mode, clean, tol);
        return;
    }
    clearResults_();
    triangulator_->clear();
    // Freshly traced contours are nearly always simple and apart: told so
    // by the check alone, they skip the intake, whose segments would only
    // stand as they are.
    chainMarksKnown_ = false;
    shortcutTaken_ = shortcutAllowed_ && !flag_ && pathsSimpleAndApart_(paths);
    if (!shortcutTaken_) {
        // The chains met every pair: the intake need not meet them again.
        if (chainMarksKnown_)
            triangulator_->takeSplitCheck(chainOutcome_, chainMarks_, chainSharedStarts_);
        triangulator_->preprocessIntPaths(paths, true);
        shortcutTaken_ = shortcutAllowed_ && triangulator_->intakeKeptSimpleLoops();
    }
    if (shortcutTaken_)
        takeSimpleLoops_(paths);
    else
        traceSegments_(triangulator_->segPnts);
    applyOperation_(mode, clean, tol, true);
    numberKeptLoops_();
}

// What the integer intake's own check would find of the paths; the chains
// mostly tell it at a fraction of the cost, and mark what the intake is to
// split while they are at it.
bool PolygonOffsetter::pathsSimpleAndApart_(const std::vector<IntPath>& paths)
{
    if (chainCheck_->runMarking(paths, chainMarks_, chainOutcome_, chainSharedStarts_)) {
        chainMarksKnown_ = true;
        return chainOutcome_ == SegmentSplitCheck::Outcome::apartDistinct;
    }
    splitCheck_->clear();
    splitCheck_->addClosedPaths(paths);
    return splitCheck_->run() == SegmentSplitCheck::Outcome::apartDistinct;
}

// Paths that are simple and apart trace into themselves: every point has
// one way out, and the walk from a path's first point closes there, so the
// loop starts at the point after it. Paths come out in input order, as the
// trace visits them by their first point's index. The edge table is left
// empty.
void PolygonOffsetter::takeSimpleLoops_(const std::vector<IntPath>& paths)
{
    pointTable_->clear();
    if (!edgeTable.empty())
        edgeTable.clear();
    for (size_t source = 0; source < paths.size(); ++source) {
        const IntPath& path = paths[source];
        IntPath loop;
        loop.reserve(path.size());
        forEachKeptLoopPoint(path, [&](size_t k) { loop.push_back(path[k]); });
        if (loop.empty())
            continue;
        results.push_back(std::move(loop));
        resultSources.push_back(int(source));
    }
}

// Depth first from every root in loop order, children in nesting order; only
// the loops that stay take a number. The survivors kept their loop order in
// the results, so the numbers are listed in that order.
void PolygonOffsetter::numberKeptLoops_()
{
    const size_t count = engine_->removed.size();
    std::vector<int32_t> number(count, -1);
    int32_t next = 0;
    std::vector<int> stack;
    for (size_t root = 0; root < count; ++root) {
        if (engine_->parent[root] != int(root))
            continue;
        stack.push_back(int(root));
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            if (!engine_->removed[size_t(i)])
                number[size_t(i)] = next++;
            const std::vector<int>& children = engine_->children[size_t(i)];
            stack.insert(stack.end(), children.rbegin(), children.rend());
        }
    }
    resultNumbers.clear();
    for (size_t i = 0; i < count; ++i)
        if (!engine_->removed[i])
            resultNumbers.push_back(number[i]);
}

void PolygonOffsetter::offsetPath(const Path& path, double d, double smoothness, double tol)
{
    Path copy = path;
    bool reversed = false;
    if (copy.size() >= 3 && polygonArea(copy, -1) < 0) {
        printerHelper::reversePath(copy);
        d = -d;
        reversed = true;
    }
    std::vector<IntPath> raw;
    offsetLoops_({copy}, d, smoothness, raw);
    combineIntPaths(raw, 3, false, 0.05);
    cleanResults_(tol);
    if (reversed)
        for (IntPath& loop : results)
            printerHelper::reverseVector(loop);
}

void PolygonOffsetter::offsetBothSides(const std::vector<Path>& paths, double d, double smoothness, double tol)
{
    std::vector<Path> material;
    std::vector<Path> holes;
    for (const Path& p : paths) {
        if (polygonArea(p, -1) >= 0) {
            material.push_back(p);
        } else {
            holes.push_back(p);
            printerHelper::reversePath(holes.back());
        }
    }
    std::vector<IntPath> raw;
    offsetLoops_(material, d, smoothness, raw);
    const size_t firstHole = raw.size();
    offsetLoops_(holes, -d, smoothness, raw);
    for (size_t i = firstHole; i < raw.size(); ++i)
        printerHelper::reverseVector(raw[i]);
    combineIntPaths(raw, 3, false, 0.05);
    cleanResults_(tol);
}

void PolygonOffsetter::getResult(std::vector<Path>& out) const
{
    out.clear();
    out.reserve(results.size());
    for (const IntPath& loop : results) {
        Path p;
        // Room for the closing point most callers add.
        p.reserve(loop.size() + 1);
        for (const Vec2i& v : loop)
            p.push_back(toFloat_(v));
        out.push_back(std::move(p));
    }
}

double PolygonOffsetter::resultArea(bool reversed) const
{
    double area = 0.0;
    for (const IntPath& loop : results) {
        const size_t n = loop.size();
        if (n == 0)
            continue;
        const auto pointAt = [&](size_t i) { return toFloat_(loop[reversed ? n - 1 - i : i]); };
        const auto term = [](const QVector2D& p, const QVector2D& q) {
            return double(p.x()) * q.y() - double(p.y()) * q.x();
        };
        const QVector2D first = pointAt(0);
        QVector2D p = first;
        double sum = 0.0;
        for (size_t i = 1; i < n; ++i) {
            const QVector2D q = pointAt(i);
            sum += term(p, q);
            p = q;
        }
        // The closing point is the first again: its edge goes first, then
        // the path's last term, from that point to itself.
        if (p != first) {
            sum += term(p, first);
            sum += term(first, first);
        } else {
            sum += term(p, first);
        }
        area += sum * 0.5;
    }
    return area;
}

void PolygonOffsetter::getIntResult(std::vector<IntPath>& out) const
{
    out = results;
}

void PolygonOffsetter::setRange(int xmin, int xmax, int ymin, int ymax)
{
    triangulator_->setRange(xmin, xmax, ymin, ymax);
}

QVector2D PolygonOffsetter::toFloat_(const Vec2i& p) const
{
    return QVector2D(float(p.x / scale_), float(p.y / scale_));
}

void PolygonOffsetter::clearResults_()
{
    results.clear();
    resultNumbers.clear();
    resultSources.clear();
}

// Segments the intake numbered are counted by their numbers, as the table
// would have numbered their points.
void PolygonOffsetter::traceSegments_(const std::vector<Vec2i>& segmentPoints)
{
    if (&segmentPoints == &triangulator_->segPnts && triangulator_->numberedSegPnts()) {
        countNumberedSegments_(triangulator_->segPntNumbers);
        traceLoops_(triangulator_->numberedPnts);
        return;
    }
    countSegments_(segmentPoints);
    traceLoops();
}

void PolygonOffsetter::countNumberedSegments_(const std::vector<int>& numbers)
{
    pointTable_->clear();
    edgeTable.clear();
    for (size_t k = 0; k + 1 < numbers.size(); k += 2) {
        const int i = numbers[k], j = numbers[k + 1];
        if (i != j)
            ++edgeTable[(uint64_t(uint32_t(i)) << 32) | uint32_t(j)];
    }
}

void PolygonOffsetter::countSegments_(const std::vector<Vec2i>& seg)
{
    pointTable_->clear();
    edgeTable.clear();
    // The segments mostly come in path order, each starting where the last
    // one ended: that point's index is known without asking the table.
    Vec2i lastEnd(0, 0);
    int lastIndex = -1;
    for (size_t k = 0; k + 1 < seg.size(); k += 2) {
        const int i = lastIndex >= 0 && seg[k] == lastEnd ? lastIndex : pointTable_->addPnt(seg[k]);
        const int j = pointTable_->addPnt(seg[k + 1]);
        lastEnd = seg[k + 1];
        lastIndex = j;
        if (i != j)
            ++edgeTable[(uint64_t(uint32_t(i)) << 32) | uint32_t(j)];
    }
}

void PolygonOffsetter::applyOperation_(int op, bool clean, double tol, bool dropOrphanHoles)
{
    const size_t count = results.size();
    engine_->build(results);
    engine_->removed.assign(count, false);
    for (size_t i = 0; i < count; ++i) {
        if (engine_->parent[i] != int(i))
            continue;
        const bool parentPositive = !engine_->positive[i];
        if (dropOrphanHoles)
            engine_->markByOperationDropOrphanHoles(int(i), -1, op, 0, parentPositive);
        else
            engine_->markByOperation(int(i), -1, op, 0, parentPositive);
    }
    // The kept loops close up in their order.
    const bool sourced = resultSources.size() == count;
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i)
        if (!engine_->removed[i]) {
            if (kept != i) {
                results[kept] = std::move(results[i]);
                if (sourced)
                    resultSources[kept] = resultSources[i];
            }
            ++kept;
        }
    results.resize(kept);
    if (sourced)
        resultSources.resize(kept);
    if (clean)
        cleanResults_(tol);
}

void PolygonOffsetter::cleanResults_(double tol)
{
    const int t = int(tol * scale_);
    for (IntPath& loop : results)
        printerHelper::removeClosePointsInt(loop, t);
}

void PolygonOffsetter::offsetLoops_(const std::vector<Path>& paths, double d, double smoothness,
                                    std::vector<IntPath>& out)
{
    setPaths(paths);
    for (size_t i = results.size(); i-- > 0;)
        if (polygonArea2Int(results[i]) < 0)
            results.erase(results.begin() + long(i));
    smoothness = std::max(0.0, std::min(1.0, smoothness));
    // In float, like the corner angle it is compared with: a right angle is
    // then not above a 90 degree step.
    const float arcStep = float((90.0 - 89.9 * smoothness) * pi / 180.0);
    const bool inward = d < 0;
    const double r = std::fabs(d) * scale_;
    for (const IntPath& loop : results) {
        if (r < 0.001 * scale_) {
            out.push_back(loop);
            continue;
        }
        out.push_back(rawOutline_(loop, r, inward, arcStep));
    }
}

// Offset edges joined by arcs at the corners that open on the offset side;
// at the other corners the offset edges simply cross, and the union that
// follows removes the overlaps. Worked out in grid units and rounded to the
// nearest grid point, so that no systematic truncation shrinks the outline.
PolygonOffsetter::IntPath PolygonOffsetter::rawOutline_(const IntPath& loop, double r, bool inward,
                                                        float arcStep) const
{
    const size_t n = loop.size();
    std::vector<Vec2i> edges(n);
    std::vector<Vec2d> normals(n);
    for (size_t k = 0; k < n; ++k) {
        const Vec2i e = minus(loop[(k + 1) % n], loop[k]);
        edges[k] = e;
        const double nx = inward ? -double(e.y) : double(e.y);
        const double ny = inward ? double(e.x) : -double(e.x);
        const double len = std::sqrt(nx * nx + ny * ny);
        normals[k] = len > 0 ? Vec2d(nx / len, ny / len) : Vec2d();
    }
    const double sigma = inward ? -1.0 : 1.0;
    IntPath out;
    auto pushPoint = [&out](double x, double y) { out.push_back(Vec2i(roundToGrid(x), roundToGrid(y))); };
    for (size_t k = 0; k < n; ++k) {
        const size_t p = k == 0 ? n - 1 : k - 1;
        const Vec2d pk(loop[k].x, loop[k].y);
        const Vec2d start(pk.x + r * normals[p].x, pk.y + r * normals[p].y);
        const int64_t c = cross2Int(edges[p], edges[k]);
        if (c == 0 && dot2Int(edges[p], edges[k]) < 0) {
            const int steps = std::max(2, 1 + int(pi / arcStep));
            for (int l = 1; l < steps; ++l) {
                const Vec2d q = rotateAbout(start, pk, l * sigma * pi / steps);
                pushPoint(q.x, q.y);
            }
        } else if (inward ? c < 0 : c >= 0) {
            const float cosine = float(normals[p].x * normals[k].x + normals[p].y * normals[k].y);
            const float theta = std::acos(std::max(-1.0f, std::min(1.0f, cosine)));
            if (theta > arcStep) {
                const int m = int(theta / arcStep) + 1;
                for (int l = 1; l < m; ++l) {
                    const Vec2d q = rotateAbout(start, pk, l * double(theta) * sigma / m);
                    pushPoint(q.x, q.y);
                }
            }
        }
        const Vec2i& pn = loop[(k + 1) % n];
        pushPoint(pk.x + r * normals[k].x, pk.y + r * normals[k].y);
        pushPoint(pn.x + r * normals[k].x, pn.y + r * normals[k].y);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Loop tracing

void PolygonOffsetter::traceLoops()
{
    traceLoops_(pointTable_->points);
}

void PolygonOffsetter::traceLoops_(const std::vector<Vec2i>& points)
{
    tracePoints_ = &points;
    buildAdjacency_();
    walkAll_();
}

void PolygonOffsetter::walkAll_()
{
    const int pointCount = int(adjacencyStart_.size()) - 1;
    std::vector<int>& current = walkStarts_;
    std::vector<int>& next = nextWalkStarts_;
    current.resize(static_cast<size_t>(pointCount));
    std::iota(current.begin(), current.end(), 0);
    // Every pass closes a loop and so consumes an edge; the limit is a guard.
    const long passLimit = edgeCountTotal_ + 2;
    for (long pass = 0; !current.empty(); ++pass) {
        if (pass > passLimit) {
            KernelLog::errorLine(__LINE__, "..\\vexilUtils\\PolygonOffsetter", "PolygonOffsetter::traceLoops");
            break;
        }
        next.clear();
        bool found = false;
        for (int k : current)
            found = walkFrom_(k, next) || found;
        if (!found)
            break;
        current.swap(next);
    }
}

// Counted, then laid out in the order forEachEdge gives them (it is run
// twice): each point's edges keep the order they are met in.
template <class ForEachEdge>
void PolygonOffsetter::layOutAdjacency_(ForEachEdge forEachEdge)
{
    const size_t pointCount = tracePoints_->size();
    adjacencyStart_.assign(pointCount + 1, 0);
    forEachEdge([this](int from, int, int) { ++adjacencyStart_[size_t(from) + 1]; });
    for (size_t p = 0; p < pointCount; ++p)
        adjacencyStart_[p + 1] += adjacencyStart_[p];
    adjacentEdges_.resize(adjacencyStart_[pointCount]);
    adjacencyFill_.assign(adjacencyStart_.begin(), adjacencyStart_.end() - 1);
    forEachEdge([this](int from, int to, int count) { adjacentEdges_[adjacencyFill_[size_t(from)]++] = {to, count}; });
    resetWalks_();
}

void PolygonOffsetter::buildAdjacency_()
{
    const size_t pointCount = tracePoints_->size();
    const auto usable = [pointCount](uint64_t key) {
        const int to = int(uint32_t(key));
        return size_t(key >> 32) < pointCount && to >= 0 && size_t(to) < pointCount;
    };
    // The trace's guard counts every edge of the table, usable or not.
    edgeCountTotal_ = 0;
    bool firstRun = true;
    layOutAdjacency_([&](const auto& take) {
        for (const auto& entry : edgeTable) {
            if (firstRun)
                edgeCountTotal_ += std::max(0, entry.second);
            if (usable(entry.first))
                take(int(entry.first >> 32), int(uint32_t(entry.first)), entry.second);
        }
        firstRun = false;
    });
}

// The segments' ways out, each point's in the order given, each counted
// once: the caller gives no segment twice.
void PolygonOffsetter::layOutNumberedSegments_(const std::vector<int>& numbers)
{
    edgeCountTotal_ = 0;
    for (size_t k = 0; k + 1 < numbers.size(); k += 2)
        edgeCountTotal_ += numbers[k] != numbers[k + 1];
    layOutAdjacency_([&numbers](const auto& take) {
        for (size_t k = 0; k + 1 < numbers.size(); k += 2)
            if (numbers[k] != numbers[k + 1])
                take(numbers[k], numbers[k + 1], 1);
    });
}

void PolygonOffsetter::resetWalks_()
{
    onPath_.assign(tracePoints_->size(), 0);
    path_.clear();
    entries_.clear();
}

// One walk from a vertex with a single live outgoing edge; returns whether a
// loop was closed.
bool PolygonOffsetter::walkFrom_(int start, std::vector<int>& next)
{
    const EdgeRun out = edgesFrom_(start);
    int live = 0;
    int first = -1;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i].count <= 0)
            continue;
        ++live;
        if (first < 0)
            first = int(i);
    }
    if (live == 0)
        return false;
    if (live >= 2) {
        next.push_back(start);
        return false;
    }
    if (out[size_t(first)].count > 1)
        next.push_back(start);
    const std::vector<Vec2i>& pts = *tracePoints_;
    const int n0 = out[size_t(first)].to;
    path_ = {start, n0};
    entries_ = {first};
    onPath_[size_t(start)] = 1;
    onPath_[size_t(n0)] = 1;
    bool found = false;
    for (;;) {
        const int q = path_.back();
        const int before = path_[path_.size() - 2];
        // Most points have one way out: it is taken without the search.
        const EdgeRun ways = edgesFrom_(q);
        const int e = ways.size() == 1 && ways[0].count > 0
                          ? 0
                          : chooseEdge_(q, before, minus(pts[size_t(q)], pts[size_t(before)]));
        if (e < 0) {
            // A dead end: the partial path is dropped, its edges stay untraced.
            dropPath_();
            return found;
        }
        const int c = ways[size_t(e)].to;
        path_.push_back(c);
        entries_.push_back(e);
        if (!onPath_[size_t(c)]) {
            onPath_[size_t(c)] = 1;
            continue;
        }
        found = true;
        extractLoop_(c);
        if (path_.size() == 1) {
            onPath_[size_t(path_[0])] = 0;
            path_.clear();
            return true;
        }
    }
}

// Prefers the way back along the incoming edge, else the largest
// counter-clockwise turn; of two candidates pointing the same way the
// shorter wins.
int PolygonOffsetter::chooseEdge_(int q, int before, const Vec2i& incoming) const
{
    // Called at every step of every walk: the live edges are found by
    // their counts in place, without a list of their own.
    const EdgeRun out = edgesFrom_(q);
    int live = 0, first = -1, back = -1;
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i].count > 0) {
            if (live++ == 0)
                first = int(i);
            if (back < 0 && out[i].to == before)
                back = int(i);
        }
    if (live == 0) {
        KernelLog::message("ERROR LEFT 0");
        return -1;
    }
    if (live == 1)
        return first;
    if (back >= 0)
        return back;
    const std::vector<Vec2i>& pts = *tracePoints_;
    int bestLeft = -1;
    int bestOther = -1;
    Vec2i leftDir;
    Vec2i otherDir;
    auto consider = [](int& best, Vec2i& bestDir, int i, const Vec2i& u, const char* warning) {
        if (best < 0) {
            best = i;
            bestDir = u;
            return;
        }
        const int64_t turn = cross2Int(bestDir, u);
        if (turn > 0) {
            best = i;
            bestDir = u;
        } else if (turn == 0) {
            KernelLog::message(warning);
            if (manhattanLength(u) < manhattanLength(bestDir)) {
                best = i;
                bestDir = u;
            }
        }
    };
    for (int i = first; i < int(out.size()); ++i) {
        if (out[size_t(i)].count <= 0)
            continue;
        const Vec2i u = minus(pts[size_t(out[size_t(i)].to)], pts[size_t(q)]);
        if (cross2Int(incoming, u) > 0)
            consider(bestLeft, leftDir, i, u, "pbo warn 0");
        else if (bestLeft < 0)
            consider(bestOther, otherDir, i, u, "pbo warn 1");
    }
    const int chosen = bestLeft >= 0 ? bestLeft : bestOther;
    if (chosen < 0)
        KernelLog::message("ERROR LEFT 1");
    return chosen;
}

// Cuts the loop that closed at the second occurrence of vertex c off the end
// of the path, consuming one count of each of its edges. The loop runs from
// the point after c's first occurrence round to c.
void PolygonOffsetter::extractLoop_(int c)
{
    if (path_.size() < 3)
        KernelLog::message("ERROR LEFT 2");
    const std::vector<Vec2i>& pts = *tracePoints_;
    const size_t closing = path_.size() - 1;
    size_t opening = closing - 1;
    while (opening > 0 && path_[opening] != c)
        --opening;
    IntPath loop;
    loop.reserve(closing - opening);
    for (size_t j = opening + 1; j < closing; ++j) {
        const int v = path_[j];
        loop.push_back(pts[size_t(v)]);
        onPath_[size_t(v)] = 0;
    }
    loop.push_back(pts[size_t(c)]);
    for (size_t j = opening; j < closing; ++j)
        --edgesFrom_(path_[j])[size_t(entries_[j])].count;
    path_.resize(opening + 1);
    entries_.resize(opening);
    results.push_back(std::move(loop));
}

void PolygonOffsetter::dropPath_()
{
    for (int v : path_)
        onPath_[size_t(v)] = 0;
    path_.clear();
    entries_.clear();
}
