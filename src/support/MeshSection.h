#pragma once

#include <QVector2D>

#include <memory>
#include <vector>

class ElementMesh;
class PolygonOffsetter;

// Cuts a triangle mesh with the horizontal plane at a height into closed 2D
// outlines, optionally merged into their union. The mesh must be prepared
// for plane queries along z (ElementMesh::preProcessSlicer). One thread at a
// time.
class MeshSection
{
public:
    MeshSection();
    ~MeshSection();
    MeshSection(const MeshSection&) = delete;
    MeshSection& operator=(const MeshSection&) = delete;

    // Replaces outlines with the section at z. Merged, points that survive
    // the union keep their exact coordinates; crossings the union makes are
    // multiples of 1 / scale.
    void section(ElementMesh& mesh, float z, bool merge);

    std::vector<std::vector<QVector2D>> outlines;

private:
    void merge_();

    const double scale = 500.0;
    std::unique_ptr<PolygonOffsetter> offsetter;
};
