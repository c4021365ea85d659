#pragma once

#include <QMutex>
#include <QVector3D>

#include <vector>

// The scene's list of overlay line strips (the teeth line, for one): each
// closed polyline is kept as segments in world coordinates with a colour.
// Filled from the job worker, read by whoever draws it; every access takes
// the list's mutex.
class DebugLineList
{
public:
    struct Segment
    {
        QVector3D from;
        QVector3D to;
        int value = 0;
    };

    static DebugLineList* getInstance();

    void clear();
    // Each polyline closes on itself: every point joins the next and the
    // last joins the first. Points are moved by offset.
    void addPolylines(const std::vector<std::vector<QVector3D>>& polylines, const QVector3D& offset, int value);

    std::vector<Segment> segments() const;
    // The closed polylines as added, in world coordinates.
    std::vector<std::vector<QVector3D>> polylines() const;

    void setDirty(bool dirty);
    bool isDirty() const;

private:
    DebugLineList() = default;

    mutable QMutex mutex_;
    std::vector<std::vector<QVector3D>> polylines_;
    std::vector<int> values_;
    bool dirty_ = false;
};
