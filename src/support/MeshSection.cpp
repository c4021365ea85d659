/*
 * Collects the segments in which the mesh's triangles meet a horizontal plane and joins them into
 * outlines. If asked, it then unites the outlines on an integer grid and turns the result back
 * into floats through a table of the original points. Both steps work on the public outlines,
 * which the next cut replaces.
 */
#include "support/MeshSection.h"

#include <QHash>
#include <QVector>

#include "core/ElementMesh.h"
#include "core/MeshIterator.h"
#include "geometry/PlaneSection.h"
#include "geometry/PolygonOffsetter.h"
#include "geometry/SectionSeg.h"

MeshSection::MeshSection() : offsetter(new PolygonOffsetter(500.0, false)) {}

MeshSection::~MeshSection() = default;

void MeshSection::section(ElementMesh& mesh, float z, bool merge)
{
    // Cleared before anything is cut, so a plane that misses the mesh leaves no outlines of the
    // previous height.
    outlines.clear();
    QVector<SectionSeg> segs;
    {
        MeshIterator it(&mesh);
        QVector3D tri[3];
        while (it.nextTriangleOnPlane(double(z), tri))
            PlaneSection::sliceTriangle(tri, z, segs);
    }
    if (!segs.isEmpty())
        PlaneSection::segsToStdPaths(segs, outlines, QVector2D(), true);
    if (merge && !outlines.empty())
        merge_();
}

void MeshSection::merge_()
{
    using Key = quint64;
    // Going through quint32 keeps a negative y from spreading its sign bits over the x half of the
    // key.
    auto keyOf = [](const Vec2i& p) { return (Key(quint32(p.x)) << 32) | quint32(p.y); };
    std::vector<PolygonOffsetter::IntPath> paths;
    // Every integer point remembers the float point it came from; a later
    // occurrence of the same point wins.
    QHash<Key, QVector2D> original;
    for (const std::vector<QVector2D>& outline : outlines) {
        PolygonOffsetter::IntPath path;
        path.reserve(outline.size());
        for (const QVector2D& p : outline) {
            const Vec2i q{int(double(p.x()) * scale), int(double(p.y()) * scale)};
            path.push_back(q);
            original.insert(keyOf(q), p);
        }
        paths.push_back(std::move(path));
    }
    offsetter->combineIntPaths(paths, 3, false, 0.05);
    std::vector<PolygonOffsetter::IntPath> merged;
    offsetter->getIntResult(merged);
    outlines.clear();
    for (const PolygonOffsetter::IntPath& path : merged) {
        std::vector<QVector2D> outline;
        outline.reserve(path.size());
        for (const Vec2i& q : path) {
            const auto found = original.constFind(keyOf(q));
            // A coordinate of 1.2345 becomes 617 and would come back as 1.234; the table restores
            // 1.2345. Only points without an entry are divided back.
            outline.push_back(found != original.constEnd()
                                  ? found.value()
                                  : QVector2D(float(double(q.x) / scale), float(double(q.y) / scale)));
        }
        outlines.push_back(std::move(outline));
    }
}
