// Settings, tracing, footprints, placement order and the final placement of
// the hull-packing layout.
#include "layout/HullLayoutPacker.h"

#include <algorithm>
#include <cmath>

#include "core/PathUtils.h"
#include "core/ProgressSink.h"
#include "core/printerHelper.h"
#include "layout/LayoutFreeSpace.h"
#include "layout/LayoutGrid.h"
#include "layout/LayoutRandom.h"

using printerHelper::packIntPair;
using printerHelper::rotate2f;
using printerHelper::unpackIntPair;

namespace {

constexpr double pi = 3.141592653589793;
constexpr double largestSpacing = 10000.0;
// Slack for the last plate check, so that rounding does not throw out a part that was shifted
// flush against an edge.
constexpr float plateTolerance = 1e-3f;
// Footprint margins are capped at this many cells.
constexpr int marginCap = 5;
constexpr float marginFactor = 0.35f;

// The grid cells 8-adjacent to a cell.
const QPoint ringSteps[8] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
// The fill's four neighbours, in its order.
const QPoint fillSteps[4] = {{-1, 0}, {0, 1}, {0, -1}, {1, 0}};
// The halo neighbours that add a midpoint.
const QPoint midpointSteps[4] = {{0, -1}, {1, 0}, {1, 1}, {1, -1}};

} // namespace

HullLayoutPacker::HullLayoutPacker(const Settings& settings, LayoutRandom& random, ProgressSink* progress)
    : settings_(settings), random_(random), progress_(progress)
{
}

HullLayoutPacker::~HullLayoutPacker() = default;

// Runs the stages in a fixed order, each feeding the next through members: tracing fills items_,
// the references feed the grouping in buildOrder_, and the packed cells become plate positions in
// applyPlacements_. False means that the settings were unusable; placements then holds one default
// entry per part.
bool HullLayoutPacker::run(const std::vector<LayoutPart>& parts, std::vector<LayoutPlacement>& placements)
{
    parts_ = &parts;
    out_ = &placements;
    placements.assign(parts.size(), LayoutPlacement());
    items_.clear();
    order_.clear();
    placements_.clear();
    didNotFit_ = 0;
    anyFixed_ = false;
    flip_ = false;
    lastProgress_ = -1.0f;
    if (!readSettings_())
        return false;
    collectModels_();
    for (RowPackItem& item : items_)
        if (!item.fixed)
            chooseReferences_(item);
    buildOrder_();
    // With fixed parts the frame has to be chosen around them. Without any, the alignment decides:
    // mode 1, which sets the cluster against the left edge, packs in the frame turned by a
    // quarter.
    if (anyFixed_)
        chooseOrientation_();
    else
        orientation_ = settings_.alignMode == 1 ? 1 : 0;
    if (!order_.empty())
        packRows_();
    applyPlacements_();
    placeByBoxes_();
    return true;
}

// Second chance for parts the hull packing left over, working on their bounding boxes. It has to
// follow applyPlacements_, because it starts from the placements written there. What each call
// returns is taken off didNotFit_, which parkOffPlate_ had counted up.
void HullLayoutPacker::placeByBoxes_()
{
    const Settings& s = settings_;
    LayoutFreeSpace::Settings room;
    room.plateMinX = s.plateMinX, room.plateMinY = s.plateMinY;
    room.plateMaxX = s.plateMaxX, room.plateMaxY = s.plateMaxY;
    room.machineWidth = s.machineWidth, room.machineDepth = s.machineDepth;
    room.spacing = s.spacing;
    room.fixedAngle = s.fixedAngle;
    room.fixedAngleStep = s.fixedAngleStep;
    const float w = s.plateMaxX - s.plateMinX, d = s.plateMaxY - s.plateMinY;
    const auto mayFit = [this, w, d](int part) {
        return LayoutFreeSpace::boxFits((*parts_)[size_t(part)], w, d, true);
    };
    didNotFit_ -= LayoutFreeSpace::fillByBoxes(*parts_, *out_, room, mayFit);
    // Fixed parts are held where they stand while the others are shelved.
    const auto mayMove = [this](int part) { return !(*parts_)[size_t(part)].fixed; };
    didNotFit_ -= LayoutFreeSpace::shelveAll(*parts_, *out_, room, mayFit, mayMove);
}

