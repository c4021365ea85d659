// Group packing of the side and centre layout: tucking the smallest group
// into a bay of another, joining the first two, and the anchor of Default.
#include "layout/SideLayoutPacker.h"

#include <algorithm>
#include <cmath>

#include "layout/LayoutGrid.h"

void SideLayoutPacker::sortGroups_()
{
    std::stable_sort(groups_.begin(), groups_.end(), [](const auto& a, const auto& b) {
        return (a->maxX - a->minX) + (a->maxY - a->minY) > (b->maxX - b->minX) + (b->maxY - b->minY);
    });
}

void SideLayoutPacker::packingPass_()
{
    const PackGroup& p = *groups_[0];
    const PackGroup& q = *groups_[1];
    bool joinAtOnce = false;
    if (settings_.method == xSide)
        joinAtOnce = float(p.maxX + q.maxX + 2) * cellSize_ < settings_.plateWidth - 2.0f * spacing_;
    else if (settings_.method == ySide)
        joinAtOnce = float(p.maxY + q.maxY + 2) * cellSize_ < settings_.plateDepth - 2.0f * spacing_;
    if (!joinAtOnce) {
        bestScore_ = 0.0f;
        const int last = int(groups_.size()) - 1;
        // Single parts are tried before groups of several; a full fit ends
        // the pass at once.
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = last - 1; i >= 0; --i) {
                const bool single = groups_[size_t(i)]->parts.size() == 1;
                if (single == (pass == 0) && tuckIntoGroup_(i))
                    return;
            }
        }
        if (applyBestTuck_()) {
            sortGroups_();
            return;
        }
    }
    if (joinFirstTwo_())
        return;
    // Too large for the grid: this group is finished as it stands.
    finishGroup_(0);
}

void SideLayoutPacker::mergeGroups_(int target, int source, QPoint place)
{
    PackGroup& t = *groups_[size_t(target)];
    PackGroup& s = *groups_[size_t(source)];
    const int nx0 = std::min(t.minX, s.minX + place.x());
    const int ny0 = std::min(t.minY, s.minY + place.y());
    t.maxX = std::max(t.maxX, s.maxX + place.x()) - nx0;
    t.maxY = std::max(t.maxY, s.maxY + place.y()) - ny0;
    t.minX = t.minY = 0;
    const QPoint shiftT(nx0, ny0), shiftS(place.x() - nx0, place.y() - ny0);
    for (QPoint& o : t.offsets)
        o -= shiftT;
    for (size_t k = 0; k < s.parts.size(); ++k) {
        t.parts.push_back(s.parts[k]);
        t.offsets.push_back(s.offsets[k] + shiftS);
        t.rings.push_back(std::move(s.rings[k]));
        t.shapes.push_back(s.shapes[k]);
        t.turned.push_back(s.turned[k]);
        t.turnCentres.push_back(s.turnCentres[k]);
    }
    if (t.anchored) {
        anchorOffset_ -= shiftT;
    } else if (s.anchored) {
        anchorOffset_ += shiftS;
        t.anchored = true;
    }
    groups_.erase(groups_.begin() + source);
}

