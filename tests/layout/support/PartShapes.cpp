/*
 * Makes flat test shapes out of triangles, offers them to a layout as parts and judges the
 * placements that come back. partsOf() hands over the box stored in the shape, so finish() has to
 * run after any change to the triangles. check() applies each placement to the triangles
 * themselves, tallies the outcomes and measures distances between the placed parts whose boxes
 * come near each other.
 */
#include "layout/support/PartShapes.h"

#include <QStringList>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace shapes {

namespace {

constexpr double pi = 3.141592653589793;

void addRect(Shape& s, float x0, float y0, float x1, float y1)
{
    s.triangles.push_back({QVector2D(x0, y0), QVector2D(x1, y0), QVector2D(x1, y1)});
    s.triangles.push_back({QVector2D(x0, y0), QVector2D(x1, y1), QVector2D(x0, y1)});
}

// Computes the box from scratch, so it can be called again after the corners move. A shape without
// triangles is left with boxMin above boxMax.
void finish(Shape& s)
{
    s.boxMin = QVector2D(FLT_MAX, FLT_MAX);
    s.boxMax = QVector2D(-FLT_MAX, -FLT_MAX);
    for (const Triangle& t : s.triangles)
        for (const QVector2D& p : t) {
            s.boxMin = QVector2D(std::min(s.boxMin.x(), p.x()), std::min(s.boxMin.y(), p.y()));
            s.boxMax = QVector2D(std::max(s.boxMax.x(), p.x()), std::max(s.boxMax.y(), p.y()));
        }
}

// Turns counterclockwise about the origin, in radians: (1, 0) turned by pi / 2 becomes (0, 1).
QVector2D turned(const QVector2D& p, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return QVector2D(float(p.x() * c - p.y() * s), float(p.x() * s + p.y() * c));
}

// Twice the signed area of the triangle o, a, b, positive when b lies to the left of the line from
// o to a: (0, 0), (4, 0), (0, 3) gives 12. Widening before the subtraction keeps the differences
// from being rounded to float.
double cross(const QVector2D& o, const QVector2D& a, const QVector2D& b)
{
    return (double(a.x()) - o.x()) * (double(b.y()) - o.y()) - (double(a.y()) - o.y()) * (double(b.x()) - o.x());
}

double segmentPointDistance(const QVector2D& a, const QVector2D& b, const QVector2D& p)
{
    const double dx = double(b.x()) - a.x(), dy = double(b.y()) - a.y();
    const double l2 = dx * dx + dy * dy;
    // t is the nearest point's place along the segment, clamped to its ends; a segment of no
    // length uses a. From (0, 0) to (10, 0) with p at (13, 4), t is 1.3, cut to 1, and the
    // distance is 5.
    double t = l2 > 0 ? ((double(p.x()) - a.x()) * dx + (double(p.y()) - a.y()) * dy) / l2 : 0.0;
    t = std::max(0.0, std::min(1.0, t));
    const double ex = a.x() + t * dx - p.x(), ey = a.y() + t * dy - p.y();
    return std::sqrt(ex * ex + ey * ey);
}

bool segmentsCross(const QVector2D& a, const QVector2D& b, const QVector2D& c, const QVector2D& d)
{
    const double d1 = cross(a, b, c), d2 = cross(a, b, d), d3 = cross(c, d, a), d4 = cross(c, d, b);
    // The strict signs accept only a true crossing. Segments that merely touch or lie on one line
    // give false; triangleDistance() then finds their contact as an endpoint distance of zero.
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

bool insideTriangle(const Triangle& t, const QVector2D& p)
{
    // A triangle seen edge-on (a scan's vertical or collapsed one) covers
    // nothing: its edges alone tell its distance.
    if (cross(t[0], t[1], t[2]) == 0.0)
        return false;
    // Either winding is accepted, and a point on an edge counts as inside.
    const double a = cross(t[0], t[1], p), b = cross(t[1], t[2], p), c = cross(t[2], t[0], p);
    return (a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0);
}

double triangleDistance(const Triangle& s, const Triangle& t)
{
    // Corners are tested for containment first, because a triangle lying wholly within another
    // crosses none of its edges and would otherwise get a positive distance.
    for (int i = 0; i < 3; ++i)
        if (insideTriangle(t, s[size_t(i)]) || insideTriangle(s, t[size_t(i)]))
            return 0.0;
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        const QVector2D& a = s[size_t(i)];
        const QVector2D& b = s[size_t((i + 1) % 3)];
        for (int j = 0; j < 3; ++j) {
            const QVector2D& c = t[size_t(j)];
            const QVector2D& d = t[size_t((j + 1) % 3)];
            if (segmentsCross(a, b, c, d))
                return 0.0;
            // Between segments that don't cross, the shortest distance involves an endpoint.
            // Testing just c and a is enough, since d and b come up as the starting corners of the
            // next edges.
            best = std::min({best, segmentPointDistance(a, b, c), segmentPointDistance(c, d, a)});
        }
    }
    return best;
}

struct Placed
{
    // The triangles after turning and shifting, with the box that encloses them on the plate.
    std::vector<Triangle> triangles;
    float x0, y0, x1, y1;
};

Placed place(const Shape& shape, const LayoutPlacement& p)
{
    Placed out;
    out.x0 = out.y0 = FLT_MAX;
    out.x1 = out.y1 = -FLT_MAX;
    for (const Triangle& t : shape.triangles) {
        Triangle m;
        for (int k = 0; k < 3; ++k) {
            // The turn comes before the shift so that it goes about the shape's own origin; the
            // other way round it would swing the position as well. The box grows from the turned
            // corners and is therefore tight, unlike a turned copy of the shape's box.
            m[size_t(k)] = turned(t[size_t(k)], p.angle) + p.position;
            out.x0 = std::min(out.x0, m[size_t(k)].x());
            out.y0 = std::min(out.y0, m[size_t(k)].y());
            out.x1 = std::max(out.x1, m[size_t(k)].x());
            out.y1 = std::max(out.y1, m[size_t(k)].y());
        }
        out.triangles.push_back(m);
    }
    return out;
}

// Winding doesn't matter here, but overlapping triangles would count twice, so the shapes are
// pieced together without overlap.
double area(const Shape& s)
{
    double sum = 0.0;
    for (const Triangle& t : s.triangles)
        sum += std::fabs(cross(t[0], t[1], t[2])) / 2.0;
    return sum;
}

} // namespace