// Validates the settings and derives the grid from them. Spacing is corrected in settings_ itself,
// so later stages read the corrected value: NaN and negatives become 0, and large values are
// capped.
bool HullLayoutPacker::readSettings_()
{
    const Settings& s = settings_;
    const float values[] = {s.plateMinX, s.plateMinY, s.plateMaxX, s.plateMaxY, s.machineWidth, s.machineDepth};
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    if (!(s.plateMinX < s.plateMaxX) || !(s.plateMinY < s.plateMaxY))
        return false;
    if (!(settings_.spacing >= 0.0f))
        settings_.spacing = 0.0f;
    settings_.spacing = float(std::min(double(settings_.spacing), largestSpacing));
    buildAngles_();
    const double spacing = settings_.spacing;
    const double extent = std::max(double(s.plateMaxX) - s.plateMinX, double(s.plateMaxY) - s.plateMinY);
    const float h = float(2.0 * spacing + 0.7 * extent);
    // The cell size follows the spacing but has a floor: spacing 5 gives cells of 1.5, and
    // anything up to 2 gives 0.6. A 200 mm plate with spacing 5 gets a grid from -150 to 150.
    const double cell = 0.3 * std::max(spacing, 2.0);
    grid_ = std::make_unique<LayoutGrid>(-h, -h, h, h, cell, 0);
    if (!grid_->isValid())
        return false;
    stepLength_ = float(0.95 * cell);
    // The ranges of the unturned frame are kept as the size limit for finishFootprint_. An empty
    // range means that no cell lies wholly on the plate, and the run is refused.
    setRanges_(0, false, xlo0_, xhi0_, ylo0_, yhi0_);
    return xlo0_ <= xhi0_ && ylo0_ <= yhi0_;
}

// Lists the turns tried for each part, in radians. Angle 0 must stay first, because
// buildFootprints_ skips that entry and handles it separately. A fixed step of 100 degrees gives
// 0, 100, 200 and 300; maxAngles bounds the list when the step is tiny. Otherwise it is four
// quarter turns for boxes or sixteen turns of 22.5 degrees.
void HullLayoutPacker::buildAngles_()
{
    globalAngles_.assign(1, 0.0f);
    if (settings_.fixedAngle) {
        const double stepDegrees = settings_.fixedAngleStep;
        // A step of zero or less (or none at all) gives the one angle 0.
        if (std::isfinite(stepDegrees) && stepDegrees > 0.0) {
            const double step = stepDegrees * pi / 180.0;
            for (double e = step; e < 2.0 * pi && int(globalAngles_.size()) < maxAngles; e += step)
                globalAngles_.push_back(float(e));
        }
    } else if (settings_.boxMode) {
        for (int i = 1; i < 4; ++i)
            globalAngles_.push_back(float(i * pi / 2.0));
    } else {
        for (int i = 1; i < 16; ++i)
            globalAngles_.push_back(float(i * 0.0625 * 2.0 * pi));
    }
}

// Gives the inclusive cell ranges of the plate as seen from a turned frame. It must agree with the
// turn in applyPlacements_: for orientation 1 that turn maps grid (x, y) to plate (-y, x), so grid
// x runs over the plate's y and grid y over its negated x.
void HullLayoutPacker::setRanges_(int orientation, bool flip, int& xlo, int& xhi, int& ylo, int& yhi) const
{
    // The plate in the grid frame: the plate turned back by the frame's turn.
    const Settings& s = settings_;
    float gx0, gx1, gy0, gy1;
    if (orientation == 0 && !flip) {
        gx0 = s.plateMinX, gx1 = s.plateMaxX, gy0 = s.plateMinY, gy1 = s.plateMaxY;
    } else if (orientation == 0) {
        gx0 = -s.plateMaxX, gx1 = -s.plateMinX, gy0 = -s.plateMaxY, gy1 = -s.plateMinY;
    } else if (!flip) {
        gx0 = s.plateMinY, gx1 = s.plateMaxY, gy0 = -s.plateMaxX, gy1 = -s.plateMinX;
    } else {
        gx0 = -s.plateMaxY, gx1 = -s.plateMinY, gy0 = s.plateMinX, gy1 = s.plateMaxX;
    }
    const LayoutGrid& g = *grid_;
    // One cell is dropped at each end because the cell that holds the plate's edge lies partly
    // outside it.
    xlo = std::max(0, g.cellX(gx0) + 1);
    xhi = std::min(g.nx - 1, g.cellX(gx1) - 1);
    ylo = std::max(0, g.cellY(gy0) + 1);
    yhi = std::min(g.ny - 1, g.cellY(gy1) - 1);
}

