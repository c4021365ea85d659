#pragma once

#include <QMutex>
#include <QVector>
#include <QVector2D>
#include <QVector3D>

#include <atomic>
#include <vector>

// Line strips that analysis jobs leave in the scene for the view's line pass
// to draw (suspended outlines, section traces, the teeth line). Jobs write from the worker
// thread while the render thread reads, so every access takes the list's
// mutex; a writer sets `dirty` when it is done so the pass takes the strips
// again.
class DebugLineList
{
public:
    struct Strip
    {
        QVector<QVector3D> points;
        int value = 0;
    };

    static DebugLineList* getInstance();

    void clear();
    // The two-point strip (a + offset, b + offset).
    void addSegment(const QVector3D& a, const QVector3D& b, const QVector3D& offset, int value);
    // One two-point strip per edge of the closed path (its last point joined
    // back to the first), at height 0 plus the offset.
    void addContours(const std::vector<QVector2D>& path, const QVector3D& offset, int value);
    // Each polyline as one strip that closes on itself (its first point
    // repeated at the end), moved by offset.
    void addPolylines(const std::vector<std::vector<QVector3D>>& polylines, const QVector3D& offset, int value);

    QVector<Strip> strips() const;
    int stripCount() const;
    // Counts every change of the strips, so a drawer can keep its vertex
    // data until the next one.
    quint64 revision() const;

    std::atomic<bool> dirty{false};

private:
    DebugLineList() = default;

    mutable QMutex mutex_;
    QVector<Strip> strips_;
    quint64 revision_ = 0;
};
