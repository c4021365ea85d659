// Questions the generator asks the sampled grid about the space around the
// model: where a support can land, which interval holds a point, where a
// pillar can stand on the plate and where a support gets clear of the model.

#include "autosupport/DetermineSupPnt.h"

#include <algorithm>
#include <cmath>

// Spreads breadth-first from the cell under p through linked undersides and empty columns, then
// reports the top surface beneath each underside it got to. A queue entry is a cell and a crossing
// index, with -1 standing for a column without crossings. out stays empty when p is off the grid
// or the crossing found at zMax is not an underside.
void DetermineSupPnt::collectLandingPoints(const QVector2D& p, float zMin, float zMax, float radius,
                                           std::vector<std::pair<QVector3D, QVector3D>>& out)
{
    DetermineSupPntData::ReadScope lock(*d);
    out.clear();
    SupPntGrid& g = *d->grid;
    const int n = g.countY;
    const int reach = int(radius / d->cellSize);
    const int c0 = g.cellIndexOf(p.x(), p.y());
    if (!g.containsCell(c0))
        return;
    const int row0 = c0 / n;
    const int col0 = c0 % n;
    auto isNear = [&](int c) {
        // This test also catches index wrap: with countY 100, cell 99 plus 1 is cell 100, which is
        // row 1, column 0 and no neighbour of row 0, column 99.
        if (std::abs(c / n - row0) + std::abs(c % n - col0) > reach)
            return false;
        return (g.cellCentre(c) - p).lengthSquared() <= radius * radius;
    };

    std::vector<std::pair<int, int>> queue;
    std::vector<int> emptyColumns;
    auto enterEmpty = [&](int c) {
        g.cells[size_t(c)].inWindow = true;
        emptyColumns.push_back(c);
        queue.emplace_back(c, -1);
    };
    if (g.cells[size_t(c0)].crossings.empty()) {
        enterEmpty(c0);
    } else {
        const int k = findCrossingIndex(g.cells[size_t(c0)], zMax, zMax);
        if (k == -1 || d->crossing(c0, k).kind != Underside)
            return;
        d->crossing(c0, k).mark = 1;
        queue.emplace_back(c0, k);
    }

    for (size_t at = 0; at < queue.size(); ++at) {
        const int c = queue[at].first;
        const int k = queue[at].second;
        for (int dir = 0; dir < 8; ++dir) {
            const int c2 = c + d->neighbourOffsets[dir];
            const int linked = k != -1 ? d->crossing(c, k).links[dir] : -1;
            if (linked != -1) {
                SupPntCrossing& q = d->crossing(c2, linked);
                if (q.mark != 0 || zMin > q.zHigh || zMax < q.zLow)
                    continue;
                if (isNear(c2)) {
                    q.mark = 1;
                    queue.emplace_back(c2, linked);
                }
                continue;
            }
            if (!g.containsCell(c2))
                continue;
            SupPntCell& cell = g.cells[size_t(c2)];
            if (cell.crossings.empty()) {
                if (!cell.inWindow && isNear(c2))
                    enterEmpty(c2);
                continue;
            }
            // Without a link the neighbour is searched by height. The hit is just one crossing in
            // the window, so the two loops go on up and down from it. They rely on the crossings
            // being sorted by height and stop at the first one outside the window.
            const int i = findCrossingIndex(cell, zMin, zMax);
            if (i == -1)
                continue;
            auto visit = [&](int m) {
                SupPntCrossing& q = cell.crossings[size_t(m)];
                if (q.kind == Underside && q.mark == 0 && isNear(c2)) {
                    q.mark = 1;
                    queue.emplace_back(c2, m);
                }
            };
            for (int m = i; m < int(cell.crossings.size()) && cell.crossings[size_t(m)].zLow <= zMax; ++m)
                visit(m);
            for (int m = i - 1; m >= 0 && cell.crossings[size_t(m)].zHigh >= zMin; --m)
                visit(m);
        }
    }

    for (const auto& entry : queue)
        if (entry.second > 0) {
            const SupPntCrossing& below = d->crossing(entry.first, entry.second - 1);
            if (below.kind == Topside)
                out.emplace_back(below.point, below.normal);
        }
    // mark and inWindow live in the shared grid and serve as visited flags. Left set, they would
    // make the next search skip these columns. The early returns above come before either is set.
    for (int c : emptyColumns)
        g.cells[size_t(c)].inWindow = false;
    for (const auto& entry : queue)
        if (entry.second != -1)
            d->crossing(entry.first, entry.second).mark = 0;
}

// cell and index are written only on success, so a caller must test the result before using them.
bool DetermineSupPnt::locateCrossing(const QVector3D& p, int& cell, int& index) const
{
    DetermineSupPntData::ReadScope lock(*d);
    const SupPntGrid* g = d->grid.get();
    if (!g)
        return false;
    const int ix = int((double(p.x()) - double(g->originX)) / g->cellSizeX);
    if (ix < 0 || ix >= g->countX)
        return false;
    const int iy = int((double(p.y()) - double(g->originY)) / g->cellSizeY);
    if (iy < 0 || iy >= g->countY)
        return false;
    // With countY 100, ix 2 and iy 5 give cell 205.
    const int c = ix * g->countY + iy;
    const int k = findCrossingIndex(g->cells[size_t(c)], p.z(), p.z());
    if (k == -1)
        return false;
    cell = c;
    index = k;
    return true;
}