// Traces the parts one by one on the shared grid. Parts that cannot be traced get no item, so an
// index into items_ is not a part index; item.part leads back. Tracing covers the first half of
// the progress range, reported in steps of at least 0.01.
void HullLayoutPacker::collectModels_()
{
    const int n = int(parts_->size());
    for (int i = 0; i < n; ++i) {
        if (progress_) {
            const float value = float(i) * 0.5f / float(n);
            if (std::fabs(value - lastProgress_) >= 0.01f) {
                lastProgress_ = value;
                progress_->setProgress(value);
            }
        }
        RowPackItem item;
        item.part = i;
        item.fixed = (*parts_)[size_t(i)].fixed;
        if (!traceModel_(item))
            continue;
        if (item.fixed)
            anyFixed_ = true;
        items_.push_back(std::move(item));
    }
}

// Draws the part's triangles into the grid, floods the surroundings from outside and keeps the
// cells where the flood touches the drawing. Holes closed off by the drawing are never reached, so
// only the outer outline counts. The grid is shared between parts, so the used window has to be
// free again on return.
bool HullLayoutPacker::traceModel_(RowPackItem& item)
{
    const LayoutPart& p = (*parts_)[size_t(item.part)];
    LayoutGrid& g = *grid_;
    const int i0 = g.cellX(p.boxMin.x()), j0 = g.cellY(p.boxMin.y());
    const int i1 = g.cellX(p.boxMax.x()), j1 = g.cellY(p.boxMax.y());
    // The window reaches three cells beyond the box on every side, so a box closer than that to
    // the grid's edge would write outside it.
    if (i0 < 3 || j0 < 3 || i1 > g.nx - 4 || j1 > g.ny - 4 || i0 > i1 || j0 > j1) {
        parkOffPlate_(item.part);
        return false;
    }
    const int fx0 = i0 - 3, fy0 = j0 - 3, fx1 = i1 + 3, fy1 = j1 + 3;
    auto clear = [&]() {
        for (int x = fx0; x <= fx1; ++x)
            for (int y = fy0; y <= fy1; ++y)
                g.at(x, y) = free;
    };
    if (settings_.boxMode) {
        for (int x = i0; x <= i1; ++x)
            g.at(x, j0) = g.at(x, j1) = raster;
        for (int y = j0; y <= j1; ++y)
            g.at(i0, y) = g.at(i1, y) = raster;
    } else if (p.triangles) {
        const bool alive = p.triangles([&](const QVector2D& a, const QVector2D& b, const QVector2D& c) {
            markSegmentCells_(a, b, i0, j0, i1, j1);
            markSegmentCells_(b, c, i0, j0, i1, j1);
            markSegmentCells_(c, a, i0, j0, i1, j1);
        });
        if (!alive) {
            // The model went away: it takes no part and is not moved.
            clear();
            return false;
        }
    }
    // A closed wall around the window. The flood spreads into free cells only, so it stops here
    // and needs no bounds check.
    for (int x = fx0; x <= fx1; ++x)
        g.at(x, fy0) = g.at(x, fy1) = outside;
    for (int y = fy0; y <= fy1; ++y)
        g.at(fx0, y) = g.at(fx1, y) = outside;

    halo_.clear();
    queue_.clear();
    g.at(i0 - 2, j0 - 2) = outside;
    queue_.push_back(QPoint(i0 - 2, j0 - 2));
    // A queue cell that meets the drawing becomes occupied and joins the halo once, yet still
    // spreads on to its remaining neighbours. The halo thus lies one cell outside the drawn cells.
    for (size_t next = 0; next < queue_.size(); ++next) {
        const QPoint q = queue_[next];
        for (const QPoint& step : fillSteps) {
            const QPoint n = q + step;
            uint8_t& v = g.at(n.x(), n.y());
            if (v == free) {
                v = outside;
                queue_.push_back(n);
            } else if (v == raster && g.at(q.x(), q.y()) != occupied) {
                g.at(q.x(), q.y()) = occupied;
                halo_.push_back(q);
            }
        }
    }
    outlinePoints_.clear();
    for (const QPoint& h : halo_) {
        const QVector2D c = g.cellCentre(h.x(), h.y());
        outlinePoints_.push_back(c);
        // Turned cell centres can land more than a cell apart and leave gaps, so midpoints between
        // touching halo cells are added. The four steps are one half of the eight directions,
        // which gives each pair a single midpoint.
        for (const QPoint& step : midpointSteps) {
            const QPoint n = h + step;
            if (g.at(n.x(), n.y()) == occupied)
                outlinePoints_.push_back((c + g.cellCentre(n.x(), n.y())) * 0.5f);
        }
    }
    // A fixed part is not turned or moved, so its outline points are enough and no footprints are
    // built.
    if (item.fixed) {
        item.outline = outlinePoints_;
    } else {
        hullAndEdgeAngles_(item);
        buildFootprints_(item);
    }
    clear();
    return true;
}

