#pragma once

#include "core/Vec2i.h"
#include "geometry/MonotoneChainApartCheck.h"

#include <QVector2D>

#include <vector>

struct Box2f;
class PolygonOffsetter;

// The part of one contour on the plate's rectangle, as the polygon
// offsetter's intersection of the two gives it, in the common case: a
// simple contour whose edges cross the rectangle's sides one at a time and
// away from its corners. The offsetter's intake would put every edge of the
// contour into its search trees to find the few crossings with the sides;
// here the crossings are found side by side and split as the intake splits
// them, in its order, and the offsetter traces the very same segments. A
// contour point on a side splits that side there, as the intake's first
// pass does. Any case the intake might split otherwise (a point on a side
// whose neighbour lies on that side's line too, an edge near a corner, a
// crossing that meets another edge) is left to the offsetter.
class PlateRectangleClip
{
public:
    using Path = std::vector<QVector2D>;

    explicit PlateRectangleClip(double scale);

    // The contour (holes given counter-clockwise, as the offsetter takes
    // them) intersected with the plate into the offsetter's results; false,
    // with the offsetter untouched, outside the common case.
    bool intersect(const Path& contour, const Box2f& plate, PolygonOffsetter& offsetter);

private:
    // A segment and the numbers of its two points: every point the clip
    // makes is distinct, so a number stands for one point without the
    // offsetter's table having to look it up.
    struct Segment
    {
        Vec2i p1, p2;
        int from, to;
        bool dead = false;
    };
    // A contour edge that crosses a side, the side's index, and the two
    // pieces the crossing cut it into.
    struct Crossing
    {
        size_t edge;
        int side;
        size_t firstPiece = 0;
    };
    // A contour point strictly inside a side, how far along the side it
    // lies, and its id (the edge that starts at it).
    struct SidePoint
    {
        int side;
        int along;
        int id;
    };

    bool toGrid_(const Path& contour, const Box2f& plate);
    Segment contourEdge_(size_t e) const;
    bool findSidePoints_();
    void splitSidesAtPoints_();
    bool contourApart_();
    bool findCrossings_();
    bool splitAtCrossings_();
    bool piecesApart_() const;
    void collectLivingSegments_();
    int pointNumberOf_(int id, const Vec2i& p);

    double scale_;
    // The contour on the grid, as the only path the apartness checks take;
    // its edges are its points' steps, one each.
    std::vector<std::vector<Vec2i>> contourPaths_{1};
    Vec2i corners_[4];
    size_t contourEdges_ = 0;
    // The sides and the pieces the splits made of them and of the crossing
    // edges, in the order the intake makes them after the contour's edges.
    std::vector<Segment> segments_;
    std::vector<Crossing> crossings_;
    // In the order of the sides, and along each side from its start.
    std::vector<SidePoint> sidePoints_;
    // The living pieces of each side, as indices into segments_.
    std::vector<size_t> sidePieces_[4];
    // The living segments' points, numbered as the offsetter's table would
    // number them (in the order they are first met), and the numbers in
    // pairs, one pair per segment.
    std::vector<Vec2i> livingPoints_;
    std::vector<int> livingNumbers_;
    // The number each point was given, by its id; -1 while unmet.
    std::vector<int> numberOfId_;
    MonotoneChainApartCheck chainCheck_;
};
