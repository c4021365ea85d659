#pragma once

#include <QObject>
#include <QVector2D>
#include <QVector3D>

#include <map>
#include <memory>
#include <vector>

#include "autosupport/AutoSupPnt.h"
#include "autosupport/SupPartPlan.h"
#include "support/SupportEngine.h"

class AddSupportCtx;
class Job;
class PillarGraph;
class SupportGroup;
class SupportPart;
struct TailLeg;

// The automatic support engine of one support group: prepares its model,
// turns the model's support points into tips, pillars, braces, landings on
// the model and a raft, places single supports and answers the probes of
// interactive editing. It also carries the group's raft footprint in and out
// of project files.
//
// A run plans every part first and builds them all at its end, so a run
// that is cancelled or stops adds nothing.
class zqAddSupport : public QObject, public SupportEngine
{
    Q_OBJECT
public:
    zqAddSupport();
    ~zqAddSupport() override;

    using Points = std::vector<AutoSupPnt>;
    using Plans = std::vector<SupPartPlan>;
    // Point index -> the plans that make that point's own foot on the model.
    using FootPlans = std::map<int, std::vector<int>>;

    // --- the run ---------------------------------------------------------------
    // Bakes the model's transform, builds its XY triangle grid and sets up
    // the context. False without a model, and for a model already prepared
    // whose transform did not change.
    bool preprocessModel(int modelId, Job* progressJob);
    void preprocess(int modelId, QObject* loaderOrJob) override;
    void refresh(int modelId) override;
    void runAutoSupport() override;
    void releaseWorkingData() override;
    void markStale() override;
    void onSupportModeSwitched() override;

    // --- stages of a run (true: stop the run) ----------------------------------
    bool placeTips(Points& points, Plans& plans);
    // True when the point is done for this step (planned, or too low).
    bool placeVerticalTip(int index, Points& points, Plans& plans);
    bool routeMainPillars(Points& points, Plans& plans);
    bool supportRemainingPoints(Points& points, Plans& plans);
    // True when the point is done for now; false: try the next way.
    bool landOnModel(int index, Points& points, Plans& plans);
    bool landOnModelWithLegs(int index, Points& points, Plans& plans, bool vertical);
    bool routeModelPillars(Points& points, Plans& plans, FootPlans& footPlans);
    void bridgeToModelBelow(Points& points, Plans& plans);
    // Points still without support after every other way: tips leaning
    // anywhere within the connection angle.
    void supportLeftOverPoints(Points& points, Plans& plans);
    void linkPillars(const QVector3D& top1, const QVector3D& bottom1, const QVector3D& top2, const QVector3D& bottom2,
                     bool onBase, Plans& plans);
    void snapPointsToSymmetryLine(Points& points);
    void buildPartsFromPlan(const Points& points, const Plans& plans);
    void reinforceTallPillars();
    // Slices the supported model and gives each island that still starts in
    // mid air a support at its lowest point; returns the points that could
    // not be given one, in the model's coordinates, leaving out islands that
    // already hold one of the points `marked` (the same coordinates).
    std::vector<QVector3D> supportFloatingIslands(const std::vector<QVector3D>& marked = {});

    // --- single placement and probes -------------------------------------------
    // One support at a model point with its surface normal (the single
    // placer); true when one was built.
    bool placeSupportAt(const QVector3D& point, const QVector3D& normal, bool interactive, bool force);
    // A support the user adds at the cursor: the single placer as a click.
    // Of the "add-tree" kind, a real placement that made a trunk joint turns
    // the editor's tree continuation on; a preview leaves it as it was.
    void placeSingleSupport(const QVector3D& point, const QVector3D& direction, bool first, bool second,
                            bool preview) override;
    bool isDirectionClear(const QVector3D& point, const QVector2D& direction) override;
    bool findSurfaceBelow(const QVector3D& point, float zMin, QVector3D& out) override;
    void addTailLegs(QVector3D& foot, float topZ, bool withBall, float ballLength, float D, float s0, float s1,
                     int count, std::vector<TailLeg>& out);

    // The model's raft footprint box (minimum x, maximum x, minimum y,
    // maximum y) and raft thickness; size becomes 20 (bytes). Null when the
    // model has no group.
    std::unique_ptr<float[]> raftFootprintRecord(int modelId, int& size) override;
    // Takes such a record back only when all five values lie within
    // [-1e6, 1e6]; returns the model's group.
    SupportGroup* restoreRaftFootprint(int modelId, const float* block) override;