// Cells outside the box are skipped, which keeps rounding at the box's border from drawing into
// the ring that the flood needs free.
void HullLayoutPacker::markSegmentCells_(const QVector2D& a, const QVector2D& b, int i0, int j0, int i1, int j1)
{
    LayoutGrid& g = *grid_;
    g.forEachCellOnSegment(a, b, [&](int x, int y) {
        if (x >= i0 && x <= i1 && y >= j0 && y <= j1)
            g.at(x, y) = raster;
    });
}

// Grows the cells in keys_ by one in all eight directions and leaves the result in both keys_ and
// cellList_, sorted and without duplicates. A single cell becomes nine. Growing also closes small
// gaps that turning the outline points leaves.
void HullLayoutPacker::dilateKeys_()
{
    std::sort(keys_.begin(), keys_.end());
    keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
    grown_.clear();
    grown_.reserve(keys_.size() * 9);
    for (int64_t key : keys_) {
        int x, y;
        unpackIntPair(key, x, y);
        grown_.push_back(key);
        for (const QPoint& step : ringSteps)
            grown_.push_back(packIntPair(x + step.x(), y + step.y()));
    }
    // Sorted keys: the list's order comes from the cells, never from a hash.
    std::sort(grown_.begin(), grown_.end());
    grown_.erase(std::unique(grown_.begin(), grown_.end()), grown_.end());
    keys_.swap(grown_);
    cellList_.resize(keys_.size());
    for (size_t i = 0; i < keys_.size(); ++i) {
        int x, y;
        unpackIntPair(keys_[i], x, y);
        cellList_[i] = QPoint(x, y);
    }
}

