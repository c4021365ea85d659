#pragma once

#include <QVector3D>

#include <array>
#include <utility>
#include <vector>

// Indexed faces with the faces round each vertex, for merging one vertex
// into another without tearing the surface: a merge is taken only when the
// kept vertex's faces still make one fan (a closed ring inside the surface,
// one open chain at its border), which keeps every edge between two faces
// that run it opposite ways, and when no moved face turns over.
class CollapseSurface
{
public:
    using Face = std::array<int, 3>;

    CollapseSurface(std::vector<Face> faces, const std::vector<QVector3D>& positions);

    // Whether `gone` may be merged into `keep`, which keeps its position.
    bool canMerge(int keep, int gone) const;
    // Faces of `gone` read `keep`; those holding both are dropped.
    void merge(int keep, int gone);
    // The faces left, in their first order.
    std::vector<Face> faces() const;

private:
    // The far edge (a, b) of face f seen from its corner v, in the face's
    // turning order.
    std::pair<int, int> linkOf_(const Face& f, int v) const;
    bool turnsOver_(const Face& f, int gone, int keep) const;
    static bool oneFan_(std::vector<std::pair<int, int>>& links);

    std::vector<Face> faces_;
    std::vector<char> dropped_;
    std::vector<std::vector<int>> facesAt_;
    const std::vector<QVector3D>& positions_;
};
