#pragma once

#include <QVector>
#include <QVector3D>

#include <set>
#include <vector>

struct Box3f;

// The surface around one low-point candidate, as the mesh test sees it: the
// triangles of a column around the candidate with a corner in a box, joined
// by their exact corners into a small graph, the candidate first.
class LowPointCap
{
public:
    enum class Shape {
        // Up to the band's top the surface stays above the candidate and
        // fits in 1 x 1.
        fits,
        // The surface reaches below the candidate.
        dipsBelow,
        // Its part below the band's top is wider than 1 in x or y.
        tooWide,
    };

    LowPointCap(const QVector3D& candidate, const QVector<QVector3D>& triangles, const Box3f& box);

    // Whether any triangle kept has the candidate as a corner.
    bool touchesCandidate() const { return !adjacent.front().empty(); }
    // Walks the surface from the candidate up to band above it.
    Shape walk(float band) const;

private:
    // The candidate is vertex 0.
    std::vector<QVector3D> vertices;
    std::vector<std::set<int>> adjacent;
};
