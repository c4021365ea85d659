#pragma once

#include <QVector3D>

#include <array>
#include <vector>

// Cuts edge-connected patches of selected triangles out of a triangle soup.
// Each patch becomes a closed piece: the patch, a wall from its border down
// along the patch's mean normal, and a flat cap a depth below the border's
// lowest point. The soup keeps a pocket of the same wall and cap facing the
// other way.
class PatchCutter
{
public:
    using Triangle = std::array<QVector3D, 3>;

    // The depth must be above 0.
    static bool validDepth(float depth) { return depth > 0.0f; }

    // pieces gets one triangle list per patch; rest is the soup with its pockets.
    static void cut(const std::vector<Triangle>& triangles, const std::vector<bool>& selected, float depth,
                    std::vector<std::vector<Triangle>>& pieces, std::vector<Triangle>& rest);
};
