// Closed shells of the result that face into what the operation keeps.
#include "geometry/ParallelTasks.h"
#include "geometry/TrisBoolOp.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "geometry/TrisBoolOpShells.h"

namespace {

// Faces of a shell whose front is looked at: the largest, as their middles
// lie farthest from the shell's other faces.
constexpr size_t facesLookedAt = 7;
// How far in front of a face it is looked at, in grid units: beyond the
// grid's rounding, so that both models wind about the point as their grid
// surfaces do, and short of all but the thinnest gaps between surfaces.
constexpr double lookAhead = 3.0;

// Rounding moves a corner by up to half a grid cell's diagonal, so corners
// computed in one plane end up to a whole diagonal apart across it: a shell
// no thicker than that, in grid units, is flat as far as the grid can tell.
double flatWidth()
{
    return std::sqrt(3.0);
}

} // namespace

std::vector<size_t> TrisBoolOp::largestFaces_(const std::vector<size_t>& shell) const
{
    std::vector<std::pair<double, size_t>> byArea;
    byArea.reserve(shell.size());
    for (size_t t : shell) {
        const std::array<int, 3>& v = written_[t];
        const Vec3d c0 = Vec3d::fromPoint3i(intVertices_[size_t(v[0])]);
        const Vec3d n = Vec3d::cross(Vec3d::fromPoint3i(intVertices_[size_t(v[1])]) - c0,
                                     Vec3d::fromPoint3i(intVertices_[size_t(v[2])]) - c0);
        if (n.squaredLength() > 0.0)
            byArea.emplace_back(-n.squaredLength(), t);
    }
    const size_t taken = std::min(facesLookedAt, byArea.size());
    std::partial_sort(byArea.begin(), byArea.begin() + long(taken), byArea.end());
    std::vector<size_t> faces(taken);
    for (size_t i = 0; i < taken; ++i)
        faces[i] = byArea[i].second;
    return faces;
}

Vec3d TrisBoolOp::inFrontOf_(const std::array<int, 3>& v) const
{
    Vec3d c[3];
    for (size_t k = 0; k < 3; ++k)
        c[k] = Vec3d::fromPoint3i(intVertices_[size_t(v[k])]);
    const Vec3d normal = Vec3d::cross(c[1] - c[0], c[2] - c[0]).normalized();
    return ((c[0] + c[1] + c[2]) / 3.0 + normal * lookAhead) / scale;
}

bool TrisBoolOp::keptAt_(int windingOfA, int windingOfB) const
{
    const bool inA = windingOfA > 0, inB = windingOfB > 0;
    switch (tableKind_()) {
    case Intersection:
        return inA && inB;
    case Difference:
        return inA && !inB;
    default:
        return inA || inB;
    }
}

void TrisBoolOp::dropStrayShells_(const std::vector<std::vector<size_t>>& shells, size_t& farPartAt)
{
    if (shells.empty())
        return;
    std::vector<std::vector<size_t>> lookedAt;
    lookedAt.reserve(shells.size());
    std::vector<Vec3d> points;
    std::vector<size_t> firstPoint{0};
    for (const std::vector<size_t>& shell : shells) {
        lookedAt.push_back(largestFaces_(shell));
        for (size_t t : lookedAt.back())
            points.push_back(inFrontOf_(written_[t]));
        firstPoint.push_back(points.size());
    }
    if (points.empty())
        return;
    const std::array<std::vector<WindingSample>, 2> windings = windingsOfBoth_(points);
    const std::vector<WindingSample>& ofA = windings[0];
    const std::vector<WindingSample>& ofB = windings[1];
    std::vector<char> dropped(written_.size(), 0);
    for (size_t s = 0; s < shells.size(); ++s) {
        int wrong = 0, right = 0;
        for (size_t i = firstPoint[s]; i < firstPoint[s + 1]; ++i) {
            if (!ofA[i].clear || !ofB[i].clear)
                continue;
            (keptAt_(ofA[i].winding, ofB[i].winding) ? wrong : right) += 1;
        }
        // A shell as thin as the rounding that looks into the kept solid
        // anywhere lies along that solid's surface: a fold of the seam that
        // holds nothing of its own, whichever way more of its faces look. A
        // thin one that looks out all round is a slice of the result in its
        // own right, as a difference leaves of a copy moved a little.
        const bool stray =
            wrong > right ||
            (wrong > 0 && TrisBoolOpShells::flatWithin(written_, intVertices_, shells[s], lookedAt[s], flatWidth()));
        if (!stray)
            continue;
        for (size_t t : shells[s])
            dropped[t] = 1;
    }
    settleInwardShells_(shells, lookedAt, dropped);
    if (std::find(dropped.begin(), dropped.end(), 1) != dropped.end())
        TrisBoolOpShells::keepUnmarked(written_, dropped, farPartAt);
}

