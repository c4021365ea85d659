#pragma once

#include <QMutex>
#include <QVector>
#include <QVector3D>

#include <vector>

class Model;

// Preview meshes of symmetric supports (position and face normal per
// corner, 18 floats per triangle). Written by the symmetric-support list
// and job, read by the preview pass, under `mutex`. One per process.
class SymmetryPreviewData
{
public:
    static SymmetryPreviewData* getInstance();

    // One mesh from consecutive corner triples; a last incomplete triple is
    // ignored.
    void addTriangles(const std::vector<QVector3D>& corners);
    void clear();
    void setModel(Model* previewModel);

    bool changed = false;
    // Not owned.
    Model* model = nullptr;
    QVector<QVector<float>> meshes;
    QMutex mutex;

private:
    SymmetryPreviewData() = default;
};
