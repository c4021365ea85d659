#pragma once

#include <QVector2D>
#include <QVector3D>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class Job;
class Model;
class QObject;
class SupportGroup;
struct CrossingGrid;

// The automatic support engine of one support group, as the layers below the
// generator know it: its working context (prepared and busy flags, the job it
// reports through, the model it serves), the generation run, the probes the
// support data asks of it and the group's raft footprint in and out of
// project files. The generator (zqAddSupport) implements it, and start-up
// installs the factory that makes one for every new group; until then groups
// have no engine.
//
// The base answers as an engine that generates nothing: runs add no parts,
// nothing collides, rays hit nothing and no crossing grid exists.
class SupportEngine
{
public:
    static constexpr int raftRecordFloats = 5;
    static constexpr int raftRecordBytes = raftRecordFloats * 4;

    using Factory = SupportEngine* (*)();
    // A new engine from the installed factory; null when none is installed.
    static SupportEngine* create();
    static void installFactory(Factory factory);

    virtual ~SupportEngine() = default;

    // The model's raft footprint box (minimum x, maximum x, minimum y,
    // maximum y) and raft thickness; size becomes 20 (bytes).
    virtual std::unique_ptr<float[]> raftFootprintRecord(int modelId, int& size) = 0;
    // Takes such a record back only when all five values lie within
    // [-1e6, 1e6]; returns the model's group.
    virtual SupportGroup* restoreRaftFootprint(int modelId, const float* block) = 0;

    // --- working context ----------------------------------------------------
    // Prepared for its model (either flag); set by preprocess on the job
    // thread and asked by the GUI thread, hence atomic.
    std::atomic<bool> prepared{false};
    std::atomic<bool> ready{false};
    bool isPrepared() const { return prepared || ready; }
    // A generation run is under way.
    std::atomic<bool> busy{false};
    // The job progress and status text go through; not owned.
    Job* reportingJob = nullptr;
    // The model served; not owned.
    Model* model = nullptr;
    // Supports may land on the model ("autoSupportAll"), not only the plate.
    bool wholeModel = false;
    // The context was bound by refresh; markStale clears it.
    bool refreshed = false;
    // Support points the last run could give no tip; the group tells the
    // user when the run is done.
    int pointsWithoutTip = 0;

    // --- the run --------------------------------------------------------------
    // Prepares the engine for the model (loader or job may report progress).
    virtual void preprocess(int modelId, QObject* loaderOrJob);
    // Binds the context to the model and its group and reports the start of
    // a run; nothing unless prepared.
    virtual void refresh(int modelId);
    // Generates the supports of the model into the group.
    virtual void runAutoSupport();
    virtual void releaseWorkingData();
    // The next generation refreshes first.
    virtual void markStale();
    // Support mode was entered or left: the preparation is void.
    virtual void onSupportModeSwitched();

    // --- preparing on the job queue ------------------------------------------
    // A prepare job of this engine was queued (GUI thread). Until it is done
    // the GUI thread must neither prepare nor reset the working data: the
    // job thread frees and rebuilds it meanwhile.
    void beginQueuedPreparation();
    // The prepare job is done preparing (job thread). Were the preparation
    // voided meanwhile, it is forgotten here.
    void finishQueuedPreparation();
    // A prepare job is queued or running.
    bool isPreparationQueued() const;
    // Support mode is left (GUI thread): with a prepare job pending, the job
    // forgets its preparation when done and true is returned; otherwise
    // false, and the caller resets the engine itself.
    bool voidQueuedPreparation();

    // --- probes ---------------------------------------------------------------
    // One support for a picked model point and direction, added to the group.
    virtual void placeSingleSupport(const QVector3D& point, const QVector3D& direction, bool first, bool second,
                                    bool preview);
    // The segment, as thick as radius, cuts the model.
    virtual bool segmentCollides(const QVector3D& a, const QVector3D& b, float radius);
    // Half the distance to the model along direction within length; length
    // when nothing is hit.
    virtual double rayHitDistance(float length, const QVector3D& point, const QVector3D& direction);
    // Where the model crosses the determination's grid columns; null before
    // the determination ran. Shared, so a search keeps its grid while a new
    // one is published.
    virtual std::shared_ptr<const CrossingGrid> crossingGrid() const;
    // The determination's latest grid (any thread).
    void publishCrossingGrid(std::shared_ptr<const CrossingGrid> grid);

    // --- picking supports for editing ------------------------------------------
    // Whether a model triangle lies nearer to p than dist; dist becomes the
    // smallest distance, outside whether p lies on that triangle's front
    // side. False without a model.
    virtual bool collectTrianglesNear(const QVector3D& /*p*/, float& /*dist*/, bool& /*outside*/) { return false; }

    // --- adding supports by hand ----------------------------------------------
    // A small U below the point, across the direction's xy heading, cuts no
    // model face: a support may hang straight down from there.
    virtual bool isDirectionClear(const QVector3D& point, const QVector2D& direction);
    // The tip from a to b (radius at b, ratio of the radius at a to it) cuts
    // the model.
    virtual bool tipCollides(const QVector3D& a, const QVector3D& b, float radius, float ratio, bool isTip,
                             bool raw);

    // --- probes of dragging supports by hand ----------------------------------
    // A small pillar from a to b, as thick as radius, cuts the model.
    virtual bool smallPillarCollides(const QVector3D& a, const QVector3D& b, float radius);
    // A vertical pillar from top down to bottomZ cuts the model; where it hit
    // is kept for lastPillarHit.
    virtual bool pillarCollides(const QVector3D& top, float radius, float bottomZ);
    // The xy where the last pillar test hit the model; false when it hit
    // nothing.
    virtual bool lastPillarHit(QVector2D& xy) const;
    // The highest model surface under point, down to zMin; out is left as
    // it was when there is none.
    virtual bool findSurfaceBelow(const QVector3D& point, float zMin, QVector3D& out);
    // Legs for a support landing on the model at landing (which a search
    // straight below may lower), its tips ending at topZ: per leg its start
    // on the model and the two ends of its ball (zero without a ball).
    struct LegPoints
    {
        QVector3D legStart;
        QVector3D ballStart;
        QVector3D ballEnd;
    };
    virtual void tailLegs(QVector3D& landing, float topZ, bool withBall, float ballDiameter, float pillarDiameter,
                          float tipUpDiameter, float tipDownDiameter, int legCount, std::vector<LegPoints>& out);
    // A pillar of the current parameters from top down to the platform, with
    // its foot by the raft rules, built into group.
    virtual void addPillarToPlatform(SupportGroup* group, const QVector3D& top);

private:
    std::shared_ptr<const CrossingGrid> publishedGrid;
    mutable std::mutex queuedPreparationMutex;
    int queuedPreparations = 0;
    bool queuedPreparationVoided = false;
};
