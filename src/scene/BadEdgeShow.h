#pragma once

#include <QMutex>
#include <QVector>
#include <QVector3D>

#include <vector>

class Model;
class QOpenGLBuffer;

// Defective edges of the model under repair, as line lists in the model's
// own coordinates (two end points per edge). Written by the repair check,
// the findings list and the scene pass, read by the highlight pass, which
// turns the lists into GPU buffers when `dirty` is set. Every access holds
// `mutex`. One per process.
class BadEdgeShow
{
public:
    static BadEdgeShow* getInstance();

    // Appends one line list of the points' coordinates.
    void setEdges(const std::vector<QVector3D>& endPoints);
    // Empties the lists; the buffers go with the next paint.
    void clear();

    QMutex mutex;
    bool dirty = false;
    // Not owned.
    Model* model = nullptr;
    // GPU copies of lineLists with their float counts; made and freed by
    // the highlight pass on the render thread.
    QVector<QOpenGLBuffer*> buffers;
    QVector<int> floatCounts;
    QVector<QVector<float>> lineLists;

private:
    BadEdgeShow() = default;
};