// Stores the hull's area, which buildOrder_ compares, and collects turns that lay long hull edges
// along the x axis. The area comes before the return for box mode because grouping needs it there
// too.
void HullLayoutPacker::hullAndEdgeAngles_(RowPackItem& item)
{
    hull_.compute(outlinePoints_, false);
    const std::vector<QVector2D> hull = hull_.getHull();
    item.hullArea = float(printerHelper::polygonArea(hull));
    extraAngles_.clear();
    if (settings_.boxMode)
        return;
    const LayoutPart& p = (*parts_)[size_t(item.part)];
    // An edge counts as long when it exceeds half the longer side of the box.
    const double e = 0.5 * std::max(double(p.boxMax.x()) - p.boxMin.x(), double(p.boxMax.y()) - p.boxMin.y());
    longEdges_.clear();
    const int n = int(hull.size());
    for (int i = 0; i < n; ++i) {
        const QVector2D& a = hull[size_t(i)];
        const QVector2D& b = hull[size_t(printerHelper::nextCyclicIndex(i, n))];
        if (printerHelper::nearlyEqual2f(a, b, e) || double((b - a).length()) <= e)
            continue;
        longEdges_.push_back(a);
        longEdges_.push_back(b);
    }
    // The turn that lays an edge with normal n (n.y >= 0) along the x axis:
    // it brings n onto +y.
    auto angleOf = [](QVector2D n) {
        if (n.y() < 0.0f)
            n = -n;
        // For an edge along (10, 10) the normal (10, -10) is flipped to (-10, 10), which points at
        // 135 degrees, so the turn is 90 - 135 = -45 degrees.
        return float(pi / 2.0 - std::atan2(double(n.y()), double(n.x())));
    };
    // Uses the first two long edges in hull order, not the two longest. Each gives two turns half
    // a circle apart, so the edge can lie on either side; edges nearly parallel to an axis add
    // none.
    for (size_t k = 0; k + 1 < longEdges_.size() && k < 4; k += 2) {
        const QVector2D d = longEdges_[k + 1] - longEdges_[k];
        if (std::fabs(d.x()) < 0.1f || std::fabs(d.y()) < 0.1f)
            continue;
        const float theta = angleOf(QVector2D(d.y(), -d.x()));
        extraAngles_.push_back(theta);
        extraAngles_.push_back(float(theta + pi));
    }
    if (longEdges_.size() >= 4) {
        const QVector2D e1 = longEdges_[1] - longEdges_[0];
        // The second edge is taken backwards, since opposite edges of a hull run in opposite
        // directions. For two edges of nearly equal length the sum then points along their
        // bisector, which suits tapered shapes.
        const QVector2D e2 = longEdges_[2] - longEdges_[3];
        if (std::fabs(e1.length() - e2.length()) < 0.1f) {
            const QVector2D v = e1 + e2;
            if (std::fabs(v.x()) > 0.1f && std::fabs(v.y()) > 0.1f) {
                const float theta = angleOf(QVector2D(v.y(), -v.x()));
                extraAngles_.push_back(theta);
                extraAngles_.push_back(float(theta + pi));
            }
        }
    }
}

// Builds one footprint per turn and keeps those that finishFootprint_ accepts, so an item may end
// up with none. Angle 0 uses the halo cells directly, which avoids any rounding; other angles turn
// the outline points and look up their cells anew.
void HullLayoutPacker::buildFootprints_(RowPackItem& item)
{
    const LayoutGrid& g = *grid_;
    keys_.clear();
    for (const QPoint& h : halo_)
        keys_.push_back(packIntPair(h.x(), h.y()));
    dilateKeys_();
    RowPackFootprint first;
    first.angle = 0.0f;
    if (finishFootprint_(first))
        item.footprints.push_back(std::move(first));
    std::vector<float> angles(globalAngles_.begin() + 1, globalAngles_.end());
    angles.insert(angles.end(), extraAngles_.begin(), extraAngles_.end());
    for (float a : angles) {
        keys_.clear();
        for (const QVector2D& point : outlinePoints_) {
            const QVector2D q = rotate2f(point, a);
            keys_.push_back(packIntPair(g.cellX(q.x()), g.cellY(q.y())));
        }
        dilateKeys_();
        RowPackFootprint f;
        f.angle = a;
        if (finishFootprint_(f))
            item.footprints.push_back(std::move(f));
    }
}

