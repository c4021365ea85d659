#pragma once

#include <QList>
#include <QMutex>
#include <QSet>
#include <QVector>
#include <QVector2D>
#include <QVector3D>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "core/Box2f.h"
#include "core/ModelSetHold.h"
#include "jobs/Job.h"
#include "support/ModelContact.h"

class Model;
class QMatrix4x4;
class SupportEngine;
class SupportPart;

// One outline of the raft foot.
struct RaftOutline
{
    std::vector<QVector2D> polygon;
    bool outer = true;
    Box2f bounds;
};

// A top tip ending on a pillar's body: where it starts, how far along the
// pillar it ends (from the pillar's start, as a share of its length) and its
// sizes.
struct TipOnPillar
{
    QVector3D start;
    float along = 0.0f;
    float sizeStart = 0.0f;
    float sizeEnd = 0.0f;
    float touchDepthStart = 0.0f;
};

// All support parts of one model, identified by the model's id. Owned by
// SupportSet; it owns its parts and its automatic-support engine. Parts are
// never linked to each other: which parts form one support is derived from
// their end points, within `tolerance` on every axis.
//
// The group is also the job that fills it with automatically generated
// supports (exec on the job thread, supportAddDone_Slot where the group was
// made).
//
// `mutex` guards `parts` and their geometry; where both are taken the
// model's mutex comes first. It is not recursive, and none of the operations
// that lock it calls another that does.
class SupportGroup : public Job
{
    Q_OBJECT
public:
    explicit SupportGroup(int modelId);
    ~SupportGroup() override;

    // --- parts (building, lists, transforms) --------------------------------
    // Builds a part of the type between the two points from its template
    // mesh and appends it; without sizesGiven the radii come from the
    // support parameters. Null for an unknown type (raft pieces included),
    // a missing template or radii the builder cannot use.
    SupportPart* addPart(int type, const QVector3D& start, const QVector3D& end, bool sizesGiven = false,
                         float sizeStart = 0.0f, float sizeEnd = 0.0f);
    // Deletes every part under the mutex, empties the raft outlines and
    // clears the pending-clear request.
    void clearParts();
    // Removes every part; once the view paints, the render pass does it.
    void clearSupports();
    // Every vertex and end point v becomes m(v) - m(0) + origin.
    void transformParts(const QMatrix4x4& m, const QVector3D& origin);
    // Turns every vertex and end point about z by angle (radians) and moves
    // it by origin.
    void rotateParts(double angle, const float origin[2]);
    // Appends a copy of every part of other.
    void copySupportsFrom(SupportGroup* other);
    // For a job that needs the group empty: waits (asking the view for a
    // frame) until a clear put off to the render pass has been done, at
    // most limitMs; after that the clear is done here, under the render
    // mutex, so that no frame draws the parts meanwhile.
    void waitForPendingClear(int limitMs = pendingClearWaitMs);
    static constexpr int pendingClearWaitMs = 5000;
    // After a project load, with mutex held: small pillars stored bottom
    // first are turned upright, and files of the older part numbering
    // (no top contact balls) are renumbered.
    void normalizeLoadedParts();
    // Lets the engine place one support; a preview keeps the new parts in
    // pendingAdded, otherwise they get an undo record.
    void addSingleSupport(const QVector3D& point, const QVector3D& direction, bool preview);
    // Puts parts an undo took out back at the end of the list.
    void reinsertParts(const std::vector<SupportPart*>& list);
    void removePart(SupportPart* part, bool deletePart);
    void removeParts(const std::vector<SupportPart*>& list, bool deleteParts);
    // Under the mutex: appends one part, or several in list order.
    void appendPart(SupportPart* part);
    void appendParts(const std::vector<SupportPart*>& list);

    // --- selection ------------------------------------------------------------
    // Called with mutex held.
    void removePartsOf(const QVector<SupportPart*>& list, bool remove, bool deleteParts);
    void removeSelection(bool deleteParts);
    void clearSelection();
    void dropFromSelection(const QVector<SupportPart*>& range);
    void unhighlightSelection(bool forget);

    // --- previews of the editor -----------------------------------------------
    void abandonPendingEdit(bool stepUndo);
    // True when nothing was removed.
    bool abandonTreePreview();

