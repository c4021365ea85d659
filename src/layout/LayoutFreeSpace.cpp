#include "layout/LayoutFreeSpace.h"

#include <algorithm>
#include <cmath>

#include "core/printerHelper.h"
#include "layout/HullLayoutPacker.h"
#include "layout/LayoutClearance.h"
#include "layout/LayoutRandom.h"

using printerHelper::rotate2f;

namespace {

// Float positions and the double measure may differ by this much.
constexpr double freeSpaceTolerance = 1e-4;

// A placed part as the hull packer's fixed obstacle: its outline turned as
// placed, standing where it was placed.
LayoutPart asObstacle(const LayoutPart& part, const LayoutPlacement& placement)
{
    LayoutPart obstacle;
    obstacle.fixed = true;
    obstacle.position = placement.position;
    const float angle = placement.angle;
    const LayoutTriangleWalker walk = part.triangles;
    obstacle.triangles = [walk, angle](const LayoutTriangleVisitor& visit) {
        return walk([&](const QVector2D& a, const QVector2D& b, const QVector2D& c) {
            visit(rotate2f(a, angle), rotate2f(b, angle), rotate2f(c, angle));
        });
    };
    QVector2D lo(INFINITY, INFINITY), hi(-INFINITY, -INFINITY);
    for (const QVector2D& corner : {part.boxMin, QVector2D(part.boxMax.x(), part.boxMin.y()), part.boxMax,
                                    QVector2D(part.boxMin.x(), part.boxMax.y())}) {
        const QVector2D q = rotate2f(corner, angle);
        lo = QVector2D(std::min(lo.x(), q.x()), std::min(lo.y(), q.y()));
        hi = QVector2D(std::max(hi.x(), q.x()), std::max(hi.y(), q.y()));
    }
    obstacle.boxMin = lo;
    obstacle.boxMax = hi;
    return obstacle;
}

// The box of the part's triangles turned by angle and moved to position;
// its own box stands in when it has no walk over triangles, and the box is
// empty (x0 > x1) when the walk finds none: nothing to see from above.
LayoutFreeSpace::Box placedBox(const LayoutPart& part, float angle, const QVector2D& position)
{
    LayoutFreeSpace::Box b{INFINITY, INFINITY, -INFINITY, -INFINITY};
    const auto extend = [&](const QVector2D& v) {
        const QVector2D q = rotate2f(v, angle) + position;
        b.x0 = std::min(b.x0, q.x()), b.y0 = std::min(b.y0, q.y());
        b.x1 = std::max(b.x1, q.x()), b.y1 = std::max(b.y1, q.y());
    };
    if (part.triangles)
        part.triangles([&](const QVector2D& u, const QVector2D& v, const QVector2D& w) {
            extend(u);
            extend(v);
            extend(w);
        });
    if (!part.triangles)
        for (const QVector2D& corner : {part.boxMin, QVector2D(part.boxMax.x(), part.boxMin.y()), part.boxMax,
                                        QVector2D(part.boxMin.x(), part.boxMax.y())})
            extend(corner);
    return b;
}

bool apart(const LayoutFreeSpace::Box& a, const LayoutFreeSpace::Box& b, float gap)
{
    return a.x0 >= b.x1 + gap || b.x0 >= a.x1 + gap || a.y0 >= b.y1 + gap || b.y0 >= a.y1 + gap;
}

// The turns a parked part may take: quarter turns unless a fixed step
// rules them out.
std::vector<float> quarterTurnsAllowed(const LayoutFreeSpace::Settings& s)
{
    const double quarter = 3.141592653589793 / 2.0;
    if (s.fixedAngle && !(s.fixedAngleStep > 0.0f && std::fmod(90.0, double(s.fixedAngleStep)) == 0.0))
        return {0.0f};
    return {0.0f, float(quarter), float(2.0 * quarter), float(3.0 * quarter)};
}

} // namespace

int LayoutFreeSpace::fillByBoxes(const std::vector<LayoutPart>& parts, std::vector<LayoutPlacement>& placements,
                                 const Settings& s, const std::function<bool(int part)>& mayFit)
{
    std::vector<Box> taken;
    std::vector<int> waiting;
    for (int i = 0; i < int(placements.size()); ++i) {
        const LayoutPlacement& placement = placements[size_t(i)];
        const LayoutPart& part = parts[size_t(i)];
        if (placement.status == LayoutPlacement::Placed)
            taken.push_back(placedBox(part, placement.angle, placement.position));
        else if (placement.status == LayoutPlacement::Untouched && part.fixed)
            taken.push_back(placedBox(part, 0.0f, part.position));
        else if (placement.status == LayoutPlacement::DidNotFit && mayFit(i))
            waiting.push_back(i);
    }
    // Rows half a millimetre apart: room the grids' cells would not show.
    const float step = 0.5f;
    const std::vector<float> turns = quarterTurnsAllowed(s);
    int placedCount = 0;
    for (int part : waiting) {
        bool found = false;
        for (float angle : turns) {
            // The turned box at the origin, then slid along the rows.
            const Box own = placedBox(parts[size_t(part)], angle, QVector2D());
            if (!(own.x0 <= own.x1))
                break;
            const float w = own.x1 - own.x0, d = own.y1 - own.y0;
            for (float top = s.plateMaxY; !found && top - d >= s.plateMinY; top -= step)
                for (float left = s.plateMinX; !found && left + w <= s.plateMaxX;) {
                    const Box at{left, top - d, left + w, top};
                    const Box* blocking = nullptr;
                    for (size_t k = 0; !blocking && k < taken.size(); ++k)
                        if (!apart(at, taken[k], s.spacing))
                            blocking = &taken[k];
                    if (blocking) {
                        // Nothing left of the blocking box's far side plus the spacing can clear it.
                        left = std::max(left + step, blocking->x1 + s.spacing);
                        continue;
                    }
                    LayoutPlacement& placement = placements[size_t(part)];
                    placement.status = LayoutPlacement::Placed;
                    placement.angle = angle;
                    placement.position = QVector2D(left - own.x0, top - own.y1);
                    taken.push_back(at);
                    found = true;
                }
            if (found)
                break;
        }
        if (found)
            ++placedCount;
    }
    return placedCount;
}

