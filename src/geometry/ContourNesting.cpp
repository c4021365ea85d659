/*
 * Works out which closed contours lie inside which, and which way each one runs. Build settles the
 * directions, sorts the contours' boxes from large to small and hands the base class a test for
 * whether one contour contains another. Contours that came without orientation then get it from
 * their depth, while oriented ones are left unchanged. A later collectKept walks the resulting
 * children lists, passing over removed ones.
 */
#include "geometry/ContourNesting.h"

#include <algorithm>

#include "core/PathContainment.h"
#include "core/PathUtils.h"
#include "core/printerHelper.h"

using printerHelper::pathContainPath;
using printerHelper::polygonArea;

// Width plus height, 14 for a box of 10 by 4. A box is never smaller by this measure than one it
// contains, so sorting downwards puts containers ahead of their contents.
static double sizeKey(const Box2f& b)
{
    return double(b.maxX - b.minX) + double(b.maxY - b.minY);
}

void ContourNesting::build(std::vector<std::vector<QVector2D>>& contours, bool isOriented,
                           bool orientationGiven, const std::vector<bool>& givenFlags)
{
    boxRecords.clear();
    positive.clear();
    children.clear();
    parent.clear();
    depth.clear();
    if (contours.empty())
        return;
    oriented = isOriented;
    const size_t n = contours.size();
    if (!oriented) {
        // With all contours counter-clockwise and flagged positive, the containment test sees one
        // direction throughout, and the reversal by depth at the end starts from a known state.
        for (std::vector<QVector2D>& c : contours)
            if (polygonArea(c, -1) < 0)
                printerHelper::reversePath(c);
        positive.assign(n, true);
    } else if (orientationGiven) {
        // A flag list that is too short is filled up with true.
        positive = givenFlags;
        if (positive.size() < n)
            positive.resize(n, true);
    } else {
        positive.resize(n);
        for (size_t i = 0; i < n; ++i)
            positive[i] = polygonArea(contours[i], -1) >= 0;
    }
    for (size_t i = 0; i < n; ++i) {
        Box2f box;
        for (const QVector2D& p : contours[i])
            box.extend(p);
        boxRecords.push_back({int(i), box});
    }
    std::sort(boxRecords.begin(), boxRecords.end(),
              [](const BoxRecord& a, const BoxRecord& b) { return sizeKey(a.box) > sizeKey(b.box); });
    resetForest_(n);
    discover_(contours);
    if (oriented)
        return;
    // Even depth is material, odd depth a hole.
    for (size_t i = 0; i < n; ++i) {
        positive[i] = depth[i] % 2 == 0;
        if (!positive[i])
            printerHelper::reversePath(contours[i]);
    }
}

void ContourNesting::discover_(const std::vector<std::vector<QVector2D>>& contours)
{
    auto flag = [this](int contour) { return size_t(contour) < positive.size() && positive[size_t(contour)]; };
    // Two numberings meet here: t, j and p are places in the sorted boxRecords, while index is the
    // contour's place in the caller's list. The box test runs first and spares most distant pairs
    // the costlier path test.
    discoverForest_(
        int(boxRecords.size()), [this](int p) { return boxRecords[size_t(p)].index; },
        [&](int t, int j) {
            const BoxRecord& outer = boxRecords[size_t(t)];
            const BoxRecord& inner = boxRecords[size_t(j)];
            return outer.box.contains(inner.box)
                && pathContainPath(contours[size_t(outer.index)], contours[size_t(inner.index)],
                                   flag(inner.index));
        });
}

// A removed child takes its whole subtree with it. The starting index is added without a check,
// and a child beyond the end of removed counts as kept.
void ContourNesting::collectKept(int index, std::vector<int>& out) const
{
    out.push_back(index);
    for (int c : children[size_t(index)])
        if (size_t(c) >= removed.size() || !removed[size_t(c)])
            collectKept(c, out);
}
