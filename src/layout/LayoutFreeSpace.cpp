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

std::vector<LayoutFreeSpace::Box> LayoutFreeSpace::takenBoxes_(const std::vector<LayoutPart>& parts,
                                                                const std::vector<LayoutPlacement>& placements)
{
    std::vector<Box> taken;
    for (size_t i = 0; i < placements.size(); ++i) {
        const LayoutPlacement& placement = placements[i];
        if (placement.status == LayoutPlacement::Placed)
            taken.push_back(placedBox(parts[i], placement.angle, placement.position));
        else if (placement.status == LayoutPlacement::Untouched && parts[i].fixed)
            taken.push_back(placedBox(parts[i], 0.0f, parts[i].position));
    }
    return taken;
}

int LayoutFreeSpace::fillByBoxes(const std::vector<LayoutPart>& parts, std::vector<LayoutPlacement>& placements,
                                 const Settings& s, const std::function<bool(int part)>& mayFit)
{
    std::vector<int> waiting;
    for (int i = 0; i < int(placements.size()); ++i)
        if (placements[size_t(i)].status == LayoutPlacement::DidNotFit && mayFit(i))
            waiting.push_back(i);
    std::vector<Box> taken = takenBoxes_(parts, placements);
    int placedCount = 0;
    for (int part : waiting)
        placedCount += placeBox_(parts[size_t(part)], placements[size_t(part)], s, quarterTurnsAllowed(s), taken);
    return placedCount;
}

bool LayoutFreeSpace::placeBox_(const LayoutPart& part, LayoutPlacement& placement, const Settings& s,
                                const std::vector<float>& turns, std::vector<Box>& taken)
{
    // Rows half a millimetre apart, and the rows just clear of each taken
    // box's front: room the grids' cells would not show.
    const float step = 0.5f;
    for (float angle : turns) {
        // The turned box at the origin, then slid along the rows.
        const Box own = placedBox(part, angle, QVector2D());
        if (!(own.x0 <= own.x1))
            return false;
        const float w = own.x1 - own.x0, d = own.y1 - own.y0;
        std::vector<float> tops;
        for (float top = s.plateMaxY; top - d >= s.plateMinY; top -= step)
            tops.push_back(top);
        for (const Box& t : taken)
            if (t.y0 - s.spacing <= s.plateMaxY && t.y0 - s.spacing - d >= s.plateMinY)
                tops.push_back(t.y0 - s.spacing);
        std::sort(tops.begin(), tops.end(), std::greater<float>());
        for (float top : tops)
            for (float left = s.plateMinX; left + w <= s.plateMaxX;) {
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
                placement.status = LayoutPlacement::Placed;
                placement.angle = angle;
                placement.position = QVector2D(left - own.x0, top - own.y1);
                taken.push_back(at);
                return true;
            }
    }
    return false;
}

int LayoutFreeSpace::shelveAll(const std::vector<LayoutPart>& parts, std::vector<LayoutPlacement>& placements,
                               const Settings& s, const std::function<bool(int part)>& mayFit,
                               const std::function<bool(int part)>& mayMove)
{
    int parked = 0;
    std::vector<int> moving;
    for (int i = 0; i < int(placements.size()); ++i) {
        const LayoutPlacement::Status status = placements[size_t(i)].status;
        const bool waiting = status == LayoutPlacement::DidNotFit && mayFit(i);
        parked += waiting ? 1 : 0;
        // What is parked moves anyway.
        if (waiting || (status == LayoutPlacement::Placed && mayMove(i)))
            moving.push_back(i);
    }
    if (parked == 0)
        return 0;
    // All as they stand, then all quarter-turned where turns are allowed.
    std::vector<float> ways{0.0f};
    if (quarterTurnsAllowed(s).size() > 1)
        ways.push_back(quarterTurnsAllowed(s)[1]);
    if (!mayHoldAll_(parts, placements, s, moving))
        return 0;
    for (float angle : ways) {
        std::vector<LayoutPlacement> trial = placements;
        for (int part : moving)
            trial[size_t(part)].status = LayoutPlacement::DidNotFit;
        std::vector<Box> taken = takenBoxes_(parts, trial);
        // Deepest first, as shelves are filled.
        std::vector<std::pair<float, int>> order;
        for (int part : moving) {
            const Box b = placedBox(parts[size_t(part)], angle, QVector2D());
            order.emplace_back(b.y1 - b.y0, part);
        }
        std::stable_sort(order.begin(), order.end(),
                         [](const std::pair<float, int>& a, const std::pair<float, int>& b) { return a.first > b.first; });
        bool everyOne = true;
        for (size_t k = 0; everyOne && k < order.size(); ++k)
            everyOne = placeBox_(parts[size_t(order[k].second)], trial[size_t(order[k].second)], s, {angle}, taken);
        if (everyOne) {
            placements.swap(trial);
            return parked;
        }
    }
    return 0;
}

bool LayoutFreeSpace::mayHoldAll_(const std::vector<LayoutPart>& parts, const std::vector<LayoutPlacement>& placements,
                                  const Settings& s, const std::vector<int>& moving)
{
    // Boxes grown by half the spacing on every side do not overlap and stay
    // within the plate grown the same: their areas bound what can fit.
    const double half = double(s.spacing) / 2;
    // Of a part that stands, only the share on the plate takes room.
    const auto grownArea = [&s, half](const Box& b) {
        const double x0 = std::max(double(b.x0) - half, double(s.plateMinX) - half);
        const double x1 = std::min(double(b.x1) + half, double(s.plateMaxX) + half);
        const double y0 = std::max(double(b.y0) - half, double(s.plateMinY) - half);
        const double y1 = std::min(double(b.y1) + half, double(s.plateMaxY) + half);
        return std::max(0.0, x1 - x0) * std::max(0.0, y1 - y0);
    };
    double room = (double(s.plateMaxX) - s.plateMinX + s.spacing) * (double(s.plateMaxY) - s.plateMinY + s.spacing);
    std::vector<LayoutPlacement> standing = placements;
    for (int part : moving)
        standing[size_t(part)].status = LayoutPlacement::DidNotFit;
    for (const Box& b : takenBoxes_(parts, standing))
        room -= grownArea(b);
    for (int part : moving) {
        const Box b = placedBox(parts[size_t(part)], 0.0f, QVector2D());
        if (b.x0 <= b.x1)
            room -= (double(b.x1) - b.x0 + s.spacing) * (double(b.y1) - b.y0 + s.spacing);
    }
    return room >= 0.0;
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