bool LayoutFreeSpace::boxFits(const LayoutPart& part, float width, float depth, bool mayTurn)
{
    const float sx = part.boxMax.x() - part.boxMin.x(), sy = part.boxMax.y() - part.boxMin.y();
    return (sx <= width && sy <= depth) || (mayTurn && sy <= width && sx <= depth);
}

int LayoutFreeSpace::fill(const std::vector<LayoutPart>& parts, std::vector<LayoutPlacement>& placements,
                          const Settings& settings, const std::function<bool(int part)>& mayFit)
{
    const int packed = packAroundPlaced_(parts, placements, settings, mayFit);
    return packed + fillByBoxes(parts, placements, settings, mayFit);
}

int LayoutFreeSpace::packAroundPlaced_(const std::vector<LayoutPart>& parts, std::vector<LayoutPlacement>& placements,
                                       const Settings& settings, const std::function<bool(int part)>& mayFit)
{
    std::vector<int> placed, waiting;
    for (int i = 0; i < int(placements.size()); ++i) {
        if (placements[size_t(i)].status == LayoutPlacement::Placed)
            placed.push_back(i);
        else if (placements[size_t(i)].status == LayoutPlacement::DidNotFit && mayFit(i))
            waiting.push_back(i);
    }
    if (waiting.empty())
        return 0;
    // The hull packer sees the placed parts as obstacles and the waiting
    // ones as the parts to pack around them.
    std::vector<LayoutPart> scene;
    for (int part : placed)
        scene.push_back(asObstacle(parts[size_t(part)], placements[size_t(part)]));
    for (int part : waiting)
        scene.push_back(parts[size_t(part)]);
    HullLayoutPacker::Settings hull;
    hull.boxMode = settings.boxMode;
    hull.plateMinX = settings.plateMinX, hull.plateMinY = settings.plateMinY;
    hull.plateMaxX = settings.plateMaxX, hull.plateMaxY = settings.plateMaxY;
    hull.machineWidth = settings.machineWidth;
    hull.machineDepth = settings.machineDepth;
    hull.spacing = settings.spacing;
    hull.fixedAngle = settings.fixedAngle;
    hull.fixedAngleStep = settings.fixedAngleStep;
    // Parking is the caller's, so the hull packer's random choice of a
    // parking place never decides anything: a seed of its own.
    LayoutRandom random;
    HullLayoutPacker packer(hull, random);
    std::vector<LayoutPlacement> found;
    if (!packer.run(scene, found))
        return 0;
    int taken = 0;
    for (size_t k = 0; k < waiting.size(); ++k) {
        const LayoutPlacement& place = found[placed.size() + k];
        if (place.status == LayoutPlacement::Placed && takePlace_(parts, placements, settings, waiting[k], place))
            ++taken;
    }
    return taken;
}

bool LayoutFreeSpace::takePlace_(const std::vector<LayoutPart>& parts, std::vector<LayoutPlacement>& placements,
                                 const Settings& s, int part, const LayoutPlacement& place)
{
    const LayoutPlacement parked = placements[size_t(part)];
    placements[size_t(part)] = place;
    // The hull packer's grid is coarse too: the place is kept only when the
    // exact measure agrees.
    const LayoutClearance clearance(parts, placements);
    LayoutClearance::Box b;
    bool fits = !clearance.placedBox(part, b)
                || (b.x0 >= s.plateMinX - freeSpaceTolerance && b.x1 <= s.plateMaxX + freeSpaceTolerance
                    && b.y0 >= s.plateMinY - freeSpaceTolerance && b.y1 <= s.plateMaxY + freeSpaceTolerance);
    const double gap = double(s.spacing) - freeSpaceTolerance;
    for (int other = 0; fits && other < int(placements.size()); ++other)
        if (other != part && placements[size_t(other)].status == LayoutPlacement::Placed)
            fits = !clearance.closerThan(part, other, gap);
    if (!fits)
        placements[size_t(part)] = parked;
    return fits;
}
