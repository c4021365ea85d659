#pragma once

#include <QString>
#include <QVector2D>

#include <array>
#include <vector>

#include "layout/LayoutPart.h"
#include "layout/LayoutPlacement.h"

// Footprints for the layout tests: squares, discs, L and U shapes made of
// triangles, and the checks that a layout kept them apart and on the plate.
namespace shapes {

using Triangle = std::array<QVector2D, 3>;

struct Shape
{
    std::vector<Triangle> triangles;
    QVector2D boxMin, boxMax;
};

Shape square(float side);
Shape disc(float diameter, int segments = 24);
// An L of two bars width across, its corner at the lower left.
Shape lShape(float width, float depth, float bar);
// A U opening towards +y.
Shape uShape(float width, float depth, float bar);
// The shape moved so that its own origin is off its centre, as a model's
// origin need not be the middle of its footprint.
Shape shifted(const Shape& shape, const QVector2D& by);

// "squares", "discs", "L", "U" or "mix" (the four kinds in turn, in a few sizes).
std::vector<Shape> makeSet(const QString& kind, int count);

// The parts a layout sees; the shapes must outlive them.
std::vector<LayoutPart> partsOf(const std::vector<Shape>& shapes);

struct Plate
{
    float minX, minY, maxX, maxY;
};

struct Outcome
{
    int placed = 0;
    int didNotFit = 0;
    int untouched = 0;
    // Placed shapes reaching past the plate, and pairs closer than the gap.
    int offPlate = 0;
    int tooClose = 0;
    // Parked shapes lying on the plate.
    int parkedOnPlate = 0;
    // The smallest distance between two placed shapes (1e9 when fewer
    // than two), and the plate's covered share.
    double minGap = 1e9;
    double plateUse = 0.0;
    QString firstProblem;
};

Outcome check(const std::vector<Shape>& shapes, const std::vector<LayoutPlacement>& placements,
              const Plate& plate, double gap);

} // namespace shapes
