#pragma once

#include <QList>
#include <QMutex>
#include <QVector2D>

#include <atomic>
#include <vector>

#include "core/Box2f.h"
#include "jobs/Job.h"

class SupportPart;
class SupportEngine;

// One outline of the raft foot.
struct RaftOutline
{
    std::vector<QVector2D> polygon;
    bool outer = true;
    Box2f bounds;
};

// All support parts of one model, identified by the model's id. Owned by
// SupportSet; it owns its parts.
class SupportGroup : public Job
{
    Q_OBJECT
public:
    explicit SupportGroup(int modelId);
    ~SupportGroup() override;

    // Deletes every part under the group's mutex, empties the raft outlines
    // and clears the pending-clear request.
    void clearParts();
    // Removes every part; while the view paints, the render pass does it.
    void clearSupports();
    // For a job that needs the group empty: waits (asking the view for a
    // frame) until a clear put off to the render pass has been done, at
    // most limitMs; after that the clear is done here, under the render
    // mutex, so that no frame draws the parts meanwhile.
    void waitForPendingClear(int limitMs = pendingClearWaitMs);
    static constexpr int pendingClearWaitMs = 5000;
    // Appends to destination a copy of every part of source.
    static void copySupportsFrom(SupportGroup* destination, SupportGroup* source);
    // After a project load, with mutex held: small pillars stored bottom
    // first are turned upright, and files of the older part numbering
    // (no top contact balls) are renumbered.
    void normalizeLoadedParts();

    int modelId;
    // The automatic support engine; owned.
    SupportEngine* engine = nullptr;
    // Guarded by mutex; taken after the owning model's mutex where both are.
    QList<SupportPart*> parts;
    // A clear was requested while the view renders; done by the render pass.
    std::atomic<bool> clearPending{false};
    // Set when the owning model is marked deleted.
    std::atomic<bool> modelDeleted{false};
    Box2f raftBox;
    float raftThickness = 0.0f;
    QMutex mutex;
    std::vector<RaftOutline> raftOutlines;
    float tolerance = 0.004f;
    float tolerance2 = 0.003f;
};
