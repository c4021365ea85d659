#include "support/UnsupportedPoints.h"

#include <QMutexLocker>

#include <algorithm>

UnsupportedPoints* UnsupportedPoints::getInstance()
{
    static UnsupportedPoints* points = new UnsupportedPoints;
    return points;
}

void UnsupportedPoints::set(int modelId, std::vector<QVector3D> points)
{
    {
        QMutexLocker lock(&mutex_);
        if (points.empty() && byModel_.count(modelId) == 0)
            return;
        if (points.empty())
            byModel_.erase(modelId);
        else
            byModel_[modelId] = std::move(points);
        ++revision_;
    }
    emit changed();
}

void UnsupportedPoints::clear()
{
    {
        QMutexLocker lock(&mutex_);
        if (byModel_.empty())
            return;
        byModel_.clear();
        ++revision_;
    }
    emit changed();
}

void UnsupportedPoints::keepOnly(const std::vector<int>& modelIds)
{
    bool dropped = false;
    {
        QMutexLocker lock(&mutex_);
        for (auto it = byModel_.begin(); it != byModel_.end();) {
            if (std::find(modelIds.begin(), modelIds.end(), it->first) != modelIds.end()) {
                ++it;
                continue;
            }
            it = byModel_.erase(it);
            dropped = true;
        }
        if (dropped)
            ++revision_;
    }
    if (dropped)
        emit changed();
}

std::vector<QVector3D> UnsupportedPoints::all() const
{
    QMutexLocker lock(&mutex_);
    std::vector<QVector3D> points;
    for (const auto& entry : byModel_)
        points.insert(points.end(), entry.second.begin(), entry.second.end());
    return points;
}

int UnsupportedPoints::count() const
{
    QMutexLocker lock(&mutex_);
    size_t n = 0;
    for (const auto& entry : byModel_)
        n += entry.second.size();
    return int(n);
}

quint64 UnsupportedPoints::revision() const
{
    QMutexLocker lock(&mutex_);
    return revision_;
}