std::array<std::vector<TrisBoolOp::WindingSample>, 2> TrisBoolOp::windingsOfBoth_(const std::vector<Vec3d>& points) const
{
    // Each walks the whole of one model's mesh, which the other leaves alone.
    const std::array<uint8_t, 2> sampled{MeshB, MeshA};
    std::array<std::vector<WindingSample>, 2> windings;
    ParallelTasks::run(2, [&](size_t walk) { windings[walk] = windingsOfOther_(points, sampled[walk]); });
    return windings;
}

// About a corner of the shell: a small shell far from the origin keeps its digits.
double TrisBoolOp::placedVolume_(const std::vector<size_t>& shell) const
{
    const auto at = [this](int vertex) {
        const QVector3D p = resultPosition_(vertex);
        return Vec3d(double(p.x()), double(p.y()), double(p.z()));
    };
    const Vec3d origin = at(written_[shell.front()][0]);
    double volume = 0.0;
    for (size_t t : shell) {
        const std::array<int, 3>& v = written_[t];
        volume += Vec3d::dot(at(v[0]) - origin, Vec3d::cross(at(v[1]) - origin, at(v[2]) - origin));
    }
    return volume / 6.0;
}

void TrisBoolOp::settleInwardShells_(const std::vector<std::vector<size_t>>& shells,
                                     const std::vector<std::vector<size_t>>& lookedAt, std::vector<char>& dropped)
{
    std::vector<size_t> inward;
    for (size_t s = 0; s < shells.size(); ++s)
        if (!dropped[shells[s].front()] && placedVolume_(shells[s]) < 0.0)
            inward.push_back(s);
    if (inward.empty())
        return;
    // Behind a face as far as inFrontOf_ looks in front of it.
    std::vector<Vec3d> points;
    std::vector<size_t> firstPoint{0};
    for (size_t s : inward) {
        for (size_t t : lookedAt[s]) {
            Vec3d centre;
            for (int v : written_[t])
                centre = centre + Vec3d::fromPoint3i(intVertices_[size_t(v)]);
            points.push_back(centre * (2.0 / 3.0 / scale) - inFrontOf_(written_[t]));
        }
        firstPoint.push_back(points.size());
    }
    const std::array<std::vector<WindingSample>, 2> windings = windingsOfBoth_(points);
    for (size_t i = 0; i < inward.size(); ++i) {
        int held = 0, loose = 0;
        for (size_t p = firstPoint[i]; p < firstPoint[i + 1]; ++p)
            if (windings[0][p].clear && windings[1][p].clear)
                (keptAt_(windings[0][p].winding, windings[1][p].winding) ? held : loose) += 1;
        if (held > 0)
            continue; // a cavity of the kept solid, or one it may be
        const std::vector<size_t>& shell = shells[inward[i]];
        if (TrisBoolOpShells::flatWithin(written_, intVertices_, shell, lookedAt[inward[i]], flatWidth())) {
            for (size_t t : shell)
                dropped[t] = 1;
        } else if (loose > 0) {
            for (size_t t : shell)
                std::swap(written_[t][1], written_[t][2]);
        }
    }
}
