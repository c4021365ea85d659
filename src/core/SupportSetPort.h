#pragma once

#include <QList>
#include <QString>
#include <QMutex>
#include <QPointF>
#include <QVector>
#include <QVector3D>
#include <QtGlobal>

#include <functional>
#include <vector>

class ElementMesh;
class MeshElement;
class Model;
class QString;
class SupportGroup;
class SupportPart;
struct SupportUndoRecord;

// The supports of the scene's models as the layers below the support editor
// reach them: the group list, one group per model, and the few things the
// model code does to a group's parts. The support-mode controller (SupportSet)
// derives from it and is installed at start-up; until then the scene has no
// supports: no group is found or made and every edit does nothing.
class SupportSetPort
{
public:
    static SupportSetPort* instance();
    static void install(SupportSetPort* supports);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(SupportSetPort* (*maker)());

    virtual ~SupportSetPort();

    // The group of the model, made and listed when there is none (null only
    // where no supports exist at all).
    virtual SupportGroup* getSupportGroup(int modelId);
    // The same search without making one: null when there is none. The
    // render pass uses this one: groups are made off the render thread.
    virtual SupportGroup* findSupportGroup(int modelId) const;
    // Takes every group of the model out of the list and has it deleted on
    // its own thread (the render pass drops the groups of deleted models;
    // their GPU buffers go to GlReleaseQueue).
    virtual void retireSupportGroupsOf(int modelId);
    // A copy of the group list, taken under its lock.
    QList<SupportGroup*> groupsSnapshot() const;

    // The model of the group was marked deleted.
    virtual void markModelDeleted(SupportGroup* group);
    // Removes and deletes every group of the model.
    virtual void deleteSupportGroupsOf(int modelId);
    // Removes the group from the list and deletes it.
    virtual void deleteSupportGroup(SupportGroup* group);
    // Appends to destination a copy of every part of source.
    virtual void copySupports(SupportGroup* destination, SupportGroup* source);
    // Runs a clear that was put off while the view painted.
    virtual void clearIfPending(SupportGroup* group);

    // Hands every part's mesh elements and end points to edit, under the
    // group's mutex; each part is then marked for a new upload and its cached
    // boxes are dropped.
    using PartEdit = std::function<void(QVector<MeshElement*>& elements, QVector3D& start, QVector3D& end)>;
    virtual void editParts(SupportGroup* group, const PartEdit& edit);
    // Hands every part's mesh to visit, under the group's mutex.
    virtual void visitPartMeshes(SupportGroup* group, const std::function<void(const ElementMesh&)>& visit);
    // The same for the group of a model whose model is not deleted, found
    // by id: for jobs, which must not keep a group pointer of their own, as
    // the window may delete the group meanwhile. The group stays listed,
    // and so alive, until the visit ends. False when there is no such group.
    virtual bool visitModelPartMeshes(int modelId, const std::function<void(const ElementMesh&)>& visit);

    // Steps the support editor's own history (undo and redo in support mode).
    virtual void undo();
    virtual void redo();

    // The template model of a support shape ("Cylinder", "Sphere", ...) that
    // support parts are built from; null when there is none.
    virtual const Model* supportTemplate(const QString& shape) const;
    // The editing state: "add", "delete" or "edit".
    virtual QString editorState() const;

    // The support editor's undo list: appends after the cursor (dropping
    // what follows it), empties it, drops what follows the cursor, steps
    // the cursor back by one record, and rewinds the cursor without
    // emptying the list.
    virtual void pushUndoRecord(const SupportUndoRecord& record);
    virtual void clearUndoRedoList();
    virtual void discardRecordsAfterCursor();
    virtual void stepUndoCursorBack();
    virtual void initUndoRedoList();

    // Unselects the parts selected for editing in every group.
    virtual void clearEditSelection();
    // Destroys the real-time preview's parts and forgets the highlight list
    // (GUI thread).
    virtual void flushPendingRemovals();
    // Drains the mouse events queued since the last frame; the render pass
    // calls it in support mode after its pick step, render mutex held.
    // pickAt (when given) moves the view's mouse to a position and picks
    // there, so that each event acts on the pick of where it happened.
    using PickAt = std::function<void(const QPointF&)>;
    virtual void processQueuedMouseEvents(const PickAt& pickAt = PickAt());

    // Enters support mode for a model the support engine has not prepared
    // yet (the operation "switchToSupMode", not recorded).
    virtual void prepareModelForEditing(int modelId);
    // After an automatic run: the real-time adding the run switched off is
    // switched back on as it was, without notice.
    virtual void restoreRealTimeAdd();
    // After an automatic run on the model of the area selection: its
    // selected support points are dropped.
    virtual void clearAreaSupportPoints(Model* model);

    // One group per model that has supports; owned by the implementation.
    // The GUI, job and render threads all read it: changes and searches
    // hold groupListMutex.
    QList<SupportGroup*> supportGroups;
    mutable QMutex groupListMutex;
    // Colour of unselected support parts, 0xRRGGBB (the "supportColor"
    // default until the settings are read).
    quint32 supportColorRgb = 0xacc8c8;
    // Parts of an addition in progress or of the real-time preview: shown,
    // but not part of the saved supports.
    std::vector<SupportPart*> highlightParts;
    // Editing state the support groups read and clear: a bridge or a tree
    // addition takes further clicks; the model of the edit in progress.
    bool bridgeMode = false;
    bool treeContinuation = false;
    int currentModelId = -1;

