#pragma once

#include "core/ElementMesh.h"
#include "core/GridMath.h"
#include "core/MeshElement.h"

#include <QVector3D>

#include <algorithm>
#include <vector>

// The triangles of a mesh that meet one height, read from the elements'
// plane bins: the same triangles in the same order as the mesh iterator's
// plane query, but with the cursor held here. The iterator keeps its cursor
// in the elements and so holds the mesh's lock through the whole query, one
// worker at a time; the bins themselves stay unchanged while a run slices,
// so workers cutting one mesh at different heights read them side by side.
class PlaneTriangleQuery
{
public:
    // visit(corners, normal) for every triangle whose first and third corner
    // (the extremes along the bins' axis) span height.
    template <typename Visit>
    void forEachTriangle(const ElementMesh& mesh, double height, Visit visit)
    {
        // A copy of the list, as the iterator takes one.
        elements_.assign(mesh.elements.constBegin(), mesh.elements.constEnd());
        const float z = float(height);
        for (const MeshElement* element : elements_)
            if (element->indexCount() > 0 && !element->_m_axisBins.empty())
                elementTriangles_(*element, z, visit);
    }

private:
    template <typename Visit>
    static void elementTriangles_(const MeshElement& e, float z, Visit& visit)
    {
        const QVector<uint32_t>& words = e._m_indexDat;
        const QVector<QVector3D>& vertices = e._m_vertexDat;
        const QVector<int>& next = e._m_axisNext;
        const int axis = e._m_planeAxis;
        const auto vertexOf = [&vertices](uint32_t word) {
            const uint32_t v = word & MeshElement::vertexMask;
            return v < uint32_t(vertices.size()) ? vertices[int(v)] : QVector3D();
        };
        QVector3D corners[3], normal;
        for (int level = e._m_planeMinLevel; level <= e._m_planeMaxLevel; ++level) {
            const MeshElement::WordHash& table = e._m_axisBins[size_t(level)];
            if (!table.hasStorage() || table.count() == 0)
                continue;
            const int32_t bin = GridMath::truncToInt32(z / GridMath::levelSize(level, e._m_axisStep));
            // The bin and its two neighbours, wrapping at the ends of the range.
            for (uint32_t neighbour = 0; neighbour < 3; ++neighbour) {
                const uint32_t key = uint32_t(bin) + neighbour - 1u;
                int slot = 0;
                if (!table.find(key, slot))
                    continue;
                for (int t = table.valueAt<MeshElement::BinChain>(slot).first; t != -1; t = next[t]) {
                    const float a = vertexOf(words[3 * t])[axis], c = vertexOf(words[3 * t + 2])[axis];
                    if (!(std::min(a, c) <= z && z <= std::max(a, c)))
                        continue;
                    e.triangle(t, corners, &normal, nullptr);
                    visit(corners, normal);
                }
            }
        }
    }

    std::vector<const MeshElement*> elements_;
};
