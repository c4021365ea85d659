// Interlocking pairs of the node-packing layout: a mouth hooked into a bay,
// a part set into another's empty corner, empty corners set against each
// other. The smaller partner becomes a child of the larger.
#include "layout/NodeLayoutPacker.h"

#include <algorithm>
#include <cmath>

#include "core/printerHelper.h"
#include "layout/LayoutGrid.h"
#include "layout/NodeGeometry.h"

using namespace NodeGeometry;
using printerHelper::rotate2f;

namespace {

// Turns about the origin first and shifts afterwards, the same order in which an item's angle and
// offset describe its place.
std::vector<QVector2D> moved(const std::vector<QVector2D>& points, float angle, const QVector2D& shift)
{
    std::vector<QVector2D> out;
    out.reserve(points.size());
    for (const QVector2D& p : points)
        out.push_back(rotate2f(p, angle) + shift);
    return out;
}

void shiftAll(std::vector<QVector2D>& points, const QVector2D& shift)
{
    for (QVector2D& p : points)
        p += shift;
}

// Corners C0 .. C3 of an item's rectangle.
void cornersOf(const LayoutItem& item, QVector2D out[4])
{
    out[0] = item.rectOrigin;
    out[1] = item.rectOrigin + item.rectLong;
    out[2] = out[1] + item.rectShort;
    out[3] = item.rectOrigin + item.rectShort;
}

// n + 1 points from a to b, n = int(larger extent / step) + 1.
std::vector<QVector2D> sampled(const QVector2D& a, const QVector2D& b, float step)
{
    const double extent = std::max(std::fabs(double(b.x()) - a.x()), std::fabs(double(b.y()) - a.y()));
    const int n = int(std::min(extent / step, 1e6)) + 1;
    std::vector<QVector2D> out{a};
    for (int k = 1; k < n; ++k)
        out.push_back(a + (b - a) * (float(k) / float(n)));
    out.push_back(b);
    return out;
}

} // namespace

// False for a child, for a carrier and for an item with root -1. This keeps the passes from using
// the concave sides or corner of an item whose outline has since taken in a partner.
bool NodeLayoutPacker::isSingle_(int index) const
{
    const LayoutItem& item = items_[size_t(index)];
    return item.root == index && item.children.empty();
}

// Records the relation alone. The caller sets the child's angle and offset and adds its placed
// points to the carrier's outline.
void NodeLayoutPacker::attach_(int carrier, int index)
{
    items_[size_t(carrier)].children.push_back(index);
    items_[size_t(index)].root = carrier;
}

// Turns two mouths towards each other, half a mouth out of line, and slides the partner into the
// bay. A pair is kept if the slide goes deep enough, and each carrier gets at most one partner
// here.
void NodeLayoutPacker::pairConcaveItems_()
{
    const int n = int(items_.size());
    std::vector<bool> marked(static_cast<size_t>(n), false);
    for (int i = 0; i < n; ++i) {
        const LayoutItem& item = items_[size_t(i)];
        if (item.root == i && !item.concaveSides.empty()) {
            const float depth = item.concaveSides.back().depth;
            // The bay has to be deep for the size of the part: with an area of 1000 the depth must
            // exceed 21.2.
            marked[size_t(i)] = double(depth) * depth > 0.45 * double(item.area);
        }
    }
    for (int a = 0; a < n; ++a) {
        if (!marked[size_t(a)] || !isSingle_(a))
            continue;
        for (int i = a + 1; i < n; ++i) {
            LayoutItem& ia = items_[size_t(a)];
            LayoutItem& ii = items_[size_t(i)];
            if (!marked[size_t(i)] || !isSingle_(i))
                continue;
            // The list is sorted by falling area, so this lower bound is enough to find a partner
            // of similar size.
            if (!(ii.area >= 0.85f * ia.area))
                continue;
            stampOutline_(ia);
            const ConcaveSide& sideA = ia.concaveSides.back();
            const ConcaveSide& sideB = ii.concaveSides.back();
            const int na = int(ia.hullPoints.size()), nb = int(ii.hullPoints.size());
            const QVector2D a0 = ia.hullPoints[size_t(sideA.edge)], a1 = ia.hullPoints[size_t((sideA.edge + 1) % na)];
            const QVector2D b0 = ii.hullPoints[size_t(sideB.edge)], b1 = ii.hullPoints[size_t((sideB.edge + 1) % nb)];
            // Turns the partner's mouth edge against the direction of this one. Its first end b0
            // goes to the middle of the mouth: for a0 = (0, 0), a1 = (10, 0) and a partner mouth
            // of 10, b0 lands on (5, 0) and b1 on (-5, 0).
            const float g = signedAngle(b1 - b0, a0 - a1);
            const QVector2D t = (a0 + a1) / 2 - rotate2f(b0, g);
            std::vector<QVector2D> points = moved(ii.outline, g, t);
            const QVector2D inward = unit(leftNormal(a1 - a0));
            const float q = fitDistance_(points, inward, sideA.depth);
            // Erased before the partner's points join the outline, while it still equals what was
            // stamped.
            eraseOutline_(ia);
            // A bay 20 deep asks for a slide of more than 9; otherwise nothing has been changed
            // and the next candidate is tried.
            if (q > 0.45f * sideA.depth) {
                ii.angle = g;
                ii.offset = t + inward * q;
                shiftAll(points, inward * q);
                ia.outline.insert(ia.outline.end(), points.begin(), points.end());
                rebuild_(ia);
                attach_(a, i);
                break;
            }
        }
    }
}