    // --- queries --------------------------------------------------------------
    bool containsAllParts(const QVector<SupportPart*>& list) const;
    // Some part stands on the platform (or nothing is known about the model).
    bool reachesPlatform() const;
    bool isVerticalPillar(const SupportPart* part) const;
    bool pointOnVerticalPillar(const QVector3D& p) const;
    bool pointOnPillar(const QVector3D& p, const SupportPart* pillar) const;
    bool pointInRaftOutline(const QVector2D& p) const;

    // --- connectivity (callers hold mutex) --------------------------------
    // Highlights and collects the not yet highlighted structure attached to
    // the part(s); the release walk clears the highlighted structure.
    void collectConnectedParts(SupportPart* part, QVector<SupportPart*>& out);
    void collectConnectedParts(const QVector<SupportPart*>& from, QVector<SupportPart*>& out);
    void releaseConnectedParts(SupportPart* part, QVector<SupportPart*>& out);
    void releaseConnectedParts(const QVector<SupportPart*>& from, QVector<SupportPart*>& out);
    bool pointIsHeld(const QVector3D& p, bool checkHighlightedEnds) const;
    bool pillarTopIsFree(const SupportPart* pillar) const;
    bool isPillarEndTaken(const SupportPart* pillar) const;
    bool hasTipEndingAt(const SupportPart* part) const;
    bool hasNoJointAtEnd(const SupportPart* part) const;
    bool endLiesOnPillar(const SupportPart* part, const SupportPart* pillar, bool useEnd) const;
    bool jointAttachments(SupportPart* joint, std::vector<SupportPart*>& out);
    void tipsOnPillar(const SupportPart* pillar, std::vector<TipOnPillar>& out);
    // Locks mutex: where raft pads go, the feet of pillars that end on no joint.
    void freePillarFeet(std::vector<QVector2D>& out);
    SupportPart* findJointNearCursor(SupportPart* fallback) const;
    SupportPart* verticalPillarAtPartEnd(const SupportPart* part, bool useEnd) const;
    SupportPart* verticalPillarThrough(const SupportPart* part, bool useEnd) const;

    // --- cross braces -----------------------------------------------------------
    // Braces the pillar from top to bottom to the best vertical neighbour
    // within supportCrossWidth; returns that neighbour or null.
    SupportPart* addCrossBraces(const QVector3D& top, const QVector3D& bottom, SupportPart* pillar,
                                std::vector<SupportPart*>& out);
    // The zig-zag of slanted pillars between pillars A and B.
    void buildBraceZigzag(const QVector3D& topA, const QVector3D& bottomA, const QVector3D& topB,
                          const QVector3D& bottomB, const float radius[2], std::vector<SupportPart*>& out);

    // --- hit tests and geometry queries -------------------------------------
    bool cursorSurfacePoint(QVector3D& point, QVector3D& normal);
    bool snapToHoveredTriangle(const QVector3D& point, QVector3D& projection, QVector3D& normal) const;
    bool dragPlaneDelta(QVector3D& delta, QVector3D& hit) const;
    bool findModelHit(const QVector3D& from, const QVector3D& to, float radius, QVector3D& hit,
                      float& distance) const;
    // 0: no joint at the pillar's end; 1: a joint with a tail tip; 2: a joint.
    int jointKindAtPillarEnd(const SupportPart* pillar) const;
    void gatherPillarBranches(SupportPart* central, QVector<SupportPart*>& selection,
                              std::vector<SupportPart*>& out);
    // Lock mutex: the union of every part's box.
    void footprintBox2D(Box2f& box);
    void boundingBox3D(QVector3D& min, QVector3D& max);
    // The outlines of the raft foot at platform level, from the raft pieces.
    void collectRaftOutlines();
    // The same at a platform level the caller read (see RaftBuilder::build).
    void collectRaftOutlines(float platformLevel);
    void collectTipContacts(QVector<ModelContact>& out) const;
    // The raft record of a project file (five floats, size 20 bytes).
    std::unique_ptr<float[]> projectParamBlock(int& size);

    // --- raft strips and pads -------------------------------------------------
    // The 36 vertices of one strip from foot a to foot b at platform level.
    void buildRaftStrip(const QVector2D& a, const QVector2D& b, std::vector<QVector3D>& positions,
                        std::vector<QVector3D>& normals);
    // The same at a platform level the caller read (see RaftBuilder::build).
    void buildRaftStrip(const QVector2D& a, const QVector2D& b, float level, std::vector<QVector3D>& positions,
                        std::vector<QVector3D>& normals);
    // Appends one pad standing on z = 0 and centred on the origin.
    static void buildRaftPad(std::vector<QVector3D>& positions, std::vector<QVector3D>& normals);

