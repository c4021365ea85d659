/*
 * Searches for lines that mirror a model's plan outline onto itself, either unaided or near a line
 * drawn by hand. Both ways build the hull outline first, then the edge list sorted by length, and
 * derive trial lines from the longest edges; the search by hand falls back on sampling the hull
 * where the drawn line crosses it. Lines that pass the outline test are stretched to segments and
 * checked against the bottom vertices. The results wait in foundPoints and foundVectors, matched
 * by index, until applyOutcome() passes them to the operation, the list and the preview.
 */
#include "autosupport/SymmetrySupportJob.h"

#include <QHash>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

#include "autosupport/SymmetrySupportOp.h"
#include "core/DistanceQueries.h"
#include "core/IntPredicates.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/Vec2i.h"
#include "geometry/ConvexHull2D.h"
#include "jobs/GuiThreadBake.h"
#include "scene/SymmetryPreviewData.h"
#include "ui/SymmetricalSupportModel.h"

namespace {

double dot(const QVector2D& a, const QVector2D& b) { return double(a.x()) * b.x() + double(a.y()) * b.y(); }
double cross(const QVector2D& a, const QVector2D& b) { return double(a.x()) * b.y() - double(a.y()) * b.x(); }

double distanceToSegment(const QVector2D& p, const QVector2D& a, const QVector2D& b)
{
    QVector2D foot;
    return printerHelper::distancePointToSegment2f(p, a, b, foot);
}

// The cast to quint32 keeps a negative y from spilling ones into the half that holds x: (1, -1)
// becomes 0x00000001FFFFFFFF.
quint64 intKey(int x, int y) { return (quint64(quint32(x)) << 32) | quint32(y); }

// Vertices met at one position (within 0.002) keep the lowest height.
struct PlanPoint
{
    float x, y, z;
};

constexpr double matchDistance = 0.05;
constexpr float cellSize = 1.0f;
constexpr int margin = 2;

} // namespace

SymmetrySupportJob::SymmetrySupportJob(SymmetrySupportOp* operation, Model* target) : op(operation), model(target) {}

void SymmetrySupportJob::exec()
{
    const QVector2D lo(model->_m_boxMin.x(), model->_m_boxMin.y());
    const QVector2D hi(model->_m_boxMax.x(), model->_m_boxMax.y());
    plateDiagonal = (hi - lo).length();
    setProgress(2.0f);
    if (op->mode == 0)
        runAuto();
    else if (op->mode == 1)
        runByHand({op->handLine[0], op->handLine[1]}, {op->handLine[2], op->handLine[3]});
}