// Sets a partner E into the empty corner of C, then fills the gap left between them with the
// smallest free items. During the work the grid and C's outline grow together, so that one erase
// at the end removes everything stamped.
void NodeLayoutPacker::nestAtEmptyCorners_()
{
    const int n = int(items_.size());
    for (int ci = 0; ci < n; ++ci) {
        if (!isSingle_(ci) || items_[size_t(ci)].emptyCorner == LayoutItem::noCorner)
            continue;
        int ei = -1;
        // Takes the first later item that qualifies. If it turns out not to fit, C stays single in
        // this pass, as no second candidate is tried.
        for (int k = ci + 1; k < n; ++k) {
            const LayoutItem& e = items_[size_t(k)];
            if (isSingle_(k) && e.emptyCorner != LayoutItem::noCorner && e.area >= 0.8f * items_[size_t(ci)].area) {
                ei = k;
                break;
            }
        }
        if (ei < 0)
            continue;
        LayoutItem& c = items_[size_t(ci)];
        LayoutItem& e = items_[size_t(ei)];
        const int limit = probeLimitOf_(c);
        stampOutline_(c);
        const QVector2D midC = (c.emptyCornerBack + c.emptyCornerAhead) / 2;
        const QVector2D midE = (e.emptyCornerBack + e.emptyCornerAhead) / 2;
        // Lays E's corner diagonal against C's in the opposite direction, with the two midpoints
        // on each other.
        const float g = signedAngle(e.emptyCornerAhead - e.emptyCornerBack, c.emptyCornerBack - c.emptyCornerAhead);
        const QVector2D t0 = midC - rotate2f(midE, g);
        QVector2D cc[4];
        cornersOf(c, cc);
        // q runs along C's short axis towards the empty corner, so -q is the direction in which E
        // is pushed against C.
        QVector2D q = unit(c.rectShort);
        if (dot(q, cc[c.emptyCorner] - midC) < 0.0)
            q = -q;
        QVector2D dq = c.emptyCornerAhead - c.emptyCornerBack;
        if (dot(dq, q) < 0.0)
            dq = -dq;
        const bool sideAtC0 = dot(cc[0] - cc[1], dq) > 0.0;
        const QVector2D sidePoint = sideAtC0 ? cc[0] : cc[1];
        const QVector2D sideDir = unit(c.rectShort);
        QVector2D ec[4];
        cornersOf(e, ec);
        // Smallest distance of E's placed corners from the line through C's chosen short side. E
        // is then shifted by that much along C's long axis, in the sense of dq.
        float g2 = 1e30f;
        for (const QVector2D& corner : ec) {
            const QVector2D placed = rotate2f(corner, g) + t0;
            g2 = std::min(g2, float(std::fabs(cross(sideDir, placed - sidePoint))));
        }
        QVector2D ld = c.rectLong;
        if (dot(ld, dq) < 0.0)
            ld = -ld;
        // E starts this far out along q and is pushed back by at most the same distance. Spacing 2
        // and a short side of 40 give d = 26, and a push below 7.8 drops the pair before either
        // item has changed.
        const float d = 3.0f * settings_.spacing + c.rectShort.length() / 2;
        const QVector2D t1 = t0 + unit(ld) * g2 + q * d;
        std::vector<QVector2D> points = moved(e.outline, g, t1);
        const float p = fitDistance_(points, -q, d);
        if (p < 0.3f * d) {
            eraseOutline_(c);
            continue;
        }
        const QVector2D finalShift = t1 - q * p;
        shiftAll(points, -q * p);

        // The gap between C and E along one side of C's rectangle.
        const bool qAgainstShort = dot(q, c.rectShort) < 0.0;
        const int k = qAgainstShort ? (sideAtC0 ? 0 : 1) : (sideAtC0 ? 3 : 2);
        const QVector2D sideStart = cc[k], sd = unit(cc[(k + 1) % 4] - cc[k]);
        const QVector2D placedBack = rotate2f(e.emptyCornerBack, g) + finalShift;
        const QVector2D placedAhead = rotate2f(e.emptyCornerAhead, g) + finalShift;
        float tb = float(dot(placedBack - sideStart, sd)), ta = float(dot(placedAhead - sideStart, sd));
        if (ta < tb)
            std::swap(ta, tb);
        const std::vector<QVector2D> samples = sampled(sideStart + sd * tb, sideStart + sd * ta, probeStep_);
        std::vector<QVector2D> inner(samples.size()), outer(samples.size());
        std::vector<float> gap(samples.size());
        // Points on C's surface, found by marching from the side along -q. This has to happen
        // before E is stamped, or the march could stop at E instead. A negative step count is
        // taken as no step.
        for (size_t s = 0; s < samples.size(); ++s)
            inner[s] = samples[s] - q * (probeStep_ * float(std::max(0, marchFreeSteps_(samples[s], -q * probeStep_, outlineBit, limit))));
        e.angle = g;
        e.offset = finalShift;
        c.outline.insert(c.outline.end(), points.begin(), points.end());
        stampPoints_(points);
        attach_(ci, ei);
        // With E now in the grid, the march back along q stops at E, or at the probe limit, which
        // gives the width of the gap at each sample.
        for (size_t s = 0; s < samples.size(); ++s) {
            outer[s] = inner[s] + q * (probeStep_ * float(std::max(0, marchFreeSteps_(inner[s], q * probeStep_, outlineBit, limit))));
            gap[s] = (outer[s] - inner[s]).length();
        }
        // Goes from the smallest item upwards through the list. Only the root is checked, so a
        // filler may itself carry children.
        for (int fi = n - 1; fi > ei && !samples.empty(); --fi) {
            LayoutItem& f = items_[size_t(fi)];
            if (f.root != fi)
                continue;
            const float h = signedAngle(f.rectLong, sd);
            const QVector2D centre = f.rectOrigin + (f.rectLong + f.rectShort) / 2;
            // The filler starts with its centre on the far side of the gap and its long side along
            // sd. For later samples the points are moved by the difference alone, and shift keeps
            // the total.
            QVector2D shift = outer[0] - rotate2f(centre, h);
            std::vector<QVector2D> fp = moved(f.outline, h, shift);
            for (size_t s = 0; s < samples.size(); ++s) {
                if (s > 0) {
                    const QVector2D step = outer[s] - outer[s - 1];
                    shift += step;
                    shiftAll(fp, step);
                }
                // Pushes towards C by at most the gap's width at this sample. A push of next to
                // nothing is rejected, and the next sample is tried.
                const float push = fitDistance_(fp, -q, gap[s]);
                if (!(push > 0.001f))
                    continue;
                f.angle = h;
                f.offset = shift - q * push;
                shiftAll(fp, -q * push);
                c.outline.insert(c.outline.end(), fp.begin(), fp.end());
                // Stamped, so that the next filler keeps clear of it too.
                stampPoints_(fp);
                attach_(ci, fi);
                QVector2D fc[4];
                cornersOf(f, fc);
                const QVector2D placed0 = rotate2f(fc[0], h) + f.offset, placed1 = rotate2f(fc[1], h) + f.offset;
                float da = float(dot(placed0 - samples[0], sd)), db = float(dot(placed1 - samples[0], sd));
                if (db < da)
                    std::swap(da, db);
                const float cornerGap = float(std::fabs(cross(sd, placed0 - sideStart)));
                // Samples beside the placed filler get a new gap, which limits the push of the
                // fillers that follow. Positions 12 and 31 with a step of 5 cover the samples 2 to
                // 6; the range is cut to the list.
                const int from = std::max(0, int(da / probeStep_));
                const int to = std::min(int(samples.size()) - 1, int(db / probeStep_));
                for (int j = from; j <= to; ++j)
                    gap[size_t(j)] = cornerGap;
                break;
            }
        }
        // The outline holds C, E and all the fillers, matching what was stamped, so the grid is
        // cleared before the hull and rectangle are rebuilt.
        eraseOutline_(c);
        rebuild_(c);
    }
}

