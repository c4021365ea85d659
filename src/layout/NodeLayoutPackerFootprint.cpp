// Footprints of the node-packing layout: the points just outside each
// part's silhouette, their hull, and an oriented rectangle around them.
#include "layout/NodeLayoutPacker.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/PathUtils.h"
#include "core/printerHelper.h"
#include "layout/LayoutGrid.h"
#include "layout/NodeGeometry.h"

using namespace NodeGeometry;
using printerHelper::rotate2f;

namespace {

constexpr float piF = 3.141592653589793f;
// Fixed rotation steps below this (radians) turn nothing.
constexpr float smallestStep = 0.017f;

// Only the four edge neighbours, so the fill cannot slip between two silhouette cells that touch
// at a corner.
const QPoint footprintFillSteps[4] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};

// n + 1 points from a to b, n = int(larger extent / step) + 1.
void sampleSegment(const QVector2D& a, const QVector2D& b, float step, std::vector<QVector2D>& out)
{
    const double extent = std::max(std::fabs(double(b.x()) - a.x()), std::fabs(double(b.y()) - a.y()));
    // An extent of 10 with step 4 gives n = 3, pieces of 3.33 on the larger axis, so no gap
    // exceeds the step there. The cap keeps n finite for a tiny step.
    const int n = int(std::min(extent / step, 1e6)) + 1;
    out.clear();
    out.push_back(a);
    for (int k = 1; k < n; ++k)
        out.push_back(a + (b - a) * (float(k) / float(n)));
    out.push_back(b);
}

double boxArea(const std::vector<QVector2D>& points, float angle)
{
    float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
    for (const QVector2D& p : points) {
        const QVector2D q = angle == 0.0f ? p : rotate2f(p, angle);
        x0 = std::min(x0, q.x()), y0 = std::min(y0, q.y());
        x1 = std::max(x1, q.x()), y1 = std::max(y1, q.y());
    }
    // No points give area 0 instead of the huge box spanned by the start values.
    return points.empty() ? 0.0 : (double(x1) - x0) * (double(y1) - y0);
}

// The four sides of a rectangle, sampled, each without its first point.
void sampledRectangle(const QVector2D corners[4], float step, std::vector<QVector2D>& out)
{
    out.clear();
    std::vector<QVector2D> samples;
    for (int k = 0; k < 4; ++k) {
        sampleSegment(corners[k], corners[(k + 1) % 4], step, samples);
        // The dropped first point is the last point of the side before, and the fourth side ends
        // on corner 0, so each corner appears once.
        out.insert(out.end(), samples.begin() + 1, samples.end());
    }
}

} // namespace

// Builds the list that the pairing passes work on. Parts that do not fit or show no footprint stay
// in it with root -1, while a part that went away is left out.
void NodeLayoutPacker::prepareItems_()
{
    for (int i = 0; i < int(parts_->size()); ++i) {
        LayoutItem item;
        item.part = i;
        if (prepareFootprint_(item) || item.root == -1)
            items_.push_back(std::move(item));
    }
    // Largest first, which the pairing passes rely on when they seek a smaller partner at a higher
    // index. The stable sort keeps equal areas in part order.
    std::stable_sort(items_.begin(), items_.end(),
                     [](const LayoutItem& a, const LayoutItem& b) { return a.area > b.area; });
    // An item that is its own root is free to be paired. This has to follow the sort, since root
    // is a position in the sorted list.
    for (int i = 0; i < int(items_.size()); ++i)
        if (items_[size_t(i)].root != -1)
            items_[size_t(i)].root = i;
}

