#pragma once

#include <QMutex>
#include <QVector>

class Model;
class QOpenGLBuffer;

// The suggested support points an area selection picked, as a point cloud
// in the model's frame; the highlight passes draw them. One per process;
// every member is guarded by `mutex` (the support job may clear it from its
// thread).
class AreaSelectPnts
{
public:
    static AreaSelectPnts* getInstance();

    // Drops the points and both point sets of AreaSelectData.
    void clear();
    // Refills the points from the current point set of AreaSelectData when
    // its size changed; any thread.
    void rebuild();

    QMutex mutex;
    Model* model = nullptr; // borrowed
    QOpenGLBuffer* buffer = nullptr;
    int bufferCount = 0;
    // Three floats per point.
    QVector<float> points;
    bool dirty = false;

private:
    AreaSelectPnts() = default;
};