// Walks the list in order and tries each single item with the next single one, corner against
// corner. A pair whose joint rectangle would exceed the plate is undone.
void NodeLayoutPacker::pairByEmptyCorners_()
{
    const int n = int(items_.size());
    std::vector<Corner> corners(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) {
        if (!isSingle_(j))
            continue;
        stampOutline_(items_[size_t(j)]);
        // Searched afresh, with lower thresholds than the 0.7 and 0.4 used for the footprint. The
        // results stay valid because just items that are still single are looked up.
        corners[size_t(j)] = findEmptyCorner_(items_[size_t(j)], 0.5f, 0.3f);
        eraseOutline_(items_[size_t(j)]);
    }
    const float big = std::max(plateWidth_, plateDepth_), small = std::min(plateWidth_, plateDepth_);
    int j = 0;
    while (j < n) {
        if (!isSingle_(j)) {
            ++j;
            continue;
        }
        int k = j + 1;
        while (k < n && !isSingle_(k))
            ++k;
        if (k >= n)
            break;
        LayoutItem& a = items_[size_t(j)];
        LayoutItem& b = items_[size_t(k)];
        if (!(b.area > 0.8f * a.area)) {
            ++j;
            continue;
        }
        stampOutline_(a);
        const Corner& ca = corners[size_t(j)];
        const Corner& cb = corners[size_t(k)];
        int next = j + 1;
        if (ca.found && cb.found) {
            const float g = signedAngle(cb.ahead - cb.back, ca.back - ca.ahead);
            const QVector2D nrm = leftNormal(unit(ca.back - ca.ahead));
            const QVector2D midK = (cb.back + cb.ahead) / 2;
            // Puts the middle of B's diagonal above the back end of A's, lifted by half of A's
            // short side, so that the slide starts clear of the corner.
            const QVector2D base = ca.back - rotate2f(midK, g) + nrm * (a.rectShort.length() / 2);
            std::vector<QVector2D> points = moved(b.outline, g, base);
            // Mostly straight back against nrm, with a fifth of sideways motion from A's back end
            // towards its ahead end, about 11 degrees off the normal.
            const QVector2D r = unit(unit(rotate2f(cb.back, g) - rotate2f(cb.ahead, g)) * 0.2f - nrm);
            const float s = fitDistance_(points, r, (ca.diagonalRun + a.rectShort.length()) / 2);
            bool offGrid = false;
            // A slide of 0 can also mean there was no contact at the start; just a real overlap
            // rejects the pair.
            if (s == 0.0f && inContact_(points, QVector2D(), offGrid)) {
                // Set where the corners meet, the partner would lie on the
                // item: no pair.
                eraseOutline_(a);
                ++j;
                continue;
            }
            // Copied before the merge, because rebuild_ overwrites the outline's hull, area and
            // rectangle.
            const LayoutItem saved = a;
            b.angle = g;
            b.offset = base + r * s;
            shiftAll(points, r * s);
            a.outline.insert(a.outline.end(), points.begin(), points.end());
            attach_(j, k);
            rebuild_(a);
            const float l = a.rectLong.length(), w = a.rectShort.length();
            // The joint rectangle may lie either way round on the plate, so longer is compared
            // with longer and shorter with shorter.
            if (big >= std::max(l, w) && small >= std::min(l, w)) {
                next = k + 1;
            } else {
                // Undoes the merge on both sides: A gets its former shape and loses the child just
                // added, and B is its own root again without a placement. B then takes its turn as
                // the first partner.
                a.outline = saved.outline;
                a.hullPoints = saved.hullPoints;
                a.area = saved.area;
                a.rectOrigin = saved.rectOrigin;
                a.rectLong = saved.rectLong;
                a.rectShort = saved.rectShort;
                a.children.pop_back();
                b.offset = QVector2D();
                b.angle = 0.0f;
                b.root = k;
                next = k;
            }
        }
        // Comes after a possible rollback, and in both cases the outline still contains the points
        // stamped for A.
        eraseOutline_(a);
        j = next;
    }
}