    // The collision probes, answered by the context for the engine's model.
    bool segmentCollides(const QVector3D& a, const QVector3D& b, float radius) override;
    double rayHitDistance(float length, const QVector3D& point, const QVector3D& direction) override;
    bool collectTrianglesNear(const QVector3D& p, float& dist, bool& outside) override;
    bool crossSegmentCollides(const QVector3D& a, const QVector3D& b, float radius);
    bool pillarCollides(const QVector3D& p, float radius, float bottomZ) override;
    bool tipCollides(const QVector3D& a, const QVector3D& b, float radius, float ratio, bool isTip, bool raw) override;

    // --- probes of dragging supports by hand ----------------------------------
    bool smallPillarCollides(const QVector3D& a, const QVector3D& b, float radius) override;
    bool lastPillarHit(QVector2D& xy) const override;
    void tailLegs(QVector3D& landing, float topZ, bool withBall, float ballDiameter, float pillarDiameter,
                  float tipUpDiameter, float tipDownDiameter, int legCount, std::vector<LegPoints>& out) override;
    void addPillarToPlatform(SupportGroup* group, const QVector3D& top) override;

    AddSupportCtx& context() { return *ctx; }

signals:
    void loadingProgressSig(float progress);
    void loadingDone();

private:
    static void offerForSuspendedAreaCheck_(const QString& modelName);
    // Clearance, collision radius and maximum connection angle.
    void updateClearances_();
    // Bakes the model's transform and reads the plate under it, in mesh
    // coordinates; false as the bake, or for a model removed meanwhile.
    static bool bakeReadingPlate_(Model* target, float& plate);
    void setupPointTree_();
    void resetContext_();
    bool cancelled_() const;
    void progress_(float value);
    // The tip from the point's contact along dir; with the tip ball its two
    // ends. Returns the tip start.
    QVector3D tipStart_(const AutoSupPnt& point, const QVector3D& dir, float depth, bool withBall,
                        QVector3D* ballInner, QVector3D* ballOuter) const;
    // Plans the tip ball (when given) and the tip.
    void planTip_(const AutoSupPnt& point, const QVector3D& start, const QVector3D& end, bool withBall,
                  const QVector3D& ballInner, const QVector3D& ballOuter, Plans& plans, bool own = false,
                  float r0 = 0.0f, float r1 = 0.0f) const;
    enum class TipFit { tipBlocked, pillarBlocked, planned };
    // The tip along dir with a straight pillar under it, when both fit.
    TipFit planStraightTip_(AutoSupPnt& point, const QVector3D& dir, float depth, Plans& plans);
    // The tip along direction (or, without one, the trial directions of
    // each candidate) joined by a slanted connector to a free column nearby.
    bool placeDetour_(AutoSupPnt& point, float depth, const QVector3D* direction, Plans& plans);
    // Highest model face under p from the plate up to topZ; false when
    // there is none, it does not face up or supports may not land on it.
    bool highestSurfaceBelow_(const QVector3D& p, float topZ, float& height);
    // Whether a small pillar from P to c stays clear of the model between.
    bool bridgeClears_(const QVector3D& P, const QVector3D& c);
    // Hangs the chain's middle pillars on their neighbours (first pass).
    void hangMiddlePillars_(const std::vector<int>& records, std::vector<std::vector<int>>& chains, float reach,
                            float minJointZ, Plans& plans);
    void bracePillarTree_(Plans& plans);

    // --- a run over the area selection (zqAddSupportArea.cpp) --------------------
    struct AreaRun
    {
        bool active = false;
        // The selection lies on another model: the run changes nothing.
        bool otherModel = false;
        // Entries of the determination's point display.
        std::vector<int> indices;
    };
    // Reads the view's area selection of suggested points.
    AreaRun readAreaSelection_() const;
    // Marks the area's crossings and takes out every support whose tip
    // touches inside it, with all parts connected to it.
    void removeSupportsInArea_(const AreaRun& area);
    // Chooses the support points inside the area only.
    void selectPointsInArea_();
    // Takes the raft out before the run builds it anew.
    void takeOutRaft_();
    // Parts taken out of the group go to the editor's undo list with the
    // run's additions.
    void keepRemoved_(const std::vector<SupportPart*>& parts);

    std::unique_ptr<AddSupportCtx> ctx;
    // The last pillar test hit the model there.
    bool pillarHit = false;
    QVector2D pillarHitXY;
};
