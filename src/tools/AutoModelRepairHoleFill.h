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
// Every patch triangle runs the loop's way, so the patch faces as the
// surface beside it does, and no patch edge repeats an edge the mesh has.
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

    struct Patch
    {
        // Three points each; index size() + k is extraPoints[k].
        std::vector<std::array<int, 3>> triangles;
        std::vector<QVector3D> extraPoints;
    };

    // Loops of up to this many points are triangulated in space as a whole;
    // longer ones are first split across.
    static constexpr int wholeLoopLimit = 400;

    AutoModelRepairHoleFill(Triangulate& planar, const Loop& loop, EdgeTaken taken);

    Patch fill();

private:
    bool fillFlat_(Patch& patch);
    bool projectsSimply_(const std::vector<long long>& xs, const std::vector<long long>& ys) const;
    void fillInSpace_(const std::vector<int>& loop, Patch& patch);
    bool fillByLeastBending_(const std::vector<int>& loop, Patch& patch);
    void fillFromCentre_(const std::vector<int>& loop, Patch& patch);
    QVector3D besideNormal_(int from, int to) const;
    bool isLoopEdge_(int a, int b) const;
    bool isTriangulatedDisk_(const std::vector<std::array<int, 3>>& triangles) const;

    Triangulate& planar_;
    const Loop& loop_;
    EdgeTaken taken_;
    int n_;
};
