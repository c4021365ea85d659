// Set-up, footprints and the final placement of the side and centre layout.
#include "layout/SideLayoutPacker.h"

#include <algorithm>
#include <cmath>

#include "layout/LayoutFreeSpace.h"
#include "layout/LayoutGrid.h"
#include "layout/LayoutRandom.h"

namespace {

// The layout panel's largest minimum distance.
constexpr double largestMinDistance = 10000.0;
// Placed boxes may reach this far past the plate's edge (float noise).
constexpr float sidePlateTolerance = 1e-3f;
constexpr float halfTurn = 3.14159265358979f;

// The eight neighbours in the order the fill visits them.
const QPoint fillNeighbours[8] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

} // namespace

SideLayoutPacker::Method SideLayoutPacker::parseMethod(const QString& text)
{
    if (text == QLatin1String("X-Side"))
        return xSide;
    if (text == QLatin1String("Y-Side"))
        return ySide;
    if (text == QLatin1String("Centered"))
        return centered;
    return byDefault;
}

SideLayoutPacker::SideLayoutPacker(const Settings& settings, LayoutRandom& random)
    : settings_(settings), random_(random)
{
}

SideLayoutPacker::~SideLayoutPacker() = default;

bool SideLayoutPacker::run(const std::vector<LayoutPart>& parts, std::vector<LayoutPlacement>& placements)
{
    parts_ = &parts;
    placements_ = &placements;
    placements.assign(parts.size(), LayoutPlacement());
    groups_.clear();
    didNotFit_ = 0;
    plateTaken_ = false;
    anchorOffset_ = QPoint();
    if (!initLayout_())
        return false;
    buildGroups_();
    if (settings_.method == byDefault) {
        if (!anchorPlacedModels_())
            return false;
    } else if (settings_.method == xSide || settings_.method == centered) {
        buildArchRows_();
    }
    sortGroups_();
    while (groups_.size() >= 2)
        packingPass_();
    if (groups_.size() == 1)
        finishGroup_(0);
    placeInFreeSpace_();
    countBesidePlate_();
    return true;
}

void SideLayoutPacker::countBesidePlate_()
{
    // Default keeps a model that an earlier run parked where it stands,
    // beside the plate: it counts with those parked now, or the note would
    // tell of fewer models than stand beside the plate.
    didNotFit_ = 0;
    for (int part = 0; part < int(parts_->size()); ++part)
        if ((*placements_)[size_t(part)].status != LayoutPlacement::Untouched && !insidePlate_(part))
            ++didNotFit_;
}

bool SideLayoutPacker::initLayout_()
{
    const float w = settings_.plateWidth, d = settings_.plateDepth;
    if (!(w > 0.0f) || !(d > 0.0f) || !std::isfinite(w) || !std::isfinite(d))
        return false;
    const double minDistance = std::min(settings_.minDistance, largestMinDistance);
    spacing_ = float(minDistance > 0.5 ? minDistance : 0.5);
    cellSize_ = spacing_ * 0.5f;
    grid_ = std::make_unique<LayoutGrid>(-w, -d, w, d, cellSize_, 0);
    if (!grid_->isValid())
        return false;
    auto cellOf = [this](double v, float origin) { return int(std::floor((v - origin) / grid_->cell)); };
    plateMinCellX_ = cellOf(-double(w) * 0.5, grid_->x0);
    plateMaxCellX_ = cellOf(double(w) * 0.5, grid_->x0);
    plateMinCellY_ = cellOf(-double(d) * 0.5, grid_->y0);
    plateMaxCellY_ = cellOf(double(d) * 0.5, grid_->y0);
    floodQueue_.clear();
    return true;
}

void SideLayoutPacker::buildGroups_()
{
    for (int i = 0; i < int(parts_->size()); ++i) {
        auto group = std::make_unique<PackGroup>();
        if (buildFootprint_(i, *group))
            groups_.push_back(std::move(group));
    }
}