void SymmetrySupportJob::buildOutline()
{
    outline3D.clear();
    outline.clear();
    bottomPoints.clear();
    // The frames draw the model and the panels read its placement while the
    // search runs, so its turn and scale are baked on the GUI thread.
    bakeOnGuiThread(model);
    const float bottomBand = float(double(model->_m_boxMin.z()) + 0.05);
    const float minX = model->_m_boxMin.x() - 0.1f, minY = model->_m_boxMin.y() - 0.1f;
    const float maxX = model->_m_boxMax.x() + 0.1f, maxY = model->_m_boxMax.y() + 0.1f;

    // Positions within 0.002 of each other are one; a grid of that pitch
    // finds the neighbours to compare.
    std::vector<PlanPoint> points;
    QHash<quint64, std::vector<int>> near;
    // Two values at most 0.002 apart fall into the same or adjoining cells, so the 3 x 3 cells
    // around a vertex are enough to search. Floor, unlike a plain cast, keeps the cells around
    // zero equally wide.
    auto cellOf = [](float v) { return int(std::floor(double(v) / 0.002)); };
    {
        MeshIterator it(&model->_m_mesh);
        QVector3D v[3];
        while (it.nextLiveTriangle(v)) {
            for (const QVector3D& p : v) {
                const int cx = cellOf(p.x()), cy = cellOf(p.y());
                int match = -1;
                for (int dx = -1; dx <= 1 && match < 0; ++dx)
                    for (int dy = -1; dy <= 1 && match < 0; ++dy)
                        for (int k : near.value(intKey(cx + dx, cy + dy)))
                            if (std::fabs(points[size_t(k)].x - p.x()) <= 0.002f
                                && std::fabs(points[size_t(k)].y - p.y()) <= 0.002f) {
                                match = k;
                                break;
                            }
                if (match >= 0) {
                    points[size_t(match)].z = std::min(points[size_t(match)].z, p.z());
                    continue;
                }
                near[intKey(cx, cy)].push_back(int(points.size()));
                points.push_back({p.x(), p.y(), p.z()});
                if (p.z() < bottomBand)
                    bottomPoints.push_back(QVector2D(p.x(), p.y()));
            }
        }
    }

    // The 1 mm cells reached from the border without crossing a cell that
    // holds vertices; the vertices of the cells they meet form the outline.
    const double w = double(maxX) - minX, h = double(maxY) - minY;
    const int nx = int(w / cellSize) + 2 + 2 * margin;
    const int ny = int(h / cellSize) + 2 + 2 * margin;
    // The slack is split evenly on both sides. For w = 10.2 the model gets 12 cells, the 1.8 left
    // over puts 0.9 before minX, and with the margin the grid has 16 cells and starts at minX -
    // 2.9.
    const double rx = w - int(w / cellSize) * double(cellSize), ry = h - int(h / cellSize) * double(cellSize);
    const float ox = float(minX - (cellSize - rx / 2) - margin * cellSize);
    const float oy = float(minY - (cellSize - ry / 2) - margin * cellSize);
    std::vector<quint8> state(size_t(nx) * size_t(ny), 0);
    std::vector<std::vector<int>> cellPoints(state.size());
    auto at = [ny](int i, int j) { return size_t(i) * size_t(ny) + size_t(j); };
    for (size_t k = 0; k < points.size(); ++k) {
        const int i = int((points[k].x - ox) / cellSize), j = int((points[k].y - oy) / cellSize);
        if (i < 0 || i >= nx || j < 0 || j >= ny)
            continue;
        state[at(i, j)] = 2;
        cellPoints[at(i, j)].push_back(int(k));
    }
    // State 0 is unvisited, 1 reached from outside, 2 holds vertices, 3 holds vertices already
    // collected. The border starts as 1 so that the fill stays inside it, and the margin leaves
    // the starting cell (1, 1) free of vertices.
    for (int i = 0; i < nx; ++i)
        state[at(i, 0)] = state[at(i, ny - 1)] = 1;
    for (int j = 0; j < ny; ++j)
        state[at(0, j)] = state[at(nx - 1, j)] = 1;
    std::vector<int> candidates;
    std::vector<std::pair<int, int>> queue{{1, 1}};
    state[at(1, 1)] = 1;
    static const int offsets[8][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (size_t q = 0; q < queue.size(); ++q) {
        for (const auto& o : offsets) {
            const int i = queue[q].first + o[0], j = queue[q].second + o[1];
            if (i < 0 || i >= nx || j < 0 || j >= ny)
                continue;
            quint8& s = state[at(i, j)];
            if (s == 0) {
                s = 1;
                queue.push_back({i, j});
            } else if (s == 2) {
                // A cell with vertices is collected but not queued, which is what stops the fill
                // there; state 3 keeps it from being collected again by another neighbour. Where
                // large triangles leave gaps the fill gets inside the model, but the extra
                // vertices it finds there do not change the hull.
                candidates.insert(candidates.end(), cellPoints[at(i, j)].begin(), cellPoints[at(i, j)].end());
                s = 3;
            }
        }
    }

    std::vector<Vec2i> intPoints;
    QHash<quint64, int> byKey;
    for (int k : candidates) {
        // The hull works on whole steps of 0.005: x = 12.344 becomes 2468. byKey leads back from a
        // hull corner to the unrounded vertex; when several vertices round to one key, the last
        // one inserted stands for them.
        const Vec2i p(int(points[size_t(k)].x * 200.0), int(points[size_t(k)].y * 200.0));
        intPoints.push_back(p);
        byKey.insert(intKey(p.x, p.y), k);
    }
    ConvexHull2D hull;
    hull.computeInt(intPoints, false);
    for (const Vec2i& v : hull.getIntHull()) {
        const auto found = byKey.constFind(intKey(v.x, v.y));
        if (found == byKey.constEnd())
            continue;
        const PlanPoint& p = points[size_t(found.value())];
        outline3D.push_back(QVector3D(p.x, p.y, p.z));
        outline.push_back(QVector2D(p.x, p.y));
    }
}

void SymmetrySupportJob::buildEdgeList()
{
    edges.clear();
    for (size_t i = 0; i < outline.size(); ++i)
        edges.push_back({int(i), double((outline[next_(i)] - outline[i]).lengthSquared())});
    // Longest first, as the grouping in collectCandidateLines() requires; edges of equal length
    // keep their order around the hull.
    std::stable_sort(edges.begin(), edges.end(),
                     [](const HullEdge& a, const HullEdge& b) { return a.squaredLength > b.squaredLength; });
}

// Mirrors the outline's vertices on one side of the line through p and looks for a hull edge near
// each image. d must have unit length, since t is used as a distance along it. With p = (0, 0) and
// d = (0, 1), vertex (3, 2) has t = 2 and lands on (-3, 2). An empty outline never passes.
bool SymmetrySupportJob::isMirrorSymmetric(const QVector2D& p, const QVector2D& d) const
{
    const size_t n = outline.size();
    if (n == 0)
        return false;
    int unmatched = 0;
    for (const QVector2D& h : outline) {
        const QVector2D v = h - p;
        if (cross(v, d) <= 0.0)
            continue;
        const float t = float(dot(v, d));
        const QVector2D m = h - 2.0f * (v - t * d);
        bool matched = false;
        for (size_t i = 0; i < n && !matched; ++i) {
            const QVector2D& a = outline[i];
            const QVector2D& b = outline[next_(i)];
            // A cheap box test, widened by the tolerance, spares most edges the distance
            // calculation.
            if (std::max(a.x(), b.x()) < m.x() - matchDistance || std::min(a.x(), b.x()) > m.x() + matchDistance
                || std::max(a.y(), b.y()) < m.y() - matchDistance || std::min(a.y(), b.y()) > m.y() + matchDistance)
                continue;
            matched = distanceToSegment(m, a, b) < matchDistance;
        }
        if (!matched)
            ++unmatched;
    }
    // The share is taken of the whole outline, skipped vertices included. Of 40 vertices 2 may
    // miss by the ratio and 3 by the last clause; of 6, one may.
    const double ratio = double(unmatched) / double(n);
    return ratio <= 0.05 || (unmatched == 1 && n > 5) || (unmatched == 2 && n > 10) || (unmatched == 3 && n > 20);
}

// Tests one trial line and stores it if it passes: by hand as the single result, otherwise
// appended to the candidates. By hand, the line must also lie within 5 degrees of g, either way
// round, so g and d both need unit length.
bool SymmetrySupportJob::passes_(bool byHand, const QVector2D& g, const QVector2D& m, const QVector2D& d)
{
    if (byHand && std::fabs(dot(d, g)) <= std::cos(0.0872664626))
        return false;
    if (!isMirrorSymmetric(m, d))
        return false;
    if (byHand) {
        resultPoint = m;
        resultDirection = d;
    } else {
        candidatePoints.push_back(m);
        candidateDirections.push_back(d);
    }
    return true;
}

// By hand the first line that passes ends the search; otherwise the search runs through and true
// means that at least one candidate was stored. Fewer than three edges enclose no area and give up
// at once.
bool SymmetrySupportJob::collectCandidateLines(bool byHand, const QVector2D& g)
{
    if (edges.size() < 3)
        return false;
    auto ends = [this](const HullEdge& e) { return std::make_pair(outline[size_t(e.first)], outline[next_(size_t(e.first))]); };
    // A longest edge with no near equal can only be mirrored onto itself, so its perpendicular
    // bisector is tried.
    if (0.98 * edges[0].squaredLength > edges[1].squaredLength) {
        const auto [a, b] = ends(edges[0]);
        if (passes_(byHand, g, (a + b) / 2.0f, QVector2D(-(b.y() - a.y()), b.x() - a.x()).normalized()) && byHand)
            return true;
    }
    const size_t count = std::min<size_t>(edges.size(), 10);
    for (size_t start = 0; start < count;) {
        size_t end = start + 1;
        // Lengths are compared with the group's first edge, not with the previous one: squared
        // lengths 100, 99 and 97 give a group of the first two, as 98 > 97, and 97 starts the
        // next.
        while (end < count && !(0.98 * edges[start].squaredLength > edges[end].squaredLength))
            ++end;
        for (size_t k = start; k < end; ++k) {
            for (size_t l = k + 1; l < end; ++l) {
                const auto [pk, qk] = ends(edges[k]);
                const auto [pl, ql] = ends(edges[l]);
                const QVector2D vk = (qk - pk).normalized();
                // Edge l is taken backwards because a reflection reverses the way round the hull.
                // For edges (0, 0)-(4, 0) and (4, 2)-(0, 2) both directions come out as (1, 0),
                // and the line tried further down runs through their common centre (2, 1) along y
                // = 1.
                const QVector2D wl = (pl - ql).normalized();
                // Parallel edges that also lie level with each other, like opposite sides of a
                // rectangle, allow a second axis across them: in the example above, x = 2.
                if (dot(vk, wl) > 0.999 && std::fabs(dot(pk - ql, vk)) < 0.001) {
                    if (passes_(byHand, g, (pk + qk) / 2.0f, QVector2D(-vk.y(), vk.x()).normalized()) && byHand)
                        return true;
                }
                if (passes_(byHand, g, (pk + qk + ql + pl) / 4.0f, (vk + wl).normalized()) && byHand)
                    return true;
            }
        }
        start = end;
    }
    return !byHand && !candidatePoints.empty();
}

// Turns a point and unit direction into a segment's start and whole vector, centred on the foot of
// the box's centre. With a plan diagonal of 100 it runs from 60 before the foot to 60 past it.
// Afterwards d no longer has unit length.
void SymmetrySupportJob::fitSegmentToModel(QVector2D& p, QVector2D& d) const
{
    const float c = plateDiagonal;
    const QVector2D centre((model->_m_boxMin.x() + model->_m_boxMax.x()) / 2.0f,
                           (model->_m_boxMin.y() + model->_m_boxMax.y()) / 2.0f);
    QVector2D f;
    printerHelper::distancePointToSegment2f(centre, p + c * d, p - c * d, f);
    p = f - 0.6f * c * d;
    d = 1.2f * c * d;
}

// Measures how far the bottom vertices reach along the line (t) and away from it (s), separately
// for each side, and lets the extents differ by less than 0.05. Vertices on the line count for
// both sides. With no bottom vertices the starting values agree and the line passes.
bool SymmetrySupportJob::checkBottomSymmetry(const QVector2D& p, const QVector2D& v) const
{
    const QVector2D e = p + v;
    const QVector2D u = v.normalized();
    double lowA = 1e9, lowB = 1e9, lowSide = 1e9, highA = -1e9, highB = -1e9, highSide = -1e9;
    for (const QVector2D& b : bottomPoints) {
        const QVector2D d = b - p;
        const double t = dot(d, u);
        if (distanceToSegment(b, p, e) < 0.01) {
            lowA = std::min(lowA, t);
            lowB = std::min(lowB, t);
            highA = std::max(highA, t);
            highB = std::max(highB, t);
            highSide = std::max(highSide, 0.0);
            lowSide = std::min(lowSide, 0.0);
            continue;
        }
        const double s = cross(d, u);
        highSide = std::max(highSide, s);
        lowSide = std::min(lowSide, s);
        if (s > 0) {
            lowA = std::min(lowA, t);
            highA = std::max(highA, t);
        } else {
            lowB = std::min(lowB, t);
            highB = std::max(highB, t);
        }
    }
    if (bottomPoints.empty())
        highSide = 1e9;
    return std::fabs(std::fabs(highSide) - std::fabs(lowSide)) < 0.05
        && std::fabs(std::fabs(highA) - std::fabs(highB)) < 0.05 && std::fabs(std::fabs(lowA) - std::fabs(lowB)) < 0.05;
}

void SymmetrySupportJob::runAuto()
{
    candidatePoints.clear();
    candidateDirections.clear();
    buildOutline();
    buildEdgeList();
    if (collectCandidateLines(false)) {
        // A bounded shape has at most one mirror axis in a given direction, so of nearly parallel
        // lines only the first is kept. This must come before fitSegmentToModel(), while the dot
        // product still compares unit vectors. Walking k downwards keeps the indexes still to be
        // visited valid after an erase.
        for (size_t j = 0; j < candidateDirections.size(); ++j)
            for (size_t k = candidateDirections.size() - 1; k > j; --k)
                if (std::fabs(dot(candidateDirections[j], candidateDirections[k])) > 0.999) {
                    candidateDirections.erase(candidateDirections.begin() + long(k));
                    candidatePoints.erase(candidatePoints.begin() + long(k));
                }
        for (size_t k = 0; k < candidatePoints.size(); ++k)
            fitSegmentToModel(candidatePoints[k], candidateDirections[k]);
        for (size_t k = candidatePoints.size(); k-- > 0;)
            if (!checkBottomSymmetry(candidatePoints[k], candidateDirections[k])) {
                candidatePoints.erase(candidatePoints.begin() + long(k));
                candidateDirections.erase(candidateDirections.begin() + long(k));
            }
    }
    foundPoints = QVector<QVector2D>(candidatePoints.begin(), candidatePoints.end());
    foundVectors = QVector<QVector2D>(candidateDirections.begin(), candidateDirections.end());
}

void SymmetrySupportJob::runByHand(const QVector2D& p1, const QVector2D& p2)
{
    const QVector2D g = (p2 - p1).normalized();
    // The model's full diagonal is added at both ends, so that a short stroke within the model
    // still crosses its whole outline.
    const float l = (model->_m_boxMax - model->_m_boxMin).length();
    handStart = p1 - l * g;
    handEnd = p2 + l * g;
    buildOutline();
    buildEdgeList();
    bool found = collectCandidateLines(true, g);
    if (found) {
        fitSegmentToModel(resultPoint, resultDirection);
        found = checkBottomSymmetry(resultPoint, resultDirection);
    }
    // The fallback also runs when an edge-based line was found but failed the bottom check.
    if (!found && searchAcrossHandLine()) {
        fitSegmentToModel(resultPoint, resultDirection);
        found = checkBottomSymmetry(resultPoint, resultDirection);
    }
    if (!found)
        errorText = tr("Cann't found symmetry face!");
    foundPoints.clear();
    foundVectors.clear();
    if (found) {
        foundPoints.append(resultPoint);
        foundVectors.append(resultDirection);
    }
}

// Intersects the lengthened hand line with the hull in steps of 0.005 and takes the two hits
// farthest apart as the crossings. Lines between sample points around the two are then tried, and
// the first that mirrors the outline wins, even if another would fit better.
bool SymmetrySupportJob::searchAcrossHandLine()
{
    auto toInt = [](const QVector2D& p) { return Vec2i(int(p.x() * 200.0), int(p.y() * 200.0)); };
    const Vec2i hs = toInt(handStart), he = toInt(handEnd);
    std::vector<std::pair<Vec2i, int>> hits;
    for (size_t i = 0; i < outline.size(); ++i) {
        Vec2i x;
        if (printerHelper::intersectSegmentsInt(hs, he, toInt(outline[i]), toInt(outline[next_(i)]), x, true))
            hits.push_back({x, int(i)});
    }
    if (hits.size() < 2)
        return false;
    size_t a = 0, b = 1;
    long long best = -1;
    for (size_t i = 0; i < hits.size(); ++i)
        for (size_t j = i + 1; j < hits.size(); ++j) {
            // Widened to 64 bits before subtracting, so the difference of two int coordinates
            // cannot overflow.
            const long long d = std::llabs(qint64(hits[i].first.x) - hits[j].first.x)
                + std::llabs(qint64(hits[i].first.y) - hits[j].first.y);
            if (d > best) {
                best = d;
                a = i;
                b = j;
            }
        }
    const QVector2D pa(float(hits[a].first.x / 200.0), float(hits[a].first.y / 200.0));
    const QVector2D pb(float(hits[b].first.x / 200.0), float(hits[b].first.y / 200.0));
    // Corners and edge middles near the crossings are tried first, as an exact axis often passes
    // through them; the raw crossings follow. Each list holds at most 100 points, so one round
    // makes up to 10,000 mirror tests.
    for (bool snap : {true, false}) {
        std::vector<QVector2D> la, lb;
        sampleAlongHull_(hits[a].second, pa, snap, la);
        sampleAlongHull_(hits[b].second, pb, snap, lb);
        for (const QVector2D& s : la)
            for (const QVector2D& t : lb) {
                const QVector2D d = (t - s).normalized();
                if (isMirrorSymmetric(s, d)) {
                    resultPoint = s;
                    resultDirection = d;
                    return true;
                }
            }
    }
    return false;
}

// Lists points on the hull around x, beginning with x itself or, with snap, the nearest of the
// edge's two ends and middle. One walk goes back around the hull until the list holds 50 points,
// the other forward until it holds 100.
void SymmetrySupportJob::sampleAlongHull_(int edge, const QVector2D& x, bool snap, std::vector<QVector2D>& list) const
{
    list.clear();
    const QVector2D u = (handEnd - handStart).normalized();
    QVector2D side(-u.y(), u.x());
    const size_t i = size_t(edge);
    QVector2D s = x;
    if (snap) {
        const QVector2D options[3] = {outline[i], (outline[i] + outline[next_(i)]) / 2.0f, outline[next_(i)]};
        float best = -1.0f;
        for (const QVector2D& o : options) {
            const float d = (o - x).lengthSquared();
            if (best < 0.0f || d < best) {
                best = d;
                s = o;
            }
        }
    }
    list.push_back(s);
    // Bounded walks: a hull has finitely many vertices to pass.
    size_t at = i;
    QVector2D from = s;
    for (size_t steps = 0; steps <= outline.size() && !appendSamplesToward_(from, outline[at], side, 50, list); ++steps) {
        from = outline[at];
        at = prev_(at);
    }
    at = next_(i);
    from = s;
    for (size_t steps = 0; steps <= outline.size() && !appendSamplesToward_(from, outline[at], side, 100, list); ++steps) {
        from = outline[at];
        at = next_(at);
    }
}

// Adds evenly spaced points up to and including to, and returns true once the list is full. Their
// number follows from the distance covered across the hand line: 0.035 gives int(4.5) = 4 points.
// side is flipped to face the walk, and the flip carries over to the next edge.
bool SymmetrySupportJob::appendSamplesToward_(const QVector2D& from, const QVector2D& to, QVector2D& side, int limit,
                                             std::vector<QVector2D>& list) const
{
    const QVector2D d = to - from;
    if (dot(d, side) < 0.0)
        side = -side;
    const int count = int(dot(d, side) / 0.01 + 1);
    if (count <= 0)
        return false;
    for (int k = 1; k <= count; ++k) {
        list.push_back(from + d * (float(k) / float(count)));
        if (int(list.size()) >= limit)
            return true;
    }
    return false;
}

void SymmetrySupportJob::applyOutcome()
{
    // Handed over here, on the GUI thread, so that leaving support mode
    // (which empties the lists there) never races the search.
    op->resultPoints = foundPoints;
    op->resultVectors = foundVectors;
    SymmetricalSupportModel* list = SymmetricalSupportModel::getInstance();
    // The list must have its lines before the loop below reads their preview points.
    list->setSymmetryLines(op->resultPoints, op->resultVectors, model);
    SymmetryPreviewData* preview = SymmetryPreviewData::getInstance();
    preview->clear();
    // The quads stand in the model's own coordinates, drawn with its matrix.
    preview->setModel(model);
    for (const SymmetricalSupportModel::Line& line : list->lines())
        preview->addTriangles(std::vector<QVector3D>(line.previewPoints.begin(), line.previewPoints.end()));
    preview->changed = true;
}