    // --- the automatic-support job --------------------------------------------
    // Readies the group for a run: its progress, text and completion go to
    // the view and to supportAddDone_Slot (connected once however often this
    // runs), and the engine learns whether supports may land on the model.
    void prepareAutoSupportRun(bool wholeModel);
    void exec() override;
    // Builds a raft under a model that has no supports yet.
    void buildRaftOnly();
    // The model of the group: the engine's, else the scene's by id.
    Model* model() const;

    int modelId;
    // The automatic support engine; owned.
    SupportEngine* engine = nullptr;
    // Guarded by mutex; taken after the owning model's mutex where both are.
    QList<SupportPart*> parts;
    // Highlighted parts the user picked; not owning.
    QVector<SupportPart*> selection;
    // A clear was requested while the view renders; done by the render pass.
    std::atomic<bool> clearPending{false};
    // Set when the owning model is marked deleted.
    std::atomic<bool> modelDeleted{false};
    // Where an edit drag started.
    QVector3D dragAnchor;
    // Box of the raft (empty: no raft) and its thickness.
    Box2f raftBox;
    float raftThickness = 0.0f;
    // The raft outlines the raft builder worked from (after a skate build:
    // the raft foot of each island) and one box per outline.
    std::vector<std::vector<QVector2D>> raftPolygons;
    std::vector<Box2f> raftPolygonBoxes;
    QMutex mutex;
    // Gathered by gatherPillarBranches: per branch its far end, radius there
    // and height, and the tips it carries.
    std::vector<QVector3D> branchEnds;
    std::vector<float> branchRadii;
    std::vector<float> branchLevels;
    std::vector<std::vector<TipOnPillar>> branchTips;
    QSet<SupportPart*> linkedParts;
    // Tips gathered by tipsOnPillar.
    std::vector<SupportPart*> movedTips;
    float tolerance = 0.004f;
    float tolerance2 = 0.003f;
    // The platform's z in the group's frame: -(model z) - support lift.
    float platformLevel = 0.0f;
    // Bridge state of the editor.
    SupportPart* pendingBridgeA = nullptr;
    SupportPart* pendingBridgeB = nullptr;
    SupportPart* bridgeJoint = nullptr;
    // Pillars found by jointAttachments and the tips of the last of them.
    std::vector<SupportPart*> jointPillars;
    std::vector<TipOnPillar> jointPillarTips;
    // Parts a preview placement added.
    std::vector<SupportPart*> pendingAdded;
    // The parts the last automatic run added; the completion slot gives
    // them one undo record.
    std::vector<SupportPart*> runAddedParts;
    SupportPart* treePreview[4] = {nullptr, nullptr, nullptr, nullptr};
    std::vector<RaftOutline> raftOutlines;
    // The support-mode entry job recomputes the support points and raft
    // outlines; additions at the cursor wait.
    bool busy = false;

    // --- hand editing: what a press in the "edit" state picked --------------
    // Filled by the chain selectors at the press, read by the drag handlers
    // and the parameter re-application.
    // The parts the last drag step made.
    std::vector<SupportPart*> editParts;
    // How deep the start of the pressed tip, tail or small pillar lies below
    // the model surface, along the part's axis; the small pillar's lower end
    // has its own.
    float tipContactOffset = 0.0f;
    float tailContactOffset = 0.0f;
    float smallPillarContactOffset = 0.0f;
    float smallPillarLowerContactOffset = 0.0f;
    // The small pillar being dragged, the joint at its free end (null when
    // none) and its fixed end point.
    SupportPart* smallPillar = nullptr;
    SupportPart* smallPillarJoint = nullptr;
    QVector3D smallPillarAnchor;
    // The pillar a dragged slanted pillar joins, and whether the slanted
    // pillar's end (not its start) lies on it.
    SupportPart* branchHost = nullptr;
    bool branchEndIsEnd = false;
    // The pillar hanging from a pressed hub joint, and the top tips ending
    // at the hub.
    SupportPart* hubPillar = nullptr;
    std::vector<SupportPart*> hubTips;
    // One flag per gathered branch: its level is the hub's height, so its
    // top follows the hub. branchTopLevel: the highest level of the others,
    // else the hub height.
    std::vector<bool> branchTopFollows;
    float branchTopLevel = 0.0f;
    // Where braces rebuilt after a drag start, as a height.
    float braceStartHeight = 0.0f;
    // The dragged support has no tail tip; a pillar drag keeps the heights
    // of the central pillar.
    bool standsOnPlatform = false;
    bool keepPillarHeights = false;
    // The press looked at the model from below: the pressed part itself is
    // picked, not the joint near the cursor.
    bool viewFromBelow = false;
    // Drag steps still to skip after a magnetic snap.
    int dragSkip = 0;
    // Sizes of the picked support, used instead of the parameters when
    // found.
    float rememberedTailBallRadius = 0.0f;
    bool tailBallRadiusFound = false;
    float rememberedTipUpRadius = 0.0f;
    bool tipUpRadiusFound = false;
    float rememberedTipDownRadius = 0.0f;
    bool tipDownRadiusFound = false;
    // Flat bars next to a picked tapered bar: the straight and the tapered
    // one of each bar type (index 0: type 10, 1: type 11).
    SupportPart* straightFlatBars[2] = {nullptr, nullptr};
    SupportPart* taperedFlatBars[2] = {nullptr, nullptr};