// Looks for windows of size by size cells without an obstacle at or below p.z, then gives p and
// each scaled offset the nearest window position. Several can share one, so out may hold fewer
// entries than there are positions asked for, and none if no window is free.
void DetermineSupPnt::findFreeColumns(const QVector3D& p, const std::vector<QVector2D>& offsets, float scale,
                                      int size, std::vector<QVector2D>& out)
{
    DetermineSupPntData::ReadScope lock(*d);
    out.clear();
    SupPntGrid& g = *d->grid;
    std::vector<QVector2D> served{QVector2D(p.x(), p.y())};
    for (const QVector2D& o : offsets)
        served.push_back(QVector2D(p.x(), p.y()) + scale * o);

    const int ix = int((double(p.x()) - double(g.originX)) / g.cellSizeX);
    const int iy = int((double(p.y()) - double(g.originY)) / g.cellSizeY);
    const int x0 = std::max(ix - size - 1, 0);
    const int x1 = std::min(ix + size + 1, g.countX - 1);
    const int y0 = std::max(iy - size - 1, 0);
    const int y1 = std::min(iy + size + 1, g.countY - 1);
    if (x0 > x1 || y0 > y1)
        return;

    auto at = [&](int x, int y) -> int& { return g.cells[size_t(x) * size_t(g.countY) + size_t(y)].blockedCount; };
    auto blockedAt = [&](int x, int y) {
        const SupPntCell& cell = g.cells[size_t(x) * size_t(g.countY) + size_t(y)];
        return !cell.crossings.empty() && cell.crossings.front().zHigh <= p.z();
    };
    // Row x0 and column y0 act as the zero border of the table, so the recurrence never reads
    // outside the range.
    auto sum = [&](int x, int y) { return (x == x0 || y == y0) ? 0 : at(x, y); };
    // Builds a summed-area table of blocked columns. The diagonal term is taken off because both
    // neighbouring sums contain it. The loops must run upwards, as each sum reads ones already
    // written.
    for (int x = x0 + 1; x <= x1; ++x)
        for (int y = y0 + 1; y <= y1; ++y)
            at(x, y) = sum(x, y - 1) + sum(x - 1, y) + (blockedAt(x, y) ? 1 : 0) - sum(x - 1, y - 1);

    // The origin cancels out and leaves minus half the window width: size 4 and cellSizeX 0.5 give
    // -1.0. This moves the position from the window's last cell towards its middle.
    const float hx = (float(g.cellSizeX * 0.5) + g.originX - (float(g.cellSizeX * (size + 0.5)) + g.originX)) * 0.5f;
    const float hy = (float(g.cellSizeY * 0.5) + g.originY - (float(g.cellSizeY * (size + 0.5)) + g.originY)) * 0.5f;
    std::vector<QVector2D> candidates;
    for (int x = x0 + size; x <= x1; ++x)
        for (int y = y0 + size; y <= y1; ++y)
            if (sum(x, y) - sum(x - size, y) - sum(x, y - size) + sum(x - size, y - size) == 0)
                candidates.emplace_back(float((x + 0.5) * g.cellSizeX) + g.originX + hx,
                                        float((y + 0.5) * g.cellSizeY) + g.originY + hy);

    for (const QVector2D& s : served) {
        const QVector2D* best = nullptr;
        float bestDistance = 0.0f;
        for (const QVector2D& c : candidates) {
            const float dist = (c - s).lengthSquared();
            if (!best || dist < bestDistance) {
                best = &c;
                bestDistance = dist;
            }
        }
        if (best)
            out.push_back(*best);
    }
    // Goes from the back so that an erase does not shift entries still to be compared. The earlier
    // of two near-equal positions stays.
    for (size_t k = 0; k < out.size(); ++k)
        for (size_t later = out.size() - 1; later > k; --later)
            if (std::fabs(out[later].x() - out[k].x()) <= 0.1f && std::fabs(out[later].y() - out[k].y()) <= 0.1f)
                out.erase(out.begin() + long(later));

    for (int x = x0 + 1; x <= x1; ++x)
        for (int y = y0 + 1; y <= y1; ++y)
            at(x, y) = 0;
}

void DetermineSupPnt::findEscapePoint(const QVector3D& p, const QVector2D& direction, float step, float maxDistance,
                                      float minZ, std::vector<QVector2D>& out) const
{
    DetermineSupPntData::ReadScope lock(*d);
    out.clear();
    const SupPntGrid* g = d->grid.get();
    if (!g || !(step > 0.0f))
        return;
    const int n = int(maxDistance / step);
    int freeSteps = 0;
    QVector2D last(0, 0);
    QVector3D pos = p;
    const QVector3D advance(step * direction.x(), step * direction.y(), -step);
    bool found = false;
    for (int i = 1; i <= n && !found; ++i) {
        pos += advance;
        if (minZ > pos.z() || !g->containsPoint(pos.x(), pos.y()))
            return;
        const SupPntCell& cell = g->cells[size_t(g->cellIndexOf(pos.x(), pos.y()))];
        if (!cell.crossings.empty()) {
            const int k = findCrossingIndex(cell, pos.z(), pos.z());
            if (k == -1 || cell.crossings[size_t(k)].kind == Topside)
                return;
            // Index 0 has no other crossing lower in the column and counts as free, like an empty
            // column. A higher index means there is model below, so the run starts again.
            if (k > 0) {
                freeSteps = 0;
                last = QVector2D(pos.x(), pos.y());
                continue;
            }
        }
        if (++freeSteps == 11)
            found = true;
        else
            last = QVector2D(pos.x(), pos.y());
    }
    if (!found)
        return;
    // last is still the tenth free step, since the eleventh only sets found. With middleDiameter
    // 0.8 and pixelPitch 0.05 the margin is max(0.08, 0.25) + 0.1 = 0.35.
    const double margin = std::max(d->params.middleDiameter * 0.1, d->params.pixelPitch * 5.0) + 0.1;
    out.push_back(last + float(margin) * direction);
}