Shape square(float side)
{
    Shape s;
    addRect(s, -side / 2, -side / 2, side / 2, side / 2);
    finish(s);
    return s;
}

Shape disc(float diameter, int segments)
{
    Shape s;
    const float r = diameter / 2;
    // The fan's rim corners lie on the circle, so the area falls short of the true disc: with 4
    // segments a diameter of 10 covers 50 instead of about 78.5.
    for (int i = 0; i < segments; ++i) {
        const double a0 = 2 * pi * i / segments, a1 = 2 * pi * (i + 1) / segments;
        s.triangles.push_back({QVector2D(0, 0), QVector2D(float(r * std::cos(a0)), float(r * std::sin(a0))),
                               QVector2D(float(r * std::cos(a1)), float(r * std::sin(a1)))});
    }
    finish(s);
    return s;
}

Shape lShape(float width, float depth, float bar)
{
    Shape s;
    const float x0 = -width / 2, y0 = -depth / 2;
    addRect(s, x0, y0, x0 + width, y0 + bar);
    // The upright starts at the top of the base, which keeps their common corner from being
    // covered twice. Width 14, depth 12 and bar 4 give 56 + 32 = 88.
    addRect(s, x0, y0 + bar, x0 + bar, y0 + depth);
    finish(s);
    return s;
}

Shape uShape(float width, float depth, float bar)
{
    Shape s;
    const float x0 = -width / 2, y0 = -depth / 2;
    addRect(s, x0, y0, x0 + width, y0 + bar);
    addRect(s, x0, y0 + bar, x0 + bar, y0 + depth);
    addRect(s, x0 + width - bar, y0 + bar, x0 + width, y0 + depth);
    finish(s);
    return s;
}

// Moves the outline away from its origin, so a placement's angle then swings the shape around that
// point as well as turning it.
Shape shifted(const Shape& shape, const QVector2D& by)
{
    Shape s = shape;
    for (Triangle& t : s.triangles)
        for (QVector2D& p : t)
            p += by;
    finish(s);
    return s;
}

std::vector<Shape> makeSet(const QString& kind, int count)
{
    std::vector<Shape> set;
    for (int i = 0; i < count; ++i) {
        // Sizes repeat every three parts and a mix's kinds every four, so a mix starts over after
        // 12. Its squares at 0, 4 and 8 have sides of 8, 10 and 12. A kind that is not recognised
        // yields U shapes.
        const float grow = float(i % 3);
        const QString k = kind == QLatin1String("mix") ? QStringList{"squares", "discs", "L", "U"}.at(i % 4) : kind;
        if (k == QLatin1String("squares"))
            set.push_back(square(8 + 2 * grow));
        else if (k == QLatin1String("discs"))
            set.push_back(disc(9 + 2 * grow));
        else if (k == QLatin1String("L"))
            set.push_back(lShape(14 + 2 * grow, 12 + grow, 4));
        else
            set.push_back(uShape(16 + 2 * grow, 14 + grow, 4));
    }
    return set;
}

