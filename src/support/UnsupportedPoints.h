#pragma once

#include <QMutex>
#include <QObject>
#include <QVector3D>

#include <map>
#include <vector>

// The support points the last automatic run of each model could give no
// support, in scene coordinates, for the view to mark and the user to go
// through. Runs write from the job thread and the render thread reads, so
// every access takes the mutex; changed() reaches the GUI thread queued.
class UnsupportedPoints : public QObject
{
    Q_OBJECT
public:
    static UnsupportedPoints* getInstance();

    // The points of the model's last run (none clears them).
    void set(int modelId, std::vector<QVector3D> points);
    void clear();
    // Forgets the models not listed (deleted ones).
    void keepOnly(const std::vector<int>& modelIds);

    // Every model's points, in model order.
    std::vector<QVector3D> all() const;
    int count() const;
    // Counts every change, so a drawer can keep its vertex data until the next.
    quint64 revision() const;

signals:
    void changed();

private:
    UnsupportedPoints() = default;

    mutable QMutex mutex_;
    std::map<int, std::vector<QVector3D>> byModel_;
    quint64 revision_ = 0;
};