bool SideLayoutPacker::anchorPlacedModels_()
{
    std::vector<int> listed;
    for (int i = 0; i < int(groups_.size()); ++i)
        if (wasPlacedBefore_(groups_[size_t(i)]->parts[0]))
            listed.push_back(i);
    if (listed.empty()) {
        if (groups_.empty())
            return false;
        listed.push_back(0);
    }
    PackGroup& a = *groups_[size_t(listed[0])];
    a.anchored = true;
    int oxMax = -1000000000, oyMax = -1000000000;
    int gx0 = 1000000000, gx1 = -1000000000, gy0 = 1000000000, gy1 = -1000000000;
    for (int i : listed) {
        const PackGroup& g = *groups_[size_t(i)];
        const QPoint o = g.offsets[0];
        oxMax = std::max(oxMax, o.x());
        oyMax = std::max(oyMax, o.y());
        gx0 = std::min(gx0, g.minX - o.x());
        gx1 = std::max(gx1, g.maxX - o.x());
        gy0 = std::min(gy0, g.minY - o.y());
        gy1 = std::max(gy1, g.maxY - o.y());
    }
    a.minX = 0;
    a.maxX = gx1 - gx0;
    a.minY = 0;
    a.maxY = gy1 - gy0;
    anchorOffset_ = QPoint(oxMax, oyMax);
    a.offsets[0] = anchorOffset_;
    for (size_t n = 1; n < listed.size(); ++n) {
        PackGroup& g = *groups_[size_t(listed[n])];
        a.parts.push_back(g.parts[0]);
        a.offsets.push_back(anchorOffset_);
        a.rings.push_back(std::move(g.rings[0]));
        a.shapes.push_back(g.shapes[0]);
        a.turned.push_back(false);
        a.turnCentres.push_back(QPoint());
    }
    for (size_t n = listed.size(); n-- > 1;)
        groups_.erase(groups_.begin() + listed[n]);
    return true;
}

void SideLayoutPacker::markRings_(const PackGroup& group, uint8_t value)
{
    for (size_t k = 0; k < group.rings.size(); ++k)
        for (const QPoint& c : *group.rings[k])
            grid_->setIfInside(c.x() + group.offsets[k].x(), c.y() + group.offsets[k].y(), value);
}

bool SideLayoutPacker::tuckIntoGroup_(int index)
{
    const PackGroup& a = *groups_[size_t(index)];
    const PackGroup& l = *groups_.back();
    const LayoutGrid& grid = *grid_;
    markRings_(a, ringCell);
    const int lw = l.width(), lh = l.height(), aw = a.width(), ah = a.height();
    auto isRing = [&grid](int x, int y) { return grid.valueAt(x, y) == ringCell; };
    auto clearMarks = [&]() { markRings_(a, empty); };
    auto full = [&](QPoint place) {
        clearMarks();
        mergeGroups_(index, int(groups_.size()) - 1, place);
        return true;
    };
    auto remember = [&](float score, QPoint place, Side side) {
        if (score > bestScore_) {
            bestScore_ = score;
            bestIndex_ = index;
            bestOffset_ = place;
            bestSide_ = side;
        }
    };
    int m = 0;
    if (lh < ah) {
        // Right: free cells of each row from the right edge inwards.
        profile_.assign(size_t(ah), 0);
        for (int y = 0; y < ah; ++y) {
            int n = 0;
            while (n < aw && !isRing(a.maxX - n, y))
                ++n;
            profile_[size_t(y)] = n;
        }
        int t = profileMaxIndex_();
        if (!(float(lw) * 0.2f > float(profile_[size_t(t)]))) {
            const int w = findWindow_(t, lw, lh, m);
            if (w != -1) {
                if (m >= lw)
                    return full(QPoint(aw - m, w));
                remember(float(m) / float(lw), QPoint(aw - m, w), right);
            }
        }
        // Left: from the left edge inwards. L's last column stops one short
        // of A's first ring cell, as on the other sides.
        for (int y = 0; y < ah; ++y) {
            int n = 0;
            while (n < aw && !isRing(n, y))
                ++n;
            profile_[size_t(y)] = n;
        }
        t = profileMaxIndex_();
        if (!(float(lw) * 0.2f > float(profile_[size_t(t)]))) {
            const int w = findWindow_(t, lw, lh, m);
            if (w != -1) {
                if (m >= lw)
                    return full(QPoint(m - lw, w));
                remember(float(m) / float(lw), QPoint(m - lw, w), left);
                if (lw >= aw) {
                    clearMarks();
                    return false;
                }
            }
        }
    }
    // Bottom: free cells of each column from the bottom edge upwards.
    profile_.assign(size_t(aw), 0);
    for (int x = 0; x < aw; ++x) {
        int n = 0;
        while (n < ah && !isRing(x, n))
            ++n;
        profile_[size_t(x)] = n;
    }
    int t = profileMaxIndex_();
    if (!(float(lh) * 0.2f > float(profile_[size_t(t)]))) {
        const int w = findWindow_(t, lh, lw, m);
        if (w != -1) {
            if (m >= lh)
                return full(QPoint(w, m - lh));
            remember(float(m) / float(lh), QPoint(w, m - lh), bottom);
        }
    }
    // Top: from the top edge downwards.
    for (int x = 0; x < aw; ++x) {
        int n = 0;
        while (n < ah && !isRing(x, a.maxY - n))
            ++n;
        profile_[size_t(x)] = n;
    }
    t = profileMaxIndex_();
    if (!(float(lh) * 0.2f > float(profile_[size_t(t)]))) {
        const int w = findWindow_(t, lh, lw, m);
        if (w != -1) {
            if (m >= lh)
                return full(QPoint(w, ah - m));
            remember(float(m) / float(lh), QPoint(w, ah - m), top);
        }
    }
    clearMarks();
    return false;
}

