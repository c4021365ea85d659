#pragma once

#include <QMutex>
#include <QVector>
#include <QVector3D>

#include <vector>

class DetermineSupPnt;
class Job;

// The low-point search of one determination: every mesh vertex that is not
// above its neighbours is a candidate; a candidate is a low point when the
// sampled grid around it rises in every direction (the grid test) or, when
// that fails, when the mesh around it forms a small cap that never dips
// below it and the point is not inside material (the mesh test).
//
// The tests run on two or three tasks of the global thread pool. They only
// read the grid and the mesh; the low points are recorded and marked after
// all tasks have ended, in candidate order, so the result does not depend
// on which task finished first.
class DetermineSupPnt_determineLowPnts
{
public:
    explicit DetermineSupPnt_determineLowPnts(DetermineSupPnt* determination);

    void run(Job* job, int fromPercent, int toPercent);
    // One task: claims candidates until none is left (true) or the job was
    // cancelled (false).
    bool worker(int task);
    bool isGridLowPoint(const QVector3D& p) const;
    // Drops clusters of more than ten candidates lying within 1.0 in height
    // in one 1 x 1 bucket; keeps the rest ordered bucket by bucket.
    void thinCandidates(QVector<QVector3D>& candidates) const;
    // Records p as a support point: as its crossing when one matches, else
    // as a point of its own.
    bool markLowPoint(const QVector3D& p);
    // The mesh test of one candidate; buffer is the caller's scratch.
    bool meshTestAccepts(const QVector3D& p, QVector<QVector3D>& buffer) const;

    const QVector<QVector3D>& candidateList() const { return candidates; }

private:
    bool chainTest_(int cell, int crossing, const QVector3D& p) const;
    void reportProgress_(int index);

    DetermineSupPnt* determination;
    QVector<QVector3D> candidates;
    // One entry per candidate, written only by the task that claimed it.
    std::vector<char> accepted;
    QMutex counterMutex;
    int nextIndex = -1;
    Job* job = nullptr;
    int progressSpan = 0;
    bool hasJob = false;
    int progressStart = 0;
    int lastPercent = 0;
    int currentPercent = 0;
};
