#pragma once

#include <QVector2D>

#include <functional>

// Hands one triangle of a part, its corners projected on the plate.
using LayoutTriangleVisitor = std::function<void(const QVector2D&, const QVector2D&, const QVector2D&)>;
// Walks every triangle of a part; false when the part went away meanwhile
// (its model was deleted), upon which the layout leaves it out.
using LayoutTriangleWalker = std::function<bool(const LayoutTriangleVisitor&)>;

// What the plate layouts know of one model: its outline seen from above, in
// the model's own coordinates (its origin at (0, 0)), the box of that
// outline, and where the model stands now.
struct LayoutPart
{
    LayoutTriangleWalker triangles;
    QVector2D boxMin;
    QVector2D boxMax;
    QVector2D position;
    // The model stays where it stands and the others keep clear of it
    // (hull packing only).
    bool fixed = false;
};