int SideLayoutPacker::profileMaxIndex_() const
{
    int best = 0;
    for (int i = 1; i < int(profile_.size()); ++i)
        if (profile_[size_t(i)] > profile_[size_t(best)])
            best = i;
    return best;
}

int SideLayoutPacker::findWindow_(int start, int length, int count, int& minimum) const
{
    const int size = int(profile_.size());
    const int threshold = int(float(length) * minFillRatio_);
    minimum = profile_[size_t(start)];
    int lo = start, hi = start;
    if (count <= 1)
        return minimum < threshold ? -1 : lo;
    while (lo > 0 || hi < size - 1) {
        const bool canDown = lo > 0, canUp = hi < size - 1;
        bool down;
        if (canDown && canUp)
            down = profile_[size_t(hi + 1)] < profile_[size_t(lo - 1)];
        else
            down = canDown;
        const int added = down ? --lo : ++hi;
        minimum = std::min(minimum, profile_[size_t(added)]);
        if (minimum < threshold)
            return -1;
        if (hi - lo + 1 == count)
            return lo;
    }
    return -1;
}

SideLayoutPacker::Margins SideLayoutPacker::anchorMargins_(const PackGroup& g) const
{
    return {(g.minX - anchorOffset_.x()) - plateMinCellX_, plateMaxCellX_ - (g.maxX - anchorOffset_.x()),
            (g.minY - anchorOffset_.y()) - plateMinCellY_, plateMaxCellY_ - (g.maxY - anchorOffset_.y())};
}

SideLayoutPacker::Side SideLayoutPacker::roomiestSide_(const PackGroup& group) const
{
    const Margins m = anchorMargins_(group);
    Side side = left;
    int best = m.left;
    if (m.right >= best) {
        side = right;
        best = m.right;
    }
    if (m.bottom >= best) {
        side = bottom;
        best = m.bottom;
    }
    if (m.top > best)
        side = top;
    return side;
}

bool SideLayoutPacker::applyBestTuck_()
{
    if (bestScore_ < 0.2f || bestIndex_ < 0 || bestIndex_ >= int(groups_.size()) - 1)
        return false;
    const PackGroup& a = *groups_[size_t(bestIndex_)];
    const PackGroup& l = *groups_.back();
    const int ox = bestOffset_.x(), oy = bestOffset_.y();
    const int newW = std::max(a.maxX, ox + l.maxX) - std::min(a.minX, ox + l.minX) + 1;
    const int newH = std::max(a.maxY, oy + l.maxY) - std::min(a.minY, oy + l.minY) + 1;
    if (newW > grid_->nx || newH > grid_->ny)
        return false;
    const float w = settings_.plateWidth, d = settings_.plateDepth;
    switch (settings_.method) {
    case xSide:
        if (float(newW) * cellSize_ > w - 2.0f * spacing_)
            return false;
        break;
    case ySide:
        if (float(newH) * cellSize_ > d - 2.0f * spacing_)
            return false;
        break;
    case centered: {
        const float r = w / d;
        const float ratioL = float(l.maxX - l.minX + 1) / float(l.maxY - l.minY);
        const float ratioA = float(a.maxX - a.minX + 1) / float(a.maxY - a.minY);
        if (!(std::fabs(ratioL - r) <= std::fabs(ratioA - r)))
            return false;
        break;
    }
    case byDefault:
        if (a.anchored) {
            if (bestSide_ != roomiestSide_(a))
                return false;
        } else if (l.anchored) {
            static const Side opposite[4] = {right, left, top, bottom};
            if (bestSide_ != opposite[roomiestSide_(l)])
                return false;
        }
        break;
    }
    mergeGroups_(bestIndex_, int(groups_.size()) - 1, bestOffset_);
    return true;
}

