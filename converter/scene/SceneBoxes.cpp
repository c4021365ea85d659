#include "scene/SceneBoxes.h"

#include <algorithm>

namespace SceneBoxes {

bool overlaps(const trimesh::Box<3, float>& a, const trimesh::Box<3, float>& b)
{
    if (!a.valid || !b.valid) return false;
    for (int i = 0; i < 3; ++i)
        if (a.min[i] > b.max[i] || b.min[i] > a.max[i]) return false;
    return true;
}

trimesh::Box<3, float> translated(const trimesh::Box<3, float>& box, const trimesh::Vec<3, float>& d)
{
    const trimesh::Vec<3, float> a = box.min + d;
    const trimesh::Vec<3, float> b = box.max + d;
    trimesh::Box<3, float> out;
    for (int i = 0; i < 3; ++i) {
        out.min[i] = std::min(a[i], b[i]);
        out.max[i] = std::max(a[i], b[i]);
    }
    out.valid = true;
    return out;
}

} // namespace SceneBoxes
