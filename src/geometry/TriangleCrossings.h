#pragma once

#include <QVector3D>

#include <array>
#include <unordered_map>
#include <vector>

// Whether triangles pass through each other, and a grid of boxes over a
// triangle list that finds the ones a new triangle would pass through: a
// patch or a fill laid across another part of a surface makes a solid that
// intersects itself, which a printer's slicer fills wrongly.
//
// Two triangles cross where an edge of one passes through the inside of the
// other, its ends strictly on either side of the other's plane, however
// slightly: told by the signs of determinants in doubles. Touching is no
// crossing: a patch or a fill meets the surface it closes at its corners,
// and triangles in one plane do not pass through each other.
class TriangleCrossings
{
public:
    using Triangle = std::array<int, 3>;

    static bool cross(const QVector3D* a, const QVector3D* b);

    // The grid reads the corners from vertices, which must outlive it and
    // keep every corner of the triangles it is given.
    explicit TriangleCrossings(const std::vector<QVector3D>& vertices);

    // Replaces the triangles; the cell size follows their mean edge.
    void reset(const std::vector<Triangle>& triangles);
    // Adds one triangle, which later questions then see too.
    void add(const Triangle& t);
    bool empty() const { return triangles_.empty(); }
    const Triangle& triangle(int i) const { return triangles_[size_t(i)]; }

    // Calls visit(i) once for each triangle of the grid that the triangle on
    // `points` passes through and that shares no corner with it, until visit
    // returns true; returns whether one did. `corners` are the points'
    // vertex indices, -1 for a point that is no vertex.
    template <typename Visit>
    bool forEachCrossed(const std::array<QVector3D, 3>& points, const Triangle& corners, Visit visit) const;

    // The first triangle of the grid the triangle passes through, or -1.
    int firstCrossed(const std::array<QVector3D, 3>& points, const Triangle& corners) const
    {
        int found = -1;
        forEachCrossed(points, corners, [&found](int i) {
            found = i;
            return true;
        });
        return found;
    }
    std::array<QVector3D, 3> pointsOf(const Triangle& t) const
    {
        return {vertices_[size_t(t[0])], vertices_[size_t(t[1])], vertices_[size_t(t[2])]};
    }

private:
    using Cell = std::array<int, 3>;
    Cell cellOf_(const QVector3D& p) const;
    void cellRange_(const QVector3D* points, Cell& from, Cell& to) const;
    static long long keyOf_(int x, int y, int z);
    void insert_(int index);

    const std::vector<QVector3D>& vertices_;
    std::vector<Triangle> triangles_;
    QVector3D origin_;
    float cell_ = 1.0f;
    std::unordered_map<long long, std::vector<int>> grid_;
    // Stamps per triangle, so that one met in several cells is tested once
    // per question.
    mutable std::vector<unsigned> seen_;
    mutable unsigned question_ = 0;
};

template <typename Visit>
bool TriangleCrossings::forEachCrossed(const std::array<QVector3D, 3>& points, const Triangle& corners,
                                       Visit visit) const
{
    if (triangles_.empty())
        return false;
    if (++question_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0u);
        question_ = 1;
    }
    Cell from, to;
    cellRange_(points.data(), from, to);
    for (int x = from[0]; x <= to[0]; ++x)
        for (int y = from[1]; y <= to[1]; ++y)
            for (int z = from[2]; z <= to[2]; ++z) {
                const auto cell = grid_.find(keyOf_(x, y, z));
                if (cell == grid_.end())
                    continue;
                for (int i : cell->second) {
                    if (seen_[size_t(i)] == question_)
                        continue;
                    seen_[size_t(i)] = question_;
                    const Triangle& t = triangles_[size_t(i)];
                    bool shared = false;
                    for (int c : corners)
                        shared = shared || (c >= 0 && (t[0] == c || t[1] == c || t[2] == c));
                    if (shared)
                        continue;
                    const std::array<QVector3D, 3> other = pointsOf(t);
                    if (cross(points.data(), other.data()) && visit(i))
                        return true;
                }
            }
    return false;
}