// Turns cellList_ into bounds, profiles, margins and score cells. On false the footprint is
// incomplete and must be dropped.
bool HullLayoutPacker::finishFootprint_(RowPackFootprint& f)
{
    if (cellList_.empty())
        return false;
    const LayoutGrid& g = *grid_;
    f.xMin = f.yMin = none;
    f.xMax = f.yMax = -none;
    for (const QPoint& c : cellList_) {
        // A turned footprint that reaches past the grid cannot be packed.
        if (!g.inside(c.x(), c.y()))
            return false;
        f.xMin = std::min(f.xMin, c.x());
        f.xMax = std::max(f.xMax, c.x());
        f.yMin = std::min(f.yMin, c.y());
        f.yMax = std::max(f.yMax, c.y());
    }
    const int wc = xhi0_ - xlo0_, dc = yhi0_ - ylo0_;
    const int w = f.width(), d = f.depth();
    // Both ways round are allowed because the packing frame may be turned by a quarter, which
    // swaps the plate's width and depth.
    if (!((w < wc && d < dc) || (w < dc && d < wc)))
        return false;
    const int rows = d + 1, columns = w + 1;
    std::vector<int> rowLo(size_t(rows), none), rowHi(size_t(rows), -none);
    std::vector<int> colLo(size_t(columns), none), colHi(size_t(columns), -none);
    for (const QPoint& c : cellList_) {
        const size_t r = size_t(c.y() - f.yMin), k = size_t(c.x() - f.xMin);
        rowLo[r] = std::min(rowLo[r], c.x());
        rowHi[r] = std::max(rowHi[r], c.x());
        colLo[k] = std::min(colLo[k], c.y());
        colHi[k] = std::max(colHi[k], c.y());
    }
    for (int r = 0; r < rows; ++r) {
        // An outline in separate pieces can leave rows or columns without cells; they get no
        // profile entry, so a profile's index is not a row number.
        if (rowLo[size_t(r)] == none)
            continue;
        f.leftProfile.push_back(QPoint(rowLo[size_t(r)], r + f.yMin));
        f.rightProfile.push_back(QPoint(rowHi[size_t(r)], r + f.yMin));
    }
    for (int k = 0; k < columns; ++k) {
        if (colLo[size_t(k)] == none)
            continue;
        f.bottomProfile.push_back(QPoint(k + f.xMin, colLo[size_t(k)]));
        f.topProfile.push_back(QPoint(k + f.xMin, colHi[size_t(k)]));
    }
    f.cells = cellList_;
    // About a third of the size, rounded down: 10 cells give a margin of 3, and 20 would give 7
    // but are held at 5.
    f.marginX = std::min(int(float(w + 1) * marginFactor), marginCap);
    f.marginY = std::min(int(float(d + 1) * marginFactor), marginCap);

    auto keysOf = [](std::initializer_list<const std::vector<QPoint>*> lists) {
        std::vector<int64_t> keys;
        for (const std::vector<QPoint>* list : lists)
            for (const QPoint& c : *list)
                keys.push_back(packIntPair(c.x(), c.y()));
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        return keys;
    };
    // Entry 0 takes the top and right profiles, entry 1 the top and left. The flag marks cells
    // that also belong to the two opposite profiles, as happens where the footprint is one cell
    // thick. Sorted keys make the binary search valid and the order repeatable.
    for (int high = 0; high < 2; ++high) {
        const std::vector<QPoint>* leading = high ? &f.leftProfile : &f.rightProfile;
        const std::vector<QPoint>* trailing = high ? &f.rightProfile : &f.leftProfile;
        const std::vector<int64_t> q = keysOf({&f.topProfile, leading});
        const std::vector<int64_t> p = keysOf({trailing, &f.bottomProfile});
        std::vector<RowPackFootprint::ScoreCell>& out = f.scoreCells[high];
        out.clear();
        for (int64_t key : q) {
            int x, y;
            unpackIntPair(key, x, y);
            out.push_back({QPoint(x, y), std::binary_search(p.begin(), p.end(), key)});
        }
    }
    return true;
}

// Picks the footprint with the smallest width plus depth among the wide ones and among the tall
// ones. A square one competes in both, and on a tie the earlier turn stays. Without footprints
// both indices keep their initial values.
void HullLayoutPacker::chooseReferences_(RowPackItem& item)
{
    int bestLandscape = none, bestPortrait = none;
    for (int i = 0; i < int(item.footprints.size()); ++i) {
        const RowPackFootprint& f = item.footprints[size_t(i)];
        const int w = f.width(), d = f.depth(), s = w + d;
        if (w >= d && s < bestLandscape) {
            bestLandscape = s;
            item.bestLandscape = i;
        }
        if (d >= w && s < bestPortrait) {
            bestPortrait = s;
            item.bestPortrait = i;
        }
    }
}

