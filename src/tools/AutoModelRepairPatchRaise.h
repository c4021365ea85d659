#pragma once

#include <QVector3D>

#include <array>
#include <functional>
#include <map>
#include <utility>
#include <vector>

// Bends a hole's patch away from a part of the body it passes through. A
// hole over a bulge of the body below it (a cap over a knuckle, a skin over
// a limb) may have no triangulation on its own corners that stays clear: a
// flat triangle across a curved rim cuts the chord. An inner edge of a
// crossing patch triangle is split at its middle, moved off the patch by a
// share of its length to whichever side clears the body, and only where that
// clears it; the loop's own edges stay whole, so the patch still closes the
// hole edge to edge.
class AutoModelRepairPatchRaise
{
public:
    using Triangle = std::array<int, 3>;
    // Whether the triangle on these points passes through the body.
    using Crosses = std::function<bool(const Triangle& corners, const std::vector<QVector3D>& points)>;

    static constexpr int rounds = 4;

    // points: the loop's loopSize points first, then the patch's own.
    AutoModelRepairPatchRaise(std::vector<QVector3D>& points, std::vector<Triangle>& triangles, int loopSize,
                              Crosses crosses);

    void run();

private:
    using Edges = std::map<std::pair<int, int>, std::vector<int>>;
    bool isLoopEdge_(int a, int b) const;
    // The triangles around each inner edge, by the edge's smaller corner first.
    Edges innerEdges_() const;
    bool raiseRound_();
    bool splitEdge_(int a, int b, const std::vector<int>& around);

    std::vector<QVector3D>& points_;
    std::vector<Triangle>& triangles_;
    int n_;
    Crosses crosses_;
};