    // --- picking supports for editing ----------------------------------------
    // What a press in the "edit" state picked (0 nothing; the drag
    // dispatches on it).
    int dragKind = 0;
    // A picked chain joins or leaves the supports selected with Control.
    virtual void addToEditSelection(int /*modelId*/, const std::vector<SupportPart*>& /*list*/) {}
    virtual void removeFromEditSelection(int /*modelId*/, const std::vector<SupportPart*>& /*list*/) {}
    // The joint a hub drag left the vertical gizmo on (null: none), and
    // forgetting it (its highlight goes too).
    virtual SupportPart* hubGizmoJoint() const { return nullptr; }
    virtual void forgetHubGizmoJoint() {}
    // The joint the move gizmo works on, without grabbing an axis.
    virtual void setGizmoJoint(SupportPart* /*joint*/, SupportGroup* /*group*/) {}
    // The move gizmo: the axis under the mouse (-1 none, 0 x, 1 y, 2 z) and
    // showing it at a scene point with an axis mask (4 x, 1 y, 2 z).
    virtual int gizmoAxisUnderMouse() const { return -1; }
    virtual void showMoveGizmo(const QVector3D& /*at*/, int /*axisMask*/) {}
    // The hover ring around a joint: the part carrying it, showing it on a
    // joint and removing it.
    virtual SupportPart* hoverHintPart() const { return nullptr; }
    virtual void showHoverRing(SupportPart* /*joint*/) {}
    virtual void clearHoverHint() {}
    // The tip and small-pillar contact depths the panel showed when the
    // "edit" state was entered; false when none were remembered.
    virtual bool rememberedContactDepths(float& /*tip*/, float& /*smallUpper*/, float& /*smallLower*/) const
    {
        return false;
    }
    // The next area-selection pass forgets its nearest suggested point.
    virtual void resetNearestSuggestedPoint() {}

    // --- adding supports by hand ----------------------------------------------
    // The name of the current add kind ("add-default", "add-layer", ...).
    virtual QString addKindName() const { return QStringLiteral("add-default"); }
    // Where tree branches join the trunk the single-support placer built
    // last; treeAnchorKnown says that placement made one.
    QVector3D treeAnchor;
    bool treeAnchorKnown = false;
    // The centre of the joint a bridge starts from.
    QVector3D bridgeAnchor;
    // The tip touch depth as it was when the "edit" state was entered.
    float rememberedTipTouchDepth = 0.0f;

    // --- dragging supports by hand ---------------------------------------------
    // True once, for the first drag step after a press armed the drag: that
    // step records the parts as they were.
    virtual bool takeDragArmed() { return false; }
    // The newest undo record waits for the record that ends its drag.
    virtual bool lastRecordPairedWithNext() const { return false; }
    // Tips follow the suggested support points (magnetic snapping).
    virtual bool magneticSnapping() const { return false; }
    // With snapping: the suggested point the last pick found near the
    // cursor (model frame), taken once; otherwise asks the next pick to
    // look for one and answers false.
    virtual bool takeNearestSuggestedPoint(SupportGroup* /*group*/, QVector3D& /*point*/) { return false; }
    // The joint under the move gizmo (null: none), the point of the grabbed
    // axis nearest the mouse, and where the previous gizmo step got to.
    virtual SupportPart* gizmoJoint() const { return nullptr; }
    virtual QVector3D gizmoAxisPoint() const { return QVector3D(); }
    virtual QVector3D gizmoLastPoint() const { return QVector3D(); }
    virtual void setGizmoLastPoint(const QVector3D& /*point*/) {}
    // The gizmo moves on to a joint a drag rebuilt (arrows of axisMask,
    // 4 x, 1 y, 2 z), without arming a new drag.
    virtual void moveGizmoToJoint(SupportPart* /*joint*/, SupportGroup* /*group*/, int /*axisMask*/) {}
    // A hub drag leaves the vertical gizmo on the joint it rebuilt.
    virtual void leaveHubGizmoOn(SupportPart* /*joint*/, SupportGroup* /*group*/) {}
    // The hover ring moves to a joint a drag rebuilt.
    virtual void moveHoverRingTo(SupportPart* /*joint*/) {}
    // --- the keys of the 3D view in support mode ------------------------------
    // A, D, E: the editing state, as the side bar's buttons set it.
    virtual void switchEditorState(const QString& /*state*/) {}
    // Delete: in the state "delete", the marked supports go.
    virtual void deleteMarkedSupports() {}
    // Escape: unfinished additions are dropped; in "edit" the state starts
    // over.
    virtual void escapeEdit() {}
    // --- re-applying edited support parameters --------------------------------
    // The parts picked with Ctrl in "edit" for the model, in the order of
    // the editor's selection set; none until the editor is installed.
    virtual std::vector<SupportPart*> multiSelectionOf(int /*modelId*/) const { return {}; }
};