// Queues the movable parts, largest first, and numbers runs of similar neighbours. The size is the
// largest width plus depth over the footprints; a part with none keeps -1 and sorts to the end.
// The stable sort leaves equal sizes in input order.
void HullLayoutPacker::buildOrder_()
{
    for (int i = 0; i < int(items_.size()); ++i) {
        RowPackItem& item = items_[size_t(i)];
        if (item.fixed)
            continue;
        item.sizeKey = -1;
        for (const RowPackFootprint& f : item.footprints)
            item.sizeKey = std::max(item.sizeKey, f.width() + f.depth());
        order_.push_back({i, item.sizeKey, 0, false});
    }
    std::stable_sort(order_.begin(), order_.end(),
                     [](const OrderEntry& a, const OrderEntry& b) { return a.sizeKey > b.sizeKey; });
    auto alike = [this](const OrderEntry& prev, const OrderEntry& cur) {
        const RowPackItem& a = items_[size_t(prev.item)];
        const RowPackItem& b = items_[size_t(cur.item)];
        const double pa = a.hullArea, ca = b.hullArea;
        // Tested both ways so that the order of the two does not matter: areas 100 and 96 are
        // alike, 100 and 94 are not. Two zero areas fail as well.
        if (!(pa > 0.95 * ca && ca > 0.95 * pa))
            return false;
        const int ra = a.referenceFootprint(), rb = b.referenceFootprint();
        // A part without footprints is alike to nothing.
        if (ra < 0 || rb < 0)
            return false;
        const RowPackFootprint& fa = a.footprints[size_t(ra)];
        const RowPackFootprint& fb = b.footprints[size_t(rb)];
        const double la = std::max(fa.width(), fa.depth()) + 1, lb = std::max(fb.width(), fb.depth()) + 1;
        if (!(la > 0.95 * lb && lb > 0.95 * la))
            return false;
        const double sa = std::min(fa.width(), fa.depth()) + 1, sb = std::min(fb.width(), fb.depth()) + 1;
        return sa > 0.95 * sb && sb > 0.95 * sa;
    };
    int group = 0;
    // Each entry is compared with its predecessor only, so a group can drift: areas 100, 96 and 92
    // may share one although 100 and 92 are not alike.
    for (size_t i = 0; i < order_.size(); ++i) {
        if (i > 0 && !alike(order_[i - 1], order_[i]))
            ++group;
        order_[i].group = group;
    }
}

