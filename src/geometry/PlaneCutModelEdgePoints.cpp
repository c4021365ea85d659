#include "geometry/PlaneCutModelEdgePoints.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int maxEdgePointMoves = 4;

QVector3D edgeCornerPoint(const std::tuple<float, float, float>& c)
{
    return QVector3D(std::get<0>(c), std::get<1>(c), std::get<2>(c));
}

} // namespace

size_t PlaneCutModelEdgePoints::CellHash::operator()(const Cell& c) const
{
    uint64_t h = 1469598103934665603ull;
    for (int64_t v : {std::get<0>(c), std::get<1>(c), std::get<2>(c)})
        h = (h ^ uint64_t(v)) * 1099511628211ull;
    return size_t(h ^ (h >> 31));
}

PlaneCutModelEdgePoints::EdgeKey PlaneCutModelEdgePoints::keyOf_(const QVector3D& a, const QVector3D& b)
{
    const Corner ca(a.x(), a.y(), a.z()), cb(b.x(), b.y(), b.z());
    return ca < cb ? EdgeKey(ca, cb) : EdgeKey(cb, ca);
}

void PlaneCutModelEdgePoints::note(const QVector3D& a, const QVector3D& b, const QVector3D& point, int triangle)
{
    const EdgeKey key = keyOf_(a, b);
    const auto added = byKey_.emplace(key, edges_.size());
    if (added.second)
        edges_.push_back(Edge{key.first, key.second, point, {}});
    edges_[added.first->second].triangles.push_back(triangle);
}

bool PlaneCutModelEdgePoints::shareCorner_(const Edge& a, const Edge& b)
{
    return a.from == b.from || a.from == b.to || a.to == b.from || a.to == b.to;
}

bool PlaneCutModelEdgePoints::shareTriangle_(const Edge& a, const Edge& b)
{
    for (int t : a.triangles)
        if (std::find(b.triangles.begin(), b.triangles.end(), t) != b.triangles.end())
            return true;
    return false;
}

PlaneCutModelEdgePoints::Cell PlaneCutModelEdgePoints::cellOf_(const QVector3D& p) const
{
    // Held far out, where no model reaches, so that the cast stays defined.
    const auto cell = [this](float v) {
        double q = std::floor(double(v) / double(tolerance_));
        if (!(q > -1e15))
            q = -1e15;
        if (!(q < 1e15))
            q = 1e15;
        return int64_t(q);
    };
    return Cell(cell(p.x()), cell(p.y()), cell(p.z()));
}

// A settled edge from one of this edge's corners, in no triangle with it,
// whose point the given point cannot be told apart from; -1 when none.
int PlaneCutModelEdgePoints::conflictWith_(size_t edge, const QVector3D& point) const
{
    const Edge& e = edges_[edge];
    const Cell c = cellOf_(point);
    for (int64_t dx = -1; dx <= 1; ++dx)
        for (int64_t dy = -1; dy <= 1; ++dy)
            for (int64_t dz = -1; dz <= 1; ++dz) {
                const auto found =
                    byCell_.find(Cell(std::get<0>(c) + dx, std::get<1>(c) + dy, std::get<2>(c) + dz));
                if (found == byCell_.end())
                    continue;
                for (size_t other : found->second) {
                    const Edge& o = edges_[other];
                    const QVector3D d = o.point - point;
                    if (std::fabs(d.x()) < tolerance_ && std::fabs(d.y()) < tolerance_
                        && std::fabs(d.z()) < tolerance_ && shareCorner_(e, o) && !shareTriangle_(e, o))
                        return int(other);
                }
            }
    return -1;
}

// The point moved along its edge until its largest coordinate along the
// edge lies twice the tolerance further from the other point's, a distance
// that moving the pieces to their new centres cannot round away; false
// when that would leave the edge.
bool PlaneCutModelEdgePoints::movedAway_(const Edge& edge, const QVector3D& other, QVector3D& point) const
{
    const QVector3D from = edgeCornerPoint(edge.from), d = edgeCornerPoint(edge.to) - from;
    int k = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(d[i]) > std::fabs(d[k]))
            k = i;
    if (d[k] == 0.0f)
        return false;
    const double lengthSquared = double(QVector3D::dotProduct(d, d));
    const double at = double(QVector3D::dotProduct(point - from, d)) / lengthSquared;
    const double step = 2.0 * double(tolerance_) / std::fabs(double(d[k]));
    // Away from the other point, or towards the edge's far end when they
    // are one.
    const double away = point[k] == other[k] ? 1.0 : ((point[k] > other[k]) == (d[k] > 0.0f) ? 1.0 : -1.0);
    for (double sign : {away, -away}) {
        const double moved = at + sign * step;
        if (moved > 0.0 && moved < 1.0) {
            point += d * float(sign * step);
            return true;
        }
    }
    return false;
}

void PlaneCutModelEdgePoints::settle(float tolerance)
{
    if (!(tolerance > 0.0f))
        return;
    tolerance_ = tolerance;
    byCell_.clear();
    for (size_t i = 0; i < edges_.size(); ++i) {
        QVector3D& point = edges_[i].point;
        for (int move = 0; move < maxEdgePointMoves; ++move) {
            const int other = conflictWith_(i, point);
            if (other < 0 || !movedAway_(edges_[i], edges_[size_t(other)].point, point))
                break;
        }
        byCell_[cellOf_(point)].push_back(i);
    }
}

QVector3D PlaneCutModelEdgePoints::pointOn(const QVector3D& a, const QVector3D& b, const QVector3D& fallback) const
{
    const auto found = byKey_.find(keyOf_(a, b));
    return found == byKey_.end() ? fallback : edges_[found->second].point;
}
