/*
 * Holds points per model, relative to the model's placement, in two maps under one mutex: the
 * current ones and those withdrawn by an undo. set, withdraw and restore keep a model in at most
 * one map. Changes to the current points emit changed() after the lock is released, so a slot that
 * runs at once can call all() or count() without blocking on it.
 */
#include "support/UnsupportedPoints.h"

#include <QMutexLocker>

#include <algorithm>

#include "core/Model.h"
#include "core/ModelSet.h"

UnsupportedPoints* UnsupportedPoints::getInstance()
{
    static UnsupportedPoints* points = new UnsupportedPoints;
    return points;
}

void UnsupportedPoints::set(int modelId, std::vector<QVector3D> points)
{
    {
        QMutexLocker lock(&mutex_);
        // A new run makes an undone one's points meaningless.
        withdrawn_.erase(modelId);
        // Nothing visible changes here, so no signal is sent, though withdrawn points have already
        // been dropped.
        if (points.empty() && byModel_.count(modelId) == 0)
            return;
        if (points.empty())
            byModel_.erase(modelId);
        else
            byModel_[modelId] = std::move(points);
    }
    emit changed();
}

void UnsupportedPoints::clear()
{
    {
        QMutexLocker lock(&mutex_);
        withdrawn_.clear();
        if (byModel_.empty())
            return;
        byModel_.clear();
    }
    emit changed();
}

// An empty list drops the points of every model, withdrawn ones included.
void UnsupportedPoints::keepOnly(const std::vector<int>& modelIds)
{
    const auto gone = [&modelIds](const PointsByModel::value_type& entry) {
        return std::find(modelIds.begin(), modelIds.end(), entry.first) == modelIds.end();
    };
    bool dropped = false;
    {
        QMutexLocker lock(&mutex_);
        for (PointsByModel* map : {&byModel_, &withdrawn_})
            for (auto it = map->begin(); it != map->end();) {
                if (!gone(*it)) {
                    ++it;
                    continue;
                }
                // Only current points are visible through all() and count(), so losing withdrawn
                // ones sends no signal.
                dropped = dropped || map == &byModel_;
                it = map->erase(it);
            }
    }
    if (dropped)
        emit changed();
}

void UnsupportedPoints::withdraw(int modelId)
{
    transfer_(modelId, byModel_, withdrawn_);
}

void UnsupportedPoints::restore(int modelId)
{
    transfer_(modelId, withdrawn_, byModel_);
}

void UnsupportedPoints::transfer_(int modelId, PointsByModel& from, PointsByModel& to)
{
    {
        QMutexLocker lock(&mutex_);
        const auto it = from.find(modelId);
        // A second withdraw or restore in a row finds nothing to move and stays silent.
        if (it == from.end())
            return;
        to[modelId] = std::move(it->second);
        from.erase(it);
    }
    emit changed();
}

std::vector<QVector3D> UnsupportedPoints::all() const
{
    PointsByModel relative;
    {
        // The scene's lock is not taken under this one.
        QMutexLocker lock(&mutex_);
        relative = byModel_;
    }
    const ModelSet* scene = ModelSet::getInstance();
    std::vector<QVector3D> points;
    for (const auto& entry : relative) {
        const Model* model = scene->getModelById(entry.first);
        // Points of a deleted model are skipped but remain stored, so count() can exceed the
        // number returned here.
        if (!model || model->_m_deleted)
            continue;
        // With position (10, 5, 0) and lift 3, a stored point (1, 2, 4) becomes (11, 7, 7).
        const QVector3D placement = model->_m_position + QVector3D(0.0f, 0.0f, model->_m_lift);
        for (const QVector3D& p : entry.second)
            points.push_back(p + placement);
    }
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