// Converts packed cells to plate coordinates, measures the real outlines there, shifts the cluster
// to its alignment and parks whatever ends up outside or was not packed. Measuring has to precede
// the shift, which depends on the joint box.
void HullLayoutPacker::applyPlacements_()
{
    if (progress_)
        progress_->setProgress(0.99f);
    std::vector<LayoutPlacement>& out = *out_;
    const float c = float(grid_->cell);
    double a = orientation_ == 1 ? pi / 2.0 : 0.0;
    if (flip_)
        a += pi;
    const float turn = float(a);
    std::vector<int> placedParts;
    for (const Placement& pl : placements_) {
        const RowPackItem& item = items_[size_t(pl.item)];
        const RowPackFootprint& f = item.footprints[size_t(pl.footprint)];
        LayoutPlacement& placement = out[size_t(item.part)];
        placement.status = LayoutPlacement::Placed;
        placement.angle = turn + f.angle;
        // The offset is turned along with the part, because it was found in the packing frame. The
        // angle adds the frame's turn to the footprint's own.
        placement.position = rotate2f(QVector2D(float(pl.x) * c, float(pl.y) * c), turn);
        placedParts.push_back(item.part);
    }
    // The placed outlines as they will stand.
    std::vector<float> boxes(placedParts.size() * 4);
    float bx0 = 1e30f, by0 = 1e30f, bx1 = -1e30f, by1 = -1e30f;
    for (size_t i = 0; i < placedParts.size(); ++i) {
        const LayoutPart& p = (*parts_)[size_t(placedParts[i])];
        const LayoutPlacement& placement = out[size_t(placedParts[i])];
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        auto extend = [&](const QVector2D& v) {
            const QVector2D q = rotate2f(v, placement.angle) + placement.position;
            x0 = std::min(x0, q.x());
            y0 = std::min(y0, q.y());
            x1 = std::max(x1, q.x());
            y1 = std::max(y1, q.y());
        };
        if (p.triangles)
            p.triangles([&](const QVector2D& u, const QVector2D& v, const QVector2D& w) {
                extend(u);
                extend(v);
                extend(w);
            });
        if (x0 > x1) {
            // No triangles: the box stands for the outline.
            for (const QVector2D& corner : {p.boxMin, p.boxMax, QVector2D(p.boxMin.x(), p.boxMax.y()),
                                            QVector2D(p.boxMax.x(), p.boxMin.y())})
                extend(corner);
        }
        boxes[i * 4] = x0, boxes[i * 4 + 1] = y0, boxes[i * 4 + 2] = x1, boxes[i * 4 + 3] = y1;
        bx0 = std::min(bx0, x0), by0 = std::min(by0, y0), bx1 = std::max(bx1, x1), by1 = std::max(by1, y1);
    }
    QVector2D shift;
    // Fixed parts stay put, so shifting the others would change their distance to them. Otherwise
    // the joint box is aligned: with the plate from -100 to 100 and a box from -30 to 50, centring
    // shifts x by -10.
    if (!anyFixed_ && !placedParts.empty()) {
        const Settings& s = settings_;
        const float cx = (s.plateMinX + s.plateMaxX) * 0.5f, cy = (s.plateMinY + s.plateMaxY) * 0.5f;
        switch (s.alignMode) {
        case 0:
            shift = QVector2D(cx - (bx0 + bx1) * 0.5f, s.plateMaxY - by1);
            break;
        case 1:
            shift = QVector2D(s.plateMinX - bx0, cy - (by0 + by1) * 0.5f);
            break;
        default:
            shift = QVector2D(cx - (bx0 + bx1) * 0.5f, cy - (by0 + by1) * 0.5f);
            break;
        }
    }
    const Settings& s = settings_;
    for (size_t i = 0; i < placedParts.size(); ++i) {
        const int part = placedParts[i];
        out[size_t(part)].position += shift;
        const float x0 = boxes[i * 4] + shift.x(), y0 = boxes[i * 4 + 1] + shift.y();
        const float x1 = boxes[i * 4 + 2] + shift.x(), y1 = boxes[i * 4 + 3] + shift.y();
        // Parking overwrites the position and status written above and counts the part as not
        // fitting. These parts are marked as placed in order_, so the loop below does not count
        // them twice.
        if (x0 < s.plateMinX - plateTolerance || x1 > s.plateMaxX + plateTolerance ||
            y0 < s.plateMinY - plateTolerance || y1 > s.plateMaxY + plateTolerance)
            parkOffPlate_(part);
    }
    for (const OrderEntry& entry : order_)
        if (!entry.placed)
            parkOffPlate_(items_[size_t(entry.item)].part);
}

// Puts a part beside the plate unturned and counts it. Machine coordinates have their origin at
// the plate's centre: with depth 200 and a box reaching to y 15, the position is -100 - 20 - 15 =
// -135, so the part's back edge lies at -120. Each call draws one random number, so the order of
// calls affects the result.
void HullLayoutPacker::parkOffPlate_(int part)
{
    const LayoutPart& p = (*parts_)[size_t(part)];
    const float w = settings_.machineWidth, d = settings_.machineDepth;
    const float r = float(random_.next());
    LayoutPlacement& placement = (*out_)[size_t(part)];
    placement.status = LayoutPlacement::DidNotFit;
    placement.angle = 0.0f;
    // 20 mm beyond the plate's front edge, at a random x.
    placement.position = QVector2D(r / float(LayoutRandom::maxValue) * w - w * 0.5f, -d * 0.5f - 20.0f - p.boxMax.y());
    ++didNotFit_;
}