    // --- hand editing: picking chains in the "edit" state --------------------
    // A press on the hovered support part: picks its chain by the part's
    // type, sets the edit kind and the panel tab; with multiSelect (Control)
    // the chain joins or leaves the multi-selection.
    void onEditPress(bool multiSelect);
    // Hover in the "edit" state: 1 when a joint carrying a tail tip or a
    // vertical pillar's top is (or stays) ringed, else 0.
    int hoverJoint();
    // The chain selectors fill chain from the part (null: the hovered part);
    // with load the picked support's sizes go into the parameter panel.
    // True when they picked something (they then set the edit kind).
    bool selectTopTipChain(QVector<SupportPart*>& chain, SupportPart* from, bool load, bool refreshPreview);
    bool selectTailTipChain(QVector<SupportPart*>& chain, SupportPart* from, bool load, bool refreshPreview);
    bool selectPillarChain(QVector<SupportPart*>& chain, SupportPart* from, bool load);
    bool selectBaseChain(QVector<SupportPart*>& chain, SupportPart* from, bool load);
    bool selectPillarFootChain(QVector<SupportPart*>& chain, SupportPart* from, bool load);
    bool selectSmallPillarChain(QVector<SupportPart*>& chain, SupportPart* from, bool load);
    // The joint selectors fill `selection`; false when the joint is not of
    // their kind (null: the hovered part).
    bool selectHubJoint(SupportPart* joint);
    bool selectTailJoint(SupportPart* joint);
    bool selectSmallPillarJoint(SupportPart* joint);
    // The hovered slanted pillar, by the end nearer the cursor.
    bool selectBranchEnd();
    // The hovered tapered flat bar and its crossed partner.
    bool selectFlatBars();
    // The hovered part alone (a raft piece); the edit kind stays.
    void selectSinglePart();
    // The support part under the cursor, null when none of this group.
    SupportPart* hoveredPart() const;
    // The camera looks at the model from below, within supportHiddenAngle.
    static bool viewIsFromBelow();
    // Undo around edits: the highlighted parts become the selection, lose
    // their highlight and are appended to out as one list; the end of an
    // edit drag (its release) gives the parts it made, those still in the
    // group, the record that pairs with the one its first step stored; a
    // replayed selection.
    void detachHighlightedParts(std::vector<std::vector<SupportPart*>>& out);
    void finishEditDrag();
    void reselectParts(const std::vector<SupportPart*>& list);

    // --- adding supports by hand ---------------------------------------------
    // The hover step of the "add" state: the previous hover preview goes and
    // the current add kind builds a new one at the cursor; it becomes the
    // editor's preview list.
    void previewAtCursor();
    // One support at the cursor, handed to the engine's placer with the
    // cursor's point and direction; nothing while busy. A preview keeps the
    // new parts in pendingAdded, otherwise they get an undo record.
    void addSupportAtCursor(bool preview);
    // Supports along the model's cross-section at the cursor height.
    void previewLayerSupports(bool preview);
    // Hover and press while a tree grows: a branch from the cursor to the
    // trunk's joint, previewed, then kept as one undo step.
    void previewTreeBranch();
    void commitTreeBranch();
    // A bridge in the "edit" state: a double click on a tip or joint starts
    // it, the hover previews a tip from the cursor to that joint and a
    // press keeps it.
    void beginBridge();
    void previewBridge();
    void commitBridge();
    // Called for every group when the add kind changes.
    void abandonBracePreview();
    void abandonLinePreview();
    // The cursor's point and the direction a support there is placed along:
    // straight down where the model face lets one hang, else the normal.
    bool cursorPointAndDirection(QVector3D& point, QVector3D& direction);