std::vector<LayoutPart> partsOf(const std::vector<Shape>& shapes)
{
    std::vector<LayoutPart> parts;
    for (const Shape& s : shapes) {
        LayoutPart part;
        part.boxMin = s.boxMin;
        part.boxMax = s.boxMax;
        // The visitor keeps a pointer into the caller's vector. The shapes must outlive the parts
        // and must not be moved or reallocated while the parts are in use.
        const Shape* shape = &s;
        part.triangles = [shape](const LayoutTriangleVisitor& visit) {
            for (const Triangle& t : shape->triangles)
                visit(t[0], t[1], t[2]);
            return true;
        };
        parts.push_back(part);
    }
    return parts;
}

Outcome check(const std::vector<Shape>& shapes, const std::vector<LayoutPlacement>& placements,
              const Plate& plate, double gap)
{
    Outcome out;
    const float tolerance = 1e-3f;
    std::vector<Placed> placed;
    std::vector<int> index;
    double covered = 0.0;
    for (size_t i = 0; i < shapes.size(); ++i) {
        // Shapes and placements are paired by index, so there has to be a placement for each
        // shape.
        const LayoutPlacement& p = placements[i];
        if (p.status == LayoutPlacement::Untouched) {
            ++out.untouched;
            continue;
        }
        const Placed q = place(shapes[i], p);
        // Touching the plate's edge from outside doesn't count as being on it. A part that did not
        // fit should be clear of the plate; one that overlaps it by its box is counted as parked
        // there.
        const bool onPlate = q.x1 > plate.minX && q.x0 < plate.maxX && q.y1 > plate.minY && q.y0 < plate.maxY;
        if (p.status == LayoutPlacement::DidNotFit) {
            ++out.didNotFit;
            if (onPlate)
                ++out.parkedOnPlate;
            continue;
        }
        ++out.placed;
        covered += area(shapes[i]);
        // A part that reaches past the plate is still kept for the gap check below, and its whole
        // area still counts towards plateUse.
        if (q.x0 < plate.minX - tolerance || q.x1 > plate.maxX + tolerance || q.y0 < plate.minY - tolerance ||
            q.y1 > plate.maxY + tolerance) {
            ++out.offPlate;
            if (out.firstProblem.isEmpty())
                out.firstProblem = QStringLiteral("part %1 reaches past the plate").arg(i);
        }
        placed.push_back(q);
        index.push_back(int(i));
    }
    // The share is taken from triangle areas, not boxes: two squares of side 10 on a 100 by 100
    // plate give 0.02.
    out.plateUse = covered / ((double(plate.maxX) - plate.minX) * (double(plate.maxY) - plate.minY));
    // Pairs whose boxes come within the gap, found by a sweep along x.
    std::vector<size_t> order(placed.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // order holds positions in placed, sorted by left edge, and index leads from there back to the
    // caller's part numbers for the message.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return placed[a].x0 < placed[b].x0; });
    for (size_t a = 0; a < order.size(); ++a) {
        const Placed& p = placed[order[a]];
        for (size_t b = a + 1; b < order.size(); ++b) {
            const Placed& q = placed[order[b]];
            // The left edges only grow from here on, so no later part can be nearer in x. With a
            // gap of 2 and p ending at 50, the search stops at the first part starting beyond 53.
            if (q.x0 > p.x1 + gap + 1.0)
                break;
            if (q.y0 > p.y1 + gap + 1.0 || p.y0 > q.y1 + gap + 1.0)
                continue;
            double d = 1e300;
            for (const Triangle& s : p.triangles)
                for (const Triangle& t : q.triangles)
                    d = std::min(d, triangleDistance(s, t));
            // Only pairs that pass the box tests reach this, so widely spaced parts leave minGap
            // at its initial value.
            out.minGap = std::min(out.minGap, d);
            // The slack forgives rounding: for a gap of 2, a distance of 1.9995 passes and 1.99
            // counts as too close.
            if (d < gap - 1e-3) {
                ++out.tooClose;
                if (out.firstProblem.isEmpty())
                    out.firstProblem = QStringLiteral("parts %1 and %2 are %3 mm apart")
                                           .arg(index[order[a]])
                                           .arg(index[order[b]])
                                           .arg(d);
            }
        }
    }
    return out;
}

} // namespace shapes