// Draws the part into the shared grid, floods the window from outside and takes the flooded cells
// next to the silhouette as the outline. Hull, area and rectangle are derived from those points.
// The window has to be zero on entry and is cleared again on each exit that follows drawing.
bool NodeLayoutPacker::prepareFootprint_(LayoutItem& item)
{
    const LayoutPart& p = (*parts_)[size_t(item.part)];
    const float sx = p.boxMax.x() - p.boxMin.x(), sy = p.boxMax.y() - p.boxMin.y();
    const float big = std::max(plateWidth_, plateDepth_), small = std::min(plateWidth_, plateDepth_);
    LayoutGrid& g = *grid_;
    // Three spare cells on each side: a part in cells 10 to 20 gets the window 7 to 23, with the
    // fence at 7 and 23 and room for the fill at 8 and 9.
    const int i0 = g.cellX(p.boxMin.x()) - 3, i1 = g.cellX(p.boxMax.x()) + 3;
    const int j0 = g.cellY(p.boxMin.y()) - 3, j1 = g.cellY(p.boxMax.y()) + 3;
    // Tested upright and turned by a quarter: on a 200 by 100 plate, a 90 by 150 part fits when
    // turned. An exact match does not count as fitting.
    const bool fits = (big > sx && small > sy) || (small > sx && big > sy);
    if (!fits || i0 < 0 || j0 < 0 || i1 >= g.nx || j1 >= g.ny || i0 > i1 || j0 > j1) {
        item.root = -1;
        return false;
    }
    auto clearWindow = [&]() {
        for (int x = i0; x <= i1; ++x)
            for (int y = j0; y <= j1; ++y)
                g.at(x, y) = 0;
    };
    if (p.triangles) {
        // Triangle edges are enough, because the fill comes from outside and stops at them. An
        // enclosed hole is not reached and adds no outline points.
        const bool alive = p.triangles([&](const QVector2D& a, const QVector2D& b, const QVector2D& c) {
            rasterizeSegment_(a, b, i0 + 3, j0 + 3, i1 - 3, j1 - 3);
            rasterizeSegment_(b, c, i0 + 3, j0 + 3, i1 - 3, j1 - 3);
            rasterizeSegment_(c, a, i0 + 3, j0 + 3, i1 - 3, j1 - 3);
        });
        if (!alive) {
            // The part went away: it takes no part in the layout.
            clearWindow();
            return false;
        }
    }
    // The nonzero border stops the fill, so the neighbour lookups below stay inside the window.
    for (int x = i0; x <= i1; ++x)
        g.at(x, j0) = g.at(x, j1) = fenceBit;
    for (int y = j0; y <= j1; ++y)
        g.at(i0, y) = g.at(i1, y) = fenceBit;
    std::vector<QPoint> ring;
    floodQueue_.clear();
    floodQueue_.push_back(QPoint(i0 + 1, j0 + 1));
    g.at(i0 + 1, j0 + 1) = fenceBit;
    for (size_t next = 0; next < floodQueue_.size(); ++next) {
        // Copied, not referenced, because push_back on the same queue can move its elements. Cells
        // are marked when they are queued, so none enters twice.
        const QPoint c = floodQueue_[next];
        for (const QPoint& step : footprintFillSteps) {
            const QPoint n = c + step;
            uint8_t& v = g.at(n.x(), n.y());
            if (v == 0) {
                v = fenceBit;
                floodQueue_.push_back(n);
            } else if (v == silhouetteBit) {
                // The break puts a cell into the ring once, however many silhouette neighbours it
                // has. Neighbours later in the step order are then not queued from this cell.
                g.at(c.x(), c.y()) = outlineBit;
                ring.push_back(c);
                break;
            }
        }
    }
    for (const QPoint& c : ring) {
        const QVector2D centre = g.cellCentre(c.x(), c.y());
        item.outline.push_back(centre);
        // Ring cells that touch at a corner lie 1.41 cells apart, so their midpoint is added.
        // Looking towards smaller x alone yields each such pair once.
        for (const QPoint& d : {QPoint(-1, -1), QPoint(-1, 1)}) {
            const QPoint n = c + d;
            if (g.at(n.x(), n.y()) == outlineBit)
                item.outline.push_back((centre + g.cellCentre(n.x(), n.y())) * 0.5f);
        }
    }
    if (item.outline.empty()) {
        // Nothing to see from above: no footprint to pack.
        clearWindow();
        item.root = -1;
        return false;
    }
    hull_.compute(item.outline, false);
    item.hullPoints = hull_.getHull();
    const bool turnByStep = settings_.fixedRotation && settings_.rotationStep > smallestStep;
    if (turnByStep)
        rotateByFixedStep_(item);
    // Taken before a free-angle rectangle replaces the hull below, so there it is the hull's area.
    // After a stepped turn with rectangles packed, the hull is already the rectangle.
    item.area = float(printerHelper::polygonArea(item.hullPoints));
    if (!turnByStep) {
        fitOrientedRect_(item);
        if (settings_.packRectangles) {
            const QVector2D corners[4] = {item.rectOrigin + item.rectShort, item.rectOrigin,
                                          item.rectOrigin + item.rectLong,
                                          item.rectOrigin + item.rectLong + item.rectShort};
            sampledRectangle(corners, sampleStep_, item.outline);
            item.hullPoints.assign(corners, corners + 4);
        }
    }
    if (!settings_.packRectangles) {
        findConcaveSides_(item);
        const Corner corner = findEmptyCorner_(item, 0.7f, 0.4f);
        if (corner.found) {
            item.emptyCorner = uint8_t(corner.corner);
            item.emptyCornerBack = corner.back;
            item.emptyCornerAhead = corner.ahead;
        }
    }
    clearWindow();
    return true;
}