    // The last point the bridge preview reached on the model.
    QVector3D lastBridgePoint;
    // 1 after a kept bridge; every press that keeps none lowers it.
    int bridgeClicks = 0;

    // --- hand editing: dragging the picked support -----------------------------
    // One drag step of the picked chain, by the controller's drag kind.
    void onSelectionDrag();
    void dragTopTip();
    void dragTailTip();
    void dragTailJoint();
    void dragHubJoint();
    void dragBranchEnd();
    void dragSmallPillarEnd();
    // One step of the joint under the move gizmo along the grabbed axis.
    void moveJointAlongAxis();
    // Moves the whole support sideways; baseOrFoot when a base or a foot
    // was pressed (such a support never lands on the model).
    void dragPillar(bool baseOrFoot);
    // One part to be made by a pillar drag.
    struct PartPlan
    {
        QVector3D start;
        int type = 0;
        QVector3D end;
        float sizeStart = 0.0f;
        float sizeEnd = 0.0f;
        float touchDepthStart = 0.0f;
        float touchDepthEnd = 0.0f;
        float tiltAngle = 0.0f;
        ModelContact contact;
        bool contactValid = false;
    };
    // Plans the pillar from top down to landing with its joint and tail
    // legs; false when it would cut the model or no legs are found.
    bool landPillarOnModel(const QVector3D& top, const QVector3D& landing, SupportPart* pillar,
                           std::vector<PartPlan>& plan);

signals:
    void statusBatChangeSig();

public slots:
    void supportAddDone_Slot(Job* job);

private:
    // Taken when a run is queued and let go at its end: the user may delete
    // the model while the run reads its mesh, and a frame must not free it
    // under the run. Empty between runs.
    std::optional<ModelSetHold> sceneHold_;
    // Tells the user how many points the finished run left without a tip.
    void reportPointsWithoutTip_();
    // Lifts the model over a raft that thick at least; returns the platform
    // level under it.
    float raiseOverRaft_(Model* owner, float raftThickness);
    // The outlines of the raft pieces' section at level (group frame).
    std::vector<RaftOutline> raftFootOutlines_(float level);
    // What says where the raft lies, copied together; called with mutex held.
    struct RaftRecords
    {
        Box2f box;
        float thickness = 0.0f;
        std::vector<RaftOutline> outlines;
        std::vector<std::vector<QVector2D>> polygons;
        std::vector<Box2f> polygonBoxes;
    };
    RaftRecords raftRecords_() const;
    // The support editor lets go of the parts about to be freed.
    void releaseEditorHandles_(const std::vector<SupportPart*>& leaving);
    // The two connectivity walks share one visit; `collect` picks the filter
    // and the marking.
    void walk_(const QVector<SupportPart*>& from, QVector<SupportPart*>& out, bool collect);
    void visit_(SupportPart* part, int asType, QVector<SupportPart*>& out, bool collect);
    void visitPillar_(SupportPart* part, bool vertical, QVector<SupportPart*>& out, bool collect);
    void sweepJoints_(QVector<SupportPart*>& out, bool collect);
    bool passes_(const SupportPart* part, bool collect) const;
    void mark_(SupportPart* part, bool collect);
    // Hands the parts appended since `before` to the preview or the undo list.
    void keepAddedParts_(int before, bool preview);
    void recordBranch_(const QVector3D& farEnd, float radius, float level, std::vector<TipOnPillar> tips);
    // Dragging: the parts a step replaces leave the group, recorded for undo
    // on the first step of a drag and deleted on later ones.
    void takeOutForDrag_(const std::vector<SupportPart*>& old);
    // The new parts become the highlighted selection.
    void selectDragResult_(const std::vector<SupportPart*>& made);
    // The cursor in the model frame, snapped onto the hovered triangle when
    // possible; false when no model is known.
    bool dragCursorPoint_(QVector3D& point, QVector3D& normal, bool& snapped) const;
    // A new part copying the sizes, depths, tilt and contact of a plan.
    SupportPart* buildPlanned_(const PartPlan& plan);
    // A top tip from start to end as a copy of old (sizes, depth, contact)
    // with its tilt recomputed.
    SupportPart* rebuildTopTip_(const SupportPart* old, const QVector3D& start, const QVector3D& end);
    // Tips from their records on a pillar rebuilt from its start counterpart
    // `from` to `to`.
    void rebuildTipsOn_(const std::vector<TipOnPillar>& tips, const QVector3D& from, const QVector3D& to,
                        std::vector<SupportPart*>& made);
    // Braces from the pillar between top and bottom to every linked part.
    void braceLinkedParts_(const QVector3D& top, const QVector3D& bottom, float radius,
                           std::vector<SupportPart*>& made);

