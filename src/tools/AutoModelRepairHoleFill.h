#pragma once

#include <QVector3D>

#include <array>
#include <functional>
#include <vector>

class Triangulate;

// Closes one hole of a mesh: a simple closed loop of border vertices, given
// in the order the patch must run (against the triangles along the hole).
// A loop that projects onto the plane across it without overlapping itself
// is triangulated flat in that plane; any other loop in space, choosing the
// triangles that bend least against each other and the surface around.
// A patch that would pass through another part of the body (a flat cap
// across a tube with a limb inside it) gives way to the triangulation that
// passes through the fewest of its triangles without folding back on
// itself, bent off the body where that still crosses it. Every patch
// triangle runs the loop's way, so the patch faces as the surface beside it
// does, and no patch edge repeats an edge the mesh has.
class AutoModelRepairHoleFill
{
public:
    struct Loop
    {
        std::vector<QVector3D> points;
        // Per edge from point i to point i + 1 (the last to the first): the
        // unit normal of the triangle beyond it, as it faces after the repair.
        std::vector<QVector3D> besideNormals;
    };
    // Whether the mesh has an edge between the two loop points already.
    using EdgeTaken = std::function<bool(int, int)>;
    // Whether a patch triangle on these points would pass through the
    // surface; `corners` are their loop indices, -1 for a point of the patch.
    // Empty: crossings are not weighed. Where the skin along the hole runs
    // through the body already, what it runs through does not count.
    using Crosses = std::function<bool(const std::array<QVector3D, 3>& points, const std::array<int, 3>& corners)>;

    struct Patch
    {
        // Three points each; index size() + k is extraPoints[k].
        std::vector<std::array<int, 3>> triangles;
        std::vector<QVector3D> extraPoints;
    };

    // Loops of up to this many points are triangulated in space as a whole;
    // longer ones are first split across.
    static constexpr int wholeLoopLimit = 400;
    // Loops of up to this many points whose first patch passes through the
    // surface are triangulated again, weighing every triangle's crossings.
    static constexpr int crossingCheckedLimit = 60;
    // Weighing crossings, the patch may bend no more sharply than this
    // (about 120 degrees between neighbours' normals), or than the patch
    // chosen without weighing does: folded flat back onto itself along the
    // skin it would pass through nothing, yet be a fin of no thickness with
    // a new underside to hold up.
    static constexpr float foldLimit = 1.5f;

    AutoModelRepairHoleFill(Triangulate& planar, const Loop& loop, EdgeTaken taken, Crosses crosses);

    Patch fill();

private:
    bool fillFlat_(Patch& patch);
    bool projectsSimply_(const std::vector<long long>& xs, const std::vector<long long>& ys) const;
    void fillInSpace_(const std::vector<int>& loop, Patch& patch);
    bool fillByLeastBending_(const std::vector<int>& loop, Patch& patch, bool weighCrossings, float bendLimit,
                             float* sharpest);
    void fillFromCentre_(const std::vector<int>& loop, Patch& patch);
    void raiseOffTheBody_(Patch& patch);
    QVector3D besideNormal_(int from, int to) const;
    bool isLoopEdge_(int a, int b) const;
    bool isTriangulatedDisk_(const std::vector<std::array<int, 3>>& triangles) const;
    bool crosses_(int a, int b, int c, const Patch& patch) const;
    int crossingCount_(const std::vector<std::array<int, 3>>& triangles, const Patch& patch) const;

    Triangulate& planar_;
    const Loop& loop_;
    EdgeTaken taken_;
    Crosses crossesSurface_;
    int n_;
};