// Tries the multiples of the step below half a turn and keeps the one with the smallest upright
// box. The step has to be positive or the loop would not end; the caller ensures that with
// smallestStep.
void NodeLayoutPacker::rotateByFixedStep_(LayoutItem& item)
{
    const float s = settings_.rotationStep;
    double best = boxArea(item.hullPoints, 0.0f);
    int bestIndex = 0;
    int k = 1;
    for (float angle = s; angle < piF; angle += s, ++k) {
        const double area = boxArea(item.hullPoints, angle);
        // The strict comparison keeps the smaller turn when areas are equal, and no turn at all if
        // nothing improves on it.
        if (area < best) {
            best = area;
            bestIndex = k;
        }
    }
    item.ownRotated = true;
    // Rebuilt from the index rather than the running sum: step 0.5 with index 3 gives 1.5.
    item.ownAngle = float(bestIndex) * s;
    for (QVector2D& p : item.outline)
        p = rotate2f(p, item.ownAngle);
    for (QVector2D& p : item.hullPoints)
        p = rotate2f(p, item.ownAngle);
    float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
    for (const QVector2D& p : item.hullPoints) {
        x0 = std::min(x0, p.x()), y0 = std::min(y0, p.y());
        x1 = std::max(x1, p.x()), y1 = std::max(y1, p.y());
    }
    const float w = x1 - x0, h = y1 - y0;
    if (w > h) {
        item.rectOrigin = QVector2D(x0, y0);
        item.rectLong = QVector2D(w, 0);
        item.rectShort = QVector2D(0, h);
    } else {
        // Height is the long side here. Long (0, -h) and short (w, 0) from the upper left corner
        // keep rectShort to the left of rectLong, as in the branch above.
        item.rectOrigin = QVector2D(x0, y1);
        item.rectLong = QVector2D(0, -h);
        item.rectShort = QVector2D(w, 0);
    }
    if (settings_.packRectangles) {
        // The four corners, with the sides sampled like any other outline
        // so that the contact tests see the whole rectangle.
        const QVector2D corners[4] = {QVector2D(x0, y1), QVector2D(x0, y0), QVector2D(x1, y0), QVector2D(x1, y1)};
        sampledRectangle(corners, sampleStep_, item.outline);
        item.hullPoints.assign(corners, corners + 4);
    }
}

// Rectangle with one side on the line e0 e1, returned as the side a to b and the vector across it.
// The edge has to belong to the hull: all points then lie on one side of it, and the farthest one
// gives the full width.
void NodeLayoutPacker::edgeAlignedRect_(const std::vector<QVector2D>& hull, const QVector2D& e0,
                                        const QVector2D& e1, QVector2D& a, QVector2D& b, QVector2D& across) const
{
    const QVector2D n = unit(e1 - e0);
    double tMin = DBL_MAX, tMax = -DBL_MAX, farthest = -1.0;
    QVector2D far = e0;
    for (const QVector2D& p : hull) {
        const QVector2D d = p - e0;
        const double t = dot(d, n);
        tMin = std::min(tMin, t);
        tMax = std::max(tMax, t);
        const QVector2D side = d - n * float(t);
        const double s = dot(side, side);
        if (s > farthest) {
            farthest = s;
            far = p;
        }
    }
    a = e0 + n * float(tMin);
    b = e0 + n * float(tMax);
    const QVector2D fromA = far - a;
    across = fromA - n * float(dot(fromA, n));
    // Moves to the opposite side when across points right, so that it ends up to the left of a to
    // b. For hull (0, 0), (4, 0), (5, 3) and the edge (4, 0) to (0, 0), a = (5, 0), b = (0, 0),
    // across = (0, 3) become (5, 3), (0, 3) and (0, -3).
    if (!(cross(n, across) > 0.0)) {
        a += across;
        b += across;
        across = -across;
    }
}

