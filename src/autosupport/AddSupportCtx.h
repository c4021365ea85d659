#pragma once

#include <QVector2D>
#include <QVector3D>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Box2f.h"

class DelaunayTriangulate;
class DetermineSupPnt;
class Job;
class MinSpanningTree;
class Model;
class QuadTreeBase;
class QuadTreeDataBase;
class SupportGroup;
class SupportPart;
struct ModelContact;

// A model triangle as a collision test stored it, possibly turned into the
// test's own frame.
struct TriangleRecord
{
    QVector3D v[3];
    QVector3D normal;
};

// Where a support standing on the model puts one leg: the tail end on the
// model side and, when a ball is used, the ball's inner and outer end.
struct TailLeg
{
    QVector3D tailEnd;
    QVector3D ballInner;
    QVector3D ballOuter;
};

// The working record of one model's automatic support engine: the model and
// its group, the build-plate level, the clearances, the support-point
// determination and scratch buffers. It also answers whether a support part
// would cut into the model. Each part is modelled as a bundle of segments
// tested against the model's triangles near it; true means blocked.
//
// Used by one thread at a time (the job worker during a run, the support
// mode's mouse queue for single placements): the tests share the scratch
// buffers and are not reentrant.
class AddSupportCtx
{
public:
    AddSupportCtx();
    ~AddSupportCtx();
    AddSupportCtx(const AddSupportCtx&) = delete;
    AddSupportCtx& operator=(const AddSupportCtx&) = delete;

    void reset();

    // --- geometry helpers ----------------------------------------------------
    QVector3D mirrorPoint(const QVector3D& p) const;
    void tipBallPoints(const QVector3D& p, const QVector3D& dir, float depth, QVector3D& inner, QVector3D& outer,
                       QVector3D& middle) const;
    void tailLegPoints(const QVector3D& contact, const QVector3D& dir, float length, QVector3D& inner,
                       QVector3D& outer, QVector3D& middle) const;

    // --- part adders: with mirror the mirror image is added as well -----------
    // Returns the tip's tilt from vertical, degrees.
    float addTipPart(const QVector3D& start, const QVector3D& end, const ModelContact& contact, bool mirror,
                     bool useGiven, float r0, float r1);
    void addTailPart(const QVector3D& start, const QVector3D& end, bool mirror, bool useGiven, float r0, float r1);
    void addStrut(const QVector3D& start, const QVector3D& end, bool mirror, bool useGiven, float r0, float r1);
    void addThinStrut(const QVector3D& start, const QVector3D& end, bool mirror);
    void addTipBall(const QVector3D& start, const QVector3D& end, bool mirror);
    void addTailBall(const QVector3D& start, const QVector3D& end, bool mirror);
    void addJointBall(const QVector3D& centre, float r, bool mirror);
    void addSmallPillar(const QVector3D& top, const QVector3D& bottom, const ModelContact& contact, bool mirror);
    // A pillar down to bottom; on the plate it gets its foot (base or cone)
    // by the raft rules and bottom becomes its actual lower end. Returns the
    // pillar of the first copy.
    SupportPart* addPillar(const QVector3D& top, QVector3D& bottom, bool mirror, bool useGiven, float r0, float r1);
    // The raft's top above the plate under xy; remembered for a mirrored
    // pillar so that both end at the same height.
    float raftTop(const QVector2D& xy);

    // --- collision tests (model mesh coordinates) -----------------------------
    // Eight rays around the segment at radius r; mode 0 adds four diameters
    // across its middle and tests without turning into the segment's frame.
    bool segmentCollides(const QVector3D& a, const QVector3D& b, float r, int mode);
    // Four diameters across the middle of the segment.
    bool crossSegmentCollides(const QVector3D& a, const QVector3D& b, float r);
    // A tapered prism from a (radius r * ratio) to b (radius r); unless raw,
    // the part meant to enter the model is not tested.
    bool tipCollides(const QVector3D& a, const QVector3D& b, float r, float ratio, bool isTip, bool raw);
    // A vertical pillar from p down to bottomZ.
    bool pillarCollides(const QVector3D& p, float r, float bottomZ, bool cross, bool centre, bool fromTop);
    // Half the wall thickness along dir when the wall is thinner than len;
    // len otherwise (and always when len > 2).
    float rayHitDistance(float len, const QVector3D& p, const QVector3D& dir);
    // Whether a triangle lies closer to p than dist; dist becomes the
    // smallest distance, outside whether p lies on its front side.
    bool collectTrianglesNear(const QVector3D& p, float& dist, bool& outside);
    // A vertical drop from p down to height z meets the model.
    bool dropHitsModel(const QVector3D& p, float z);
    // Places for the legs of a support standing on the model below foot;
    // count legs wanted. May lower foot (direct-below search only).
    std::vector<TailLeg> findTailLegs(QVector3D& foot, float topZ, bool withBall, float ballLength, float D,
                                      float s0, float s1, int count);
    // Which of the free rays (indices 0 to 7, ascending) carry the legs.
    static std::vector<int> chooseLegRays(const std::vector<int>& candidates, int count);

    // --- fields ------------------------------------------------------------------
    uint8_t raftTopCacheState = 0;
    float cachedRaftTop = 0.0f;
    bool prepared = false;
    bool refreshed = false;
    Model* model = nullptr;
    float symmetrySnapDistance = 0.0f;
    int modelId = -1;
    SupportGroup* group = nullptr;
    bool raftPresent = false;
    double sinMaxConnectAngle = 0.0;
    std::vector<TriangleRecord> triangleRecords;
    std::vector<QVector3D> triangleScratch;
    float baseZ = 0.0f;
    bool wholeModel = false;
    Box2f boundsXY;
    QuadTreeBase* pointTree = nullptr;
    std::vector<QuadTreeDataBase*> pointTreeItems;
    std::unique_ptr<DelaunayTriangulate> triangulator;
    std::unique_ptr<MinSpanningTree> spanningTree;
    float minPillarLength = 0.0f;
    float minLength = 0.0f;
    bool interactive = false;
    std::unique_ptr<DetermineSupPnt> determination;
    bool smallPillarEnabled = false;
    float smallPillarRadius = 0.0f;
    float smallPillarUpperDepth = 0.0f;
    float smallPillarLowerDepth = 0.0f;
    bool busy = false;
    Job* progressJob = nullptr;
    bool symmetryOn = false;
    float symmetryPoint[2] = {0.0f, 0.0f};
    QVector2D symmetryDir;
    QVector2D symmetryUnitDir;
    float collisionRadius = 0.0f;
    float clearance = 0.0f;
    float maxConnectAngle = 0.0f;
    QVector3D lastHitPoint;
    bool lastHitWasColumn = false;
    double tipLength = 0.0;
    SupportPart* partnerPillar = nullptr;
    bool partnerFootFree = false;

private:
    ModelContact mirrorContact_(const ModelContact& contact) const;
    // Triangles meeting the box (3D) or the XY rectangle at any height, into
    // triangleScratch.
    void collectInBox_(const QVector3D& min, const QVector3D& max);
    void collectInColumn_(const QVector2D& min, const QVector2D& max);
    // Stores the scratch triangles whose box (after turning by the frame
    // when turn is set) meets the ray box, and tests the rays against them.
    bool raysHitRecords_(const std::vector<QVector3D>& starts, const std::vector<QVector3D>& ends, bool turn,
                         const QVector3D& axis);
};