bool SideLayoutPacker::buildFootprint_(int part, PackGroup& group)
{
    const LayoutPart& p = (*parts_)[size_t(part)];
    LayoutGrid& grid = *grid_;
    group.parts.push_back(part);
    const QVector2D ref = settings_.method == byDefault ? p.position : QVector2D();
    const int minCX = grid.cellX(p.boxMin.x() + ref.x()), maxCX = grid.cellX(p.boxMax.x() + ref.x());
    const int minCY = grid.cellY(p.boxMin.y() + ref.y()), maxCY = grid.cellY(p.boxMax.y() + ref.y());
    if (minCX < 3 || maxCX > grid.nx - 4 || minCY < 3 || maxCY > grid.ny - 4 || minCX > maxCX || minCY > maxCY) {
        park_(part);
        return false;
    }
    group.minX = 0;
    group.maxX = maxCX - minCX + 2;
    group.minY = 0;
    group.maxY = maxCY - minCY + 2;
    group.offsets.push_back(QPoint(1 - minCX, 1 - minCY));
    group.turned.push_back(false);
    group.turnCentres.push_back(QPoint());

    // Outline cells stay inside the box's cells, whatever the triangles
    // claim, so that the fill below always has its frame.
    const QRect bounds(QPoint(minCX, minCY), QPoint(maxCX, maxCY));
    const bool alive = !p.triangles || p.triangles([&](const QVector2D& a, const QVector2D& b, const QVector2D& c) {
        markSegment_(a + ref, b + ref, bounds);
        markSegment_(b + ref, c + ref, bounds);
        markSegment_(c + ref, a + ref, bounds);
    });
    const int fx0 = minCX - 3, fy0 = minCY - 3, fx1 = maxCX + 3, fy1 = maxCY + 3;
    if (!alive) {
        clearRect_(fx0, fy0, fx1, fy1);
        return false;
    }
    for (int x = fx0; x <= fx1; ++x) {
        grid.at(x, fy0) = outsideCell;
        grid.at(x, fy1) = outsideCell;
    }
    for (int y = fy0; y <= fy1; ++y) {
        grid.at(fx0, y) = outsideCell;
        grid.at(fx1, y) = outsideCell;
    }

    group.rings.push_back(std::make_unique<std::vector<QPoint>>());
    std::vector<QPoint>& ring = *group.rings.back();
    floodQueue_.clear();
    floodQueue_.push_back(QPoint(minCX - 2, minCY - 2));
    grid.at(minCX - 2, minCY - 2) = outsideCell;
    for (size_t next = 0; next < floodQueue_.size(); ++next) {
        const QPoint c = floodQueue_[next];
        bool touching = false;
        for (const QPoint& step : fillNeighbours) {
            const QPoint n = c + step;
            uint8_t& value = grid.at(n.x(), n.y());
            if (value == empty) {
                value = outsideCell;
                floodQueue_.push_back(n);
            } else if (value == outlineCell) {
                touching = true;
            }
        }
        if (touching) {
            grid.at(c.x(), c.y()) = ringCell;
            ring.push_back(c);
        }
    }
    group.shapes.push_back(shapeClass_(minCX, maxCX, minCY, maxCY));
    clearRect_(fx0, fy0, fx1, fy1);
    return true;
}

void SideLayoutPacker::markSegment_(const QVector2D& a, const QVector2D& b, const QRect& bounds)
{
    LayoutGrid& grid = *grid_;
    grid.forEachCellOnSegment(a, b, [&](int x, int y) {
        if (bounds.contains(x, y))
            grid.at(x, y) = outlineCell;
    });
}

