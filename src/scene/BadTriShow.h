#pragma once

#include <QMutex>
#include <QVector>
#include <QVector3D>

#include <vector>

class Model;
class QOpenGLBuffer;

// Defective triangles of the model under repair, as triangle lists in the model's
// own coordinates (three corners per triangle). Written by the repair check,
// the findings list and the scene pass, read by the highlight pass, which
// turns the lists into GPU buffers when `dirty` is set. Every access holds
// `mutex`. One per process.
class BadTriShow
{
public:
    static BadTriShow* getInstance();

    // Appends one triangle list of the points' coordinates.
    void setTriangles(const std::vector<QVector3D>& corners);
    // Empties the lists; the buffers go with the next paint.
    void clear();

    QMutex mutex;
    bool dirty = false;
    // Not owned.
    Model* model = nullptr;
    // GPU copies of triangleLists with their float counts; made and freed by
    // the highlight pass on the render thread.
    QVector<QOpenGLBuffer*> buffers;
    QVector<int> floatCounts;
    QVector<QVector<float>> triangleLists;

private:
    BadTriShow() = default;
};