// Finds two hull points far apart and tests the edges near them, keeping the rectangle of least
// area. Not every hull edge is tried, so a smaller rectangle may exist.
void NodeLayoutPacker::fitOrientedRect_(LayoutItem& item)
{
    const std::vector<QVector2D>& h = item.hullPoints;
    const int n = int(h.size());
    if (n < 3) {
        // A hull without area: the box of the outline stands for it.
        float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
        for (const QVector2D& p : item.outline) {
            x0 = std::min(x0, p.x()), y0 = std::min(y0, p.y());
            x1 = std::max(x1, p.x()), y1 = std::max(y1, p.y());
        }
        if (item.outline.empty())
            x0 = y0 = x1 = y1 = 0.0f;
        const float w = x1 - x0, d = y1 - y0;
        if (w >= d) {
            item.rectOrigin = QVector2D(x0, y0), item.rectLong = QVector2D(w, 0), item.rectShort = QVector2D(0, d);
        } else {
            item.rectOrigin = QVector2D(x1, y0), item.rectLong = QVector2D(0, d), item.rectShort = QVector2D(-w, 0);
        }
        return;
    }
    float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
    for (const QVector2D& p : h) {
        x0 = std::min(x0, p.x()), y0 = std::min(y0, p.y());
        x1 = std::max(x1, p.x()), y1 = std::max(y1, p.y());
    }
    const bool wide = x1 - x0 > y1 - y0;
    int ia = 0;
    for (int i = 1; i < n; ++i)
        if (wide ? h[size_t(i)].x() < h[size_t(ia)].x() : h[size_t(i)].y() < h[size_t(ia)].y())
            ia = i;
    auto farthestFrom = [&](int from, double& d2) {
        int best = from;
        d2 = -1.0;
        for (int i = 0; i < n; ++i) {
            const double d = printerHelper::squaredDistance2f(h[size_t(i)], h[size_t(from)]);
            if (d > d2) {
                d2 = d;
                best = i;
            }
        }
        return best;
    };
    double maxD = 0.0;
    // Two sweeps approximate the hull's diameter: from an extreme point to the farthest one, then
    // from that one back. The second result replaces the start if it lies farther away.
    const int ib = farthestFrom(ia, maxD);
    double backD = 0.0;
    const int ia2 = farthestFrom(ib, backD);
    if (backD > maxD)
        ia = ia2;
    double bestArea = DBL_MAX;
    QVector2D bestA, bestB, bestV;
    for (int index : {ia, ib}) {
        const int edges[4][2] = {{index - 1, index}, {index - 2, index - 1}, {index + 1, index}, {index + 2, index + 1}};
        for (const auto& edge : edges) {
            // Wraps the index round the hull in both directions: with 5 points, -2 becomes 3.
            const QVector2D& e0 = h[size_t(((edge[0] % n) + n) % n)];
            const QVector2D& e1 = h[size_t(((edge[1] % n) + n) % n)];
            if (e0 == e1)
                continue;
            QVector2D a, b, v;
            edgeAlignedRect_(h, e0, e1, a, b, v);
            const double area = double((b - a).length()) * double(v.length());
            if (area < bestArea) {
                bestArea = area;
                bestA = a, bestB = b, bestV = v;
            }
        }
    }
    if (dot(bestB - bestA, bestB - bestA) >= dot(bestV, bestV)) {
        item.rectOrigin = bestA;
        item.rectLong = bestB - bestA;
        item.rectShort = bestV;
    } else {
        // Across is the longer side, so the axes are swapped by a quarter turn that keeps
        // rectShort left of rectLong.
        item.rectOrigin = bestA + bestV;
        item.rectLong = -bestV;
        item.rectShort = bestB - bestA;
    }
    // Half a turn describes the same rectangle with rectLong no longer pointing to smaller x:
    // origin (5, 3), long (-5, 0), short (0, -3) become (0, 0), (5, 0), (0, 3).
    if (item.rectLong.x() < 0.0f) {
        item.rectOrigin = item.rectOrigin + item.rectLong + item.rectShort;
        item.rectLong = -item.rectLong;
        item.rectShort = -item.rectShort;
    }
}

// Needed after points were added to an outline, since hull, area and rectangle are derived from
// it. Concave sides and the empty corner are not renewed; the concave edge numbers still refer to
// the former hull.
void NodeLayoutPacker::rebuild_(LayoutItem& item)
{
    hull_.compute(item.outline, false);
    item.hullPoints = hull_.getHull();
    item.area = float(printerHelper::polygonArea(item.hullPoints));
    fitOrientedRect_(item);
}