int SideLayoutPacker::shapeClass_(int minCX, int maxCX, int minCY, int maxCY) const
{
    const LayoutGrid& grid = *grid_;
    const int w = maxCX - minCX, h = maxCY - minCY;
    const int midRow = (minCY + maxCY) / 2, midColumn = (minCX + maxCX) / 2;
    auto freeRun = [&](int from, int to, int step, bool alongRow) {
        int count = 0;
        for (int i = from; step > 0 ? i <= to : i >= to; i += step) {
            const uint8_t v = alongRow ? grid.at(i, midRow) : grid.at(midColumn, i);
            if (v == outlineCell)
                break;
            ++count;
        }
        return count;
    };
    if (freeRun(minCX, maxCX, 1, true) > 0.2 * w)
        return PackGroup::plain;
    if (freeRun(maxCX, minCX, -1, true) > 0.2 * w)
        return PackGroup::plain;
    if (freeRun(minCY, maxCY, 1, false) > 0.6 * h)
        return PackGroup::opensDown;
    return freeRun(maxCY, minCY, -1, false) > 0.6 * h ? PackGroup::opensUp : PackGroup::plain;
}

void SideLayoutPacker::clearRect_(int x0, int y0, int x1, int y1)
{
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
            grid_->setIfInside(x, y, empty);
}

void SideLayoutPacker::park_(int part)
{
    const LayoutPart& p = (*parts_)[size_t(part)];
    const float w = settings_.plateWidth, d = settings_.plateDepth;
    const float r = random_.nextUnit();
    LayoutPlacement& placement = (*placements_)[size_t(part)];
    placement.status = LayoutPlacement::DidNotFit;
    placement.angle = 0.0f;
    if (d > w) {
        // 10 mm to the left of the plate, at a random depth.
        placement.position = QVector2D(-w * 0.5f - 10.0f - p.boxMax.x(), d * r - d * 0.5f);
    } else {
        // 10 mm behind the plate, at a random x.
        placement.position = QVector2D(w * r - w * 0.5f, d * 0.5f + 10.0f - p.boxMin.y());
    }
    ++didNotFit_;
}

void SideLayoutPacker::finishGroup_(int index)
{
    PackGroup& group = *groups_[size_t(index)];
    if (group.anchored || !plateTaken_) {
        plateTaken_ = true;
        placeGroupModels_(group);
    } else {
        // The plate holds a group already; this one would lie over it.
        parkOffPlate_(group);
    }
    groups_.erase(groups_.begin() + index);
}

void SideLayoutPacker::parkOffPlate_(const PackGroup& group)
{
    for (int part : group.parts)
        park_(part);
}

