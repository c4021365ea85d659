#pragma once

#include <QMutex>
#include <QObject>
#include <QVector3D>

#include <map>
#include <vector>

// The support points the last automatic run of each model could give no
// support, for the view to mark and the user to go through. They are kept
// relative to their model's placement, so they move with the model as its
// supports do. Runs write from the job thread and the render thread reads,
// so every access takes the mutex; changed() reaches the GUI thread queued.
class UnsupportedPoints : public QObject
{
    Q_OBJECT
public:
    static UnsupportedPoints* getInstance();

    // The points of the model's last run, relative to the model's position
    // and lift (none clears them).
    void set(int modelId, std::vector<QVector3D> points);
    void clear();
    // Forgets the models not listed (deleted ones).
    void keepOnly(const std::vector<int>& modelIds);
    // Undoing the run puts its points aside, redoing it brings them back.
    void withdraw(int modelId);
    void restore(int modelId);

    // Every model's points in the scene, where the models stand now, in
    // model order.
    std::vector<QVector3D> all() const;
    int count() const;

signals:
    void changed();

private:
    using PointsByModel = std::map<int, std::vector<QVector3D>>;

    UnsupportedPoints() = default;
    // Moves the model's entry from one map to the other.
    void transfer_(int modelId, PointsByModel& from, PointsByModel& to);

    mutable QMutex mutex_;
    PointsByModel byModel_;
    PointsByModel withdrawn_;
};
