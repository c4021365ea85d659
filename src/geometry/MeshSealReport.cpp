#include "geometry/MeshSealReport.h"

#include <QHash>
#include <QVector3D>

#include <unordered_map>

#include "core/ElementMesh.h"
#include "core/MeshIterator.h"
#include "core/VertexKey.h"

namespace {

struct EdgeUse
{
    int forward = 0; // run from the smaller vertex index to the larger
    int backward = 0;
};

uint64_t undirectedKey(int a, int b)
{
    return a < b ? (uint64_t(uint32_t(a)) << 32) | uint32_t(b) : (uint64_t(uint32_t(b)) << 32) | uint32_t(a);
}

// Counts each undirected side once by how many triangles run it which way.
class SideTally
{
public:
    void add(int a, int b)
    {
        if (a == b)
            return;
        EdgeUse& use = edges_[undirectedKey(a, b)];
        ++(a < b ? use.forward : use.backward);
    }
    void tellInto(MeshSealReport& report) const
    {
        for (const auto& entry : edges_) {
            const EdgeUse& use = entry.second;
            const int total = use.forward + use.backward;
            if (total == 1)
                ++report.open;
            else if (total > 2)
                ++report.nonManifold;
            else if (use.forward != 1)
                ++report.misoriented;
        }
    }

private:
    std::unordered_map<uint64_t, EdgeUse> edges_;
};

} // namespace

MeshSealReport MeshSealReport::of(ElementMesh* mesh)
{
    MeshSealReport report;
    QHash<VertexKey, int> vertexIndex;
    auto indexOf = [&vertexIndex](const QVector3D& p) {
        // Adding zero makes -0 and 0 one coordinate, as they are one point.
        const VertexKey key = VertexKey::ofPosition(p + QVector3D(0.0f, 0.0f, 0.0f));
        auto it = vertexIndex.find(key);
        if (it == vertexIndex.end())
            it = vertexIndex.insert(key, vertexIndex.size());
        return it.value();
    };
    SideTally sides;
    MeshIterator walk(mesh);
    QVector3D corners[3];
    while (walk.nextLiveTriangle(corners)) {
        ++report.triangles;
        report.volume +=
            double(QVector3D::dotProduct(corners[0], QVector3D::crossProduct(corners[1], corners[2]))) / 6.0;
        const int v[3] = {indexOf(corners[0]), indexOf(corners[1]), indexOf(corners[2])};
        for (int k = 0; k < 3; ++k)
            sides.add(v[k], v[(k + 1) % 3]);
    }
    sides.tellInto(report);
    return report;
}

MeshSealReport MeshSealReport::ofIndexed(const std::vector<std::array<int, 3>>& triangles)
{
    MeshSealReport report;
    SideTally sides;
    for (const std::array<int, 3>& t : triangles) {
        ++report.triangles;
        for (size_t k = 0; k < 3; ++k)
            sides.add(t[k], t[(k + 1) % 3]);
    }
    sides.tellInto(report);
    return report;
}