    // --- re-applying edited support parameters --------------------------------
    // (SupportGroupParaEdit.cpp, SupportGroupRebuild.cpp)
public:
    // The editor's reaction to a changed parameter in "edit": the picked
    // chain, else every support of the model's multi-selection, is rebuilt
    // with the value; one paired undo step records it.
    void applyEditedPara(const QString& key, const QString& value);
    // The raft record of a project file: raft box minimum x, maximum x,
    // minimum y, maximum y and raft thickness; taken only when all five lie
    // within +-1e6.
    void restoreRaftBox(const float* record);

    // Each replaces the parts of the chain the value concerns by new parts
    // (the chain then points at them) and reports them in removedNow and
    // addedNow; a change below 0.001 does nothing.
    void rebuildTip(const QString& key, float value, QVector<SupportPart*>& chain);
    void rebuildContactBall(const QString& key, float value, QVector<SupportPart*>& chain);
    void rebuildTouchDepth(const QString& key, float value, QVector<SupportPart*>& chain);
    // handleConnectors: the slanted pillars ending on the pillar are rebuilt
    // here (a single picked support) rather than by the connector merge.
    void rebuildMiddlePillar(const QString& key, float value, QVector<SupportPart*>& chain, bool handleConnectors);
    void rebuildSmallPillarDiameter(float value, QVector<SupportPart*>& chain);
    void rebuildSmallPillarContact(const QString& key, float value, QVector<SupportPart*>& chain);
    void rebuildBase(const QString& key, float value, QVector<SupportPart*>& chain);
    void rebuildRaft(const QString& key, float value, QVector<SupportPart*>& chain);

    // Parts one rebuild took out and made, and per rebuild that changed
    // something a copy of each; the out-taken parts stay alive for undo.
    std::vector<SupportPart*> removedNow;
    std::vector<SupportPart*> addedNow;
    std::vector<std::vector<SupportPart*>> removedLists;
    std::vector<std::vector<SupportPart*>> addedLists;
    // Slanted pillars of a multi-selection's pillar chains, each once, in
    // the order found; rebuilt together after every pillar.
    QVector<SupportPart*> connectorSet;

private:
    enum class ParaFamily { none, tip, contactBall, touchDepth, middle, smallPillarDiameter, smallPillarContact,
                            base, raft };
    static ParaFamily paraFamilyOf_(const QString& key);
    void rebuildChain_(ParaFamily family, const QString& key, const QString& valueText, float value,
                       QVector<SupportPart*>& chain, bool picked);
    bool collectMultiChain_(ParaFamily family, SupportPart* from, QVector<SupportPart*>& chain);
    void mergeConnectors_();
    void recordParaEdit_();
    // Makes the new part, takes old out of parts (alive) and puts the new
    // one in its place in the chain; null, leaving old alone, when the new
    // part cannot be built.
    SupportPart* replacePart_(QVector<SupportPart*>& chain, SupportPart* old, int type, const QVector3D& start,
                              const QVector3D& end, float sizeStart, float sizeEnd, bool highlight);
    // The bookkeeping of a replacement whose new part is already built.
    void takePlace_(QVector<SupportPart*>& chain, SupportPart* old, SupportPart* fresh, bool highlight);
    SupportPart* replaceTip_(QVector<SupportPart*>& chain, SupportPart* old, const QVector3D& start,
                             float sizeStart, float sizeEnd, float touchDepth);
    SupportPart* verticalPillarAround_(const QVector3D& p, float tolerance) const;
};