bool SideLayoutPacker::joinFirstTwo_()
{
    const PackGroup& p = *groups_[0];
    const PackGroup& q = *groups_[1];
    const int pw = p.width(), ph = p.height(), qw = q.width(), qh = q.height();
    const float w = settings_.plateWidth, d = settings_.plateDepth;
    const QPoint beside(pw, ph - qh), below(0, -qh);
    QPoint place;
    auto byProportion = [&]() {
        const float r = w / d;
        const float a1 = std::fabs(float(pw + qw) / float(std::max(ph, qh)) - r);
        const float a2 = std::fabs(float(std::max(pw, qw)) / float(ph + qh) - r);
        return a2 > a1;
    };
    switch (settings_.method) {
    case xSide:
        place = float(pw + qw) * cellSize_ > w - 2.0f * spacing_ ? below : beside;
        break;
    case ySide:
        place = float(ph + qh) * cellSize_ > d - 2.0f * spacing_ ? QPoint(pw, 0) : below;
        break;
    case centered:
        place = byProportion() ? beside : below;
        break;
    case byDefault:
        if (!p.anchored && !q.anchored) {
            place = byProportion() ? beside : below;
        } else {
            place = besideAnchor_(p, q, byProportion());
        }
        break;
    }
    mergeGroups_(0, 1, place);
    const PackGroup& merged = *groups_[0];
    return merged.width() <= grid_->nx && merged.height() <= grid_->ny;
}

QPoint SideLayoutPacker::besideAnchor_(const PackGroup& p, const PackGroup& q, bool sideways) const
{
    const PackGroup& anchor = p.anchored ? p : q;
    const PackGroup& free = p.anchored ? q : p;
    const Margins m = anchorMargins_(anchor);
    // The side of the anchor the free group goes to: towards the wider
    // margin, along the axis the proportions chose.
    const Side across = m.left > m.right ? left : right;
    const bool downwards = p.anchored ? m.bottom >= m.top : m.bottom > m.top;
    const Side along = downwards ? bottom : top;
    static const Side opposite[4] = {right, left, top, bottom};
    const Side first = sideways ? across : along;
    const Side second = sideways ? along : across;
    Side side = first;
    for (Side tried : {first, opposite[first], second, opposite[second]}) {
        if (fitsBeside_(tried, m, anchor, free)) {
            side = tried;
            break;
        }
    }
    // The place is the second group's, measured from the first.
    const int pw = p.width(), ph = p.height(), qw = q.width(), qh = q.height();
    if (!p.anchored)
        side = opposite[side];
    switch (side) {
    case left:
        return QPoint(-qw, 0);
    case right:
        return QPoint(pw, 0);
    case bottom:
        return QPoint(0, -qh);
    case top:
        break;
    }
    return QPoint(0, ph);
}

// Set beside the anchor, the free group starts at its bottom or left edge.
bool SideLayoutPacker::fitsBeside_(Side side, const Margins& m, const PackGroup& anchor, const PackGroup& free)
{
    switch (side) {
    case left:
        return m.left >= free.width() && free.height() <= anchor.height() + m.top;
    case right:
        return m.right >= free.width() && free.height() <= anchor.height() + m.top;
    case bottom:
        return m.bottom >= free.height() && free.width() <= anchor.width() + m.right;
    case top:
        break;
    }
    return m.top >= free.height() && free.width() <= anchor.width() + m.right;
}