void SideLayoutPacker::placeGroupModels_(PackGroup& group)
{
    std::vector<LayoutPlacement>& out = *placements_;
    const float cell = cellSize_;
    std::vector<bool> moved(group.parts.size(), true);
    if (group.anchored) {
        for (size_t k = 0; k < group.parts.size(); ++k) {
            const LayoutPart& p = (*parts_)[size_t(group.parts[k])];
            const QPoint shift = group.offsets[k] - anchorOffset_;
            moved[k] = !shift.isNull();
            LayoutPlacement& placement = out[size_t(group.parts[k])];
            placement.status = LayoutPlacement::Placed;
            placement.angle = 0.0f;
            placement.position = p.position + QVector2D(float(shift.x()) * cell, float(shift.y()) * cell);
        }
    } else {
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        const double cellD = grid_->cell;
        for (size_t k = 0; k < group.parts.size(); ++k) {
            const LayoutPart& p = (*parts_)[size_t(group.parts[k])];
            LayoutPlacement& placement = out[size_t(group.parts[k])];
            const QPoint o = group.offsets[k];
            placement.status = LayoutPlacement::Placed;
            if (group.turned[k]) {
                // The footprint was mirrored within its box: the part turned
                // about its origin lands on the mirrored cells when its origin
                // goes to (offset + centre + 1) cells past twice the corner.
                const QPoint c = group.turnCentres[k];
                placement.angle = halfTurn;
                placement.position = QVector2D(float((o.x() + c.x() + 1) * cellD + 2.0 * double(grid_->x0)),
                                               float((o.y() + c.y() + 1) * cellD + 2.0 * double(grid_->y0)));
            } else {
                placement.angle = 0.0f;
                placement.position = QVector2D(float(o.x()) * cell, float(o.y()) * cell);
            }
            const bool turned = group.turned[k];
            const QVector2D lo = turned ? -p.boxMax : p.boxMin, hi = turned ? -p.boxMin : p.boxMax;
            minX = std::min(minX, placement.position.x() + lo.x());
            maxX = std::max(maxX, placement.position.x() + hi.x());
            minY = std::min(minY, placement.position.y() + lo.y());
            maxY = std::max(maxY, placement.position.y() + hi.y());
        }
        const double w = settings_.plateWidth, d = settings_.plateDepth, s = spacing_;
        float dx = 0.0f, dy = 0.0f;
        switch (settings_.method) {
        case xSide:
            dx = -(maxX + minX) * 0.5f;
            dy = float(d * 0.5 - s) - maxY;
            break;
        case ySide:
            dx = float(s - w * 0.5) - minX;
            dy = -(maxY + minY) * 0.5f;
            break;
        default:
            dx = -(maxX + minX) * 0.5f;
            dy = -(maxY + minY) * 0.5f;
            break;
        }
        for (int part : group.parts)
            out[size_t(part)].position += QVector2D(dx, dy);
    }
    for (size_t k = 0; k < group.parts.size(); ++k) {
        const int part = group.parts[k];
        if (moved[k] && !insidePlate_(part)) {
            park_(part);
            continue;
        }
        QVector2D& position = out[size_t(part)].position;
        // A part left exactly at the plate centre would count as not yet
        // placed in the next Default run.
        if (std::fabs(double(position.x())) < 1e-5 && std::fabs(double(position.y())) < 1e-5)
            position.setY(0.001f);
    }
}

bool SideLayoutPacker::insidePlate_(int part) const
{
    const LayoutPart& p = (*parts_)[size_t(part)];
    const LayoutPlacement& placement = (*placements_)[size_t(part)];
    const bool turned = placement.angle != 0.0f;
    const QVector2D lo = placement.position + (turned ? -p.boxMax : p.boxMin);
    const QVector2D hi = placement.position + (turned ? -p.boxMin : p.boxMax);
    const float hw = settings_.plateWidth * 0.5f + sidePlateTolerance, hd = settings_.plateDepth * 0.5f + sidePlateTolerance;
    return lo.x() >= -hw && hi.x() <= hw && lo.y() >= -hd && hi.y() <= hd;
}

void SideLayoutPacker::placeInFreeSpace_()
{
    const float w = settings_.plateWidth, d = settings_.plateDepth;
    LayoutFreeSpace::Settings room;
    room.plateMinX = -w * 0.5f, room.plateMinY = -d * 0.5f;
    room.plateMaxX = w * 0.5f, room.plateMaxY = d * 0.5f;
    room.machineWidth = w, room.machineDepth = d;
    room.spacing = spacing_;
    // This layout places models by their boxes and turns none of them
    // here: what it parked keeps the turn it stands in.
    room.boxMode = true;
    room.fixedAngle = true;
    room.fixedAngleStep = 360.0f;
    const auto mayFit = [this, w, d](int part) {
        return LayoutFreeSpace::boxFits((*parts_)[size_t(part)], w, d, false);
    };
    didNotFit_ -= LayoutFreeSpace::fillByBoxes(*parts_, *placements_, room, mayFit);
    // Default keeps the models placed before where they stand.
    const auto mayMove = [this](int part) { return settings_.method != byDefault || !wasPlacedBefore_(part); };
    didNotFit_ -= LayoutFreeSpace::shelveAll(*parts_, *placements_, room, mayFit, mayMove);
}

bool SideLayoutPacker::wasPlacedBefore_(int part) const
{
    const QVector2D pos = (*parts_)[size_t(part)].position;
    return std::fabs(double(pos.x())) >= 1e-5 || std::fabs(double(pos.y())) >= 1e-5;
}
