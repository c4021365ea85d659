#pragma once

#include <QVector2D>

#include <polyclipping/clipper.hpp>

#include <vector>

// One section level held in a hollowing sweep's window: its contours, how
// they nest and link to the neighbouring levels, and the inner contours made
// while the level was the window's middle.
struct HollowLayer
{
    using Path = std::vector<QVector2D>;

    float z = 0.0f;
    std::vector<Path> contours;
    std::vector<bool> outer;
    std::vector<std::vector<int>> children;
    std::vector<std::vector<int>> downLinks;
    std::vector<std::vector<int>> upLinks;
    // Set once the following level has been linked (its up links are known).
    bool linkedUp = false;
    std::vector<int> age;
    std::vector<int> groupParent;
    std::vector<std::vector<int>> groupMembers;
    std::vector<bool> done;
    std::vector<Path> innerContours;
    std::vector<std::vector<int>> innerIndex;

    // A group of this level's contours eroded by a width, kept because the
    // level is eroded by the same widths again as it passes through the
    // window: once below the middle and once above it.
    struct Erosion
    {
        float width;
        std::vector<int> contours;
        ClipperLib::Paths paths;
    };
    std::vector<Erosion> erosions;

    // The erosion made before of these contours by this width; null when
    // there is none.
    const ClipperLib::Paths* erosionOf(const std::vector<int>& group, float width) const
    {
        for (const Erosion& e : erosions)
            if (e.width == width && e.contours == group)
                return &e.paths;
        return nullptr;
    }

    // Root of a contour's group, compressing the path on the way.
    int findGroup(int i)
    {
        int root = i;
        while (groupParent[size_t(root)] != root)
            root = groupParent[size_t(root)];
        while (groupParent[size_t(i)] != root) {
            const int next = groupParent[size_t(i)];
            groupParent[size_t(i)] = root;
            i = next;
        }
        return root;
    }
    void joinGroups(int a, int b)
    {
        const int ra = findGroup(a), rb = findGroup(b);
        if (ra != rb)
            groupParent[size_t(rb)] = ra;
    }
};
