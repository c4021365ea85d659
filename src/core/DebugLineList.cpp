#include "core/DebugLineList.h"

#include <QMutexLocker>

DebugLineList* DebugLineList::getInstance()
{
    static DebugLineList* instance = new DebugLineList();
    return instance;
}

void DebugLineList::clear()
{
    QMutexLocker lock(&mutex_);
    polylines_.clear();
    values_.clear();
    dirty_ = true;
}

void DebugLineList::addPolylines(const std::vector<std::vector<QVector3D>>& polylines, const QVector3D& offset,
                                 int value)
{
    QMutexLocker lock(&mutex_);
    for (const std::vector<QVector3D>& line : polylines) {
        std::vector<QVector3D> moved;
        moved.reserve(line.size());
        for (const QVector3D& p : line)
            moved.push_back(p + offset);
        polylines_.push_back(std::move(moved));
        values_.push_back(value);
    }
}

std::vector<DebugLineList::Segment> DebugLineList::segments() const
{
    QMutexLocker lock(&mutex_);
    std::vector<Segment> out;
    for (size_t l = 0; l < polylines_.size(); ++l) {
        const std::vector<QVector3D>& line = polylines_[l];
        for (size_t i = 0; i < line.size(); ++i)
            out.push_back({line[i], line[(i + 1) % line.size()], values_[l]});
    }
    return out;
}

std::vector<std::vector<QVector3D>> DebugLineList::polylines() const
{
    QMutexLocker lock(&mutex_);
    return polylines_;
}

void DebugLineList::setDirty(bool dirty)
{
    QMutexLocker lock(&mutex_);
    dirty_ = dirty;
}

bool DebugLineList::isDirty() const
{
    QMutexLocker lock(&mutex_);
    return dirty_;
}
