#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVector3D>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "core/SupportSetPort.h"
#include "core/SupportUndoRecord.h"

class Model;
class SupportGroup;
class SupportPart;

// The controller of support editing: owns one support group per model (the
// list and the part edits the lower layers reach through SupportSetPort),
// the editing state and add kind, the mouse-event queue the render pass
// drains, the edit selection and the support undo list. Created on first
// use on the GUI thread.
class SupportSet : public QObject, public SupportSetPort
{
    Q_OBJECT
    Q_PROPERTY(int supportStateIndex READ getSupportStateIndex WRITE setSupportStateIndex NOTIFY
                   supportStateIndex_Notify)
    Q_PROPERTY(int supportTypeIndex READ getSupportTypeIndex WRITE setSupportTypeIndex NOTIFY
                   supportTypeIndex_Notify)
    Q_PROPERTY(bool bMagneticAttraction READ getBMagneticAttraction WRITE setBMagneticAttraction NOTIFY
                   bMagneticAttraction_Notify)
    Q_PROPERTY(bool supportStyleSwitch READ getSupportStyleSwitch WRITE setSupportStyleSwitch NOTIFY
                   supportStyleSwitch_Notify)
    Q_PROPERTY(bool mbRealTimeAddSup READ getMbRealTimeAddSup WRITE setMbRealTimeAddSup NOTIFY
                   mbRealTimeAddSup_Notify)
    Q_PROPERTY(bool bShowSupportGuideLine READ getBShowSupportGuideLine WRITE setBShowSupportGuideLine NOTIFY
                   bShowSupportGuideLine_Notify)
    Q_PROPERTY(int areaPointCount READ getAreaPointCount NOTIFY areaPointCount_Notify)
    Q_PROPERTY(int unsupportedPointCount READ getUnsupportedPointCount NOTIFY unsupportedPointCount_Notify)
public:
    static SupportSet* getInstance();
    ~SupportSet() override;

    // --- groups (SupportSetPort) ---------------------------------------------
    SupportGroup* getSupportGroup(int modelId) override;
    SupportGroup* findSupportGroup(int modelId) const override;
    void markModelDeleted(SupportGroup* group) override;
    void deleteSupportGroupsOf(int modelId) override;
    void retireSupportGroupsOf(int modelId) override;
    void deleteSupportGroup(SupportGroup* group) override;
    void copySupports(SupportGroup* destination, SupportGroup* source) override;
    void clearIfPending(SupportGroup* group) override;
    // Also moves each tip's model contact and the group's raft records by
    // the same edit, so that they stay where the parts went.
    void editParts(SupportGroup* group, const PartEdit& edit) override;
    void visitPartMeshes(SupportGroup* group, const std::function<void(const ElementMesh&)>& visit) override;
    bool visitModelPartMeshes(int modelId, const std::function<void(const ElementMesh&)>& visit) override;
    const Model* supportTemplate(const QString& shape) const override;
    QString editorState() const override { return state; }
    void prepareModelForEditing(int modelId) override;
    void restoreRealTimeAdd() override;

    // --- properties -----------------------------------------------------------
    int getSupportStateIndex() const { return supportStateIndex; }
    void setSupportStateIndex(int value);
    int getSupportTypeIndex() const { return supportTypeIndex; }
    void setSupportTypeIndex(int value);
    bool getBMagneticAttraction() const { return bMagneticAttraction; }
    void setBMagneticAttraction(bool value);
    bool getSupportStyleSwitch() const { return supportStyleSwitch; }
    void setSupportStyleSwitch(bool value);
    bool getMbRealTimeAddSup() const { return mbRealTimeAddSup; }
    void setMbRealTimeAddSup(bool value);
    bool getBShowSupportGuideLine() const { return bShowSupportGuideLine; }
    void setBShowSupportGuideLine(bool value);
    void loadPersistentFlags();

    // --- editing state (SupportSetState.cpp) ------------------------------------
    Q_INVOKABLE void setCurrentSupportStatus(const QString& newState);
    Q_INVOKABLE QString getState() const { return state; }
    // The add kind's name ("add-default", "add-perp", ...).
    QString addKindName() const override;
    // 1 outside support mode; 2 adding; 3 deleting or editing; 0 otherwise.
    int8_t currentModeCode() const;
    bool isPartHighlighted(SupportPart* part) const;
    void flushPendingRemovals() override;
    void refreshAllGroups();
    void addToEditSelection(int modelId, const std::vector<SupportPart*>& list);
    void removeFromEditSelection(int modelId, const std::vector<SupportPart*>& list);
    void clearEditSelection() override;
    // The parts marked in the state "delete" leave their groups, one undo
    // record per group, all undone in one step.
    void deleteSelectedParts();
    // Support parts of the whole scene, raft pieces not counted.
    Q_INVOKABLE int supportPartCount() const;
    // Raft pieces of the scene.
    Q_INVOKABLE int raftPartCount() const;

    // --- the "edit" state (SupportSetEdit.cpp) --------------------------------------
    // Writes the tip parameters remembered on entering "edit" back, so that
    // edits made there leave the parameters of new supports as they were.
    void restoreTipParameters();
    // The move gizmo leaves the joint it moved.
    void resetEditTarget();
    // The move gizmo on the joint, at its centre in the scene; as
    // resetEditTarget when the group's model is gone.
    void setEditTarget(SupportPart* joint, SupportGroup* group);
    // Grabs the gizmo arrow under the mouse: gizmoAxis becomes its axis
    // (and axisGrabPoint the point of the axis under the mouse), -1 for no
    // arrow, -2 for one that points almost along the view ray.
    void pickGizmoAxis();
    // The point of the grabbed axis through the edit target closest to the
    // mouse ray; the target's centre when they run parallel.
    QVector3D getCurrNearPntAxis() const;
    // Removes the hover ring.
    void clearHoverHint();
    // A dashed ring about the joint, facing the viewer, as the hover hint of
    // the picked model; hintPart becomes the joint. Without a valid pick or
    // with a view that cannot be inverted the hint goes instead.
    void showHoverRing(SupportPart* joint);
    // Whether "autoSupplement" is busy; the editor ignores the mouse then.
    static bool supplementRunning();

    // --- commands (SupportSetCommands.cpp) ----------------------------------------
    Q_INVOKABLE void clearAll();
    // Automatic supports for the selected visible models (all of them with
    // bSelectAll); addWhole_ lets supports land on the model.
    Q_INVOKABLE void autoSupport(bool addWhole_);
    Q_INVOKABLE void autoSupport() { autoSupport(true); }
    Q_INVOKABLE void switchSupportMode_Slot(bool enable);
    // -1 while an automatic run is queued or running; 0 when a selected
    // visible model has supports beyond its raft (asking first); 1 otherwise.
    int supportReplaceCheck();
    Q_INVOKABLE void tryToAutoSupport(bool addWhole_);
    // The suggested points the area selection holds, as last seen on the
    // GUI thread, and the model they are on (-1 none).
    int getAreaPointCount() const { return areaPointCount; }
    // The support points the last automatic runs left without a support;
    // the view marks them, and showing one brings it to the middle of the
    // view (an index past either end wraps).
    int getUnsupportedPointCount() const;
    Q_INVOKABLE void showUnsupportedPoint(int index);
    int areaPointModelId = -1;
    int areaPointCount = 0;

    // --- the area selection (SupportSetArea.cpp) ----------------------------------
    // An automatic run over the area took these parts out of the model's
    // group (any thread); they join the run's undo step when it ends.
    void holdAreaRemovals(int modelId, const std::vector<SupportPart*>& parts);
    // After an automatic run on the model: its removals join the undo list
    // and, when it is the area selection's model, the selection goes.
    void clearAreaSupportPoints(Model* model) override;
    // Parts taken out by runs not yet ended, per model id; undoMutex.
    QHash<int, std::vector<SupportPart*>> areaRemovals;
    Q_INVOKABLE void tryToClearAll();
    // Rebuilds the raft of every selected visible model with supports, in
    // the background ("updateRaftShape").
    Q_INVOKABLE void buildRafts();
    // Undo and redo of the support editor, for the side bar's buttons.
    Q_INVOKABLE void undoSupportEdit() { undo(); }
    Q_INVOKABLE void redoSupportEdit() { redo(); }

    // --- mouse (SupportSetMouse.cpp) ----------------------------------------------
    enum MouseEventCode : uint8_t { DoubleClick = 1, Press = 2, PressMove = 3, ReleaseMove = 4, Release = 5 };
    // An event of the view and where the mouse was when it came.
    struct QueuedMouseEvent
    {
        uint8_t code = 0;
        QPointF position;
    };
    void processQueuedMouseEvents(const PickAt& pickAt = PickAt()) override;
    Q_INVOKABLE bool OnWheelEvent(int delta_);

    // --- undo list (SupportSetUndo.cpp) -------------------------------------------
    void pushUndoRecord(const SupportUndoRecord& record) override;
    void undo() override;
    void redo() override;
    void initUndoRedoList() override;
    void clearUndoRedoList() override;
    void discardRecordsAfterCursor() override;
    void stepUndoCursorBack() override;
    bool lastRecordPairedWithNext() const override;

    // --- dragging supports by hand (SupportSetDrag.cpp) ----------------------------
    bool takeDragArmed() override;
    bool magneticSnapping() const override { return bMagneticAttraction; }
    bool takeNearestSuggestedPoint(SupportGroup* group, QVector3D& point) override;
    SupportPart* gizmoJoint() const override { return editTarget; }
    QVector3D gizmoAxisPoint() const override { return getCurrNearPntAxis(); }
    QVector3D gizmoLastPoint() const override { return axisGrabPoint; }
    void setGizmoLastPoint(const QVector3D& point) override { axisGrabPoint = point; }
    void moveGizmoToJoint(SupportPart* joint, SupportGroup* group, int axisMask) override;
    void leaveHubGizmoOn(SupportPart* joint, SupportGroup* group) override;
    void moveHoverRingTo(SupportPart* joint) override;
    // The group whose picked chain the mouse drags; null between drags.
    SupportGroup* dragGroup = nullptr;

    // --- picking supports for editing (SupportSetEditPicking.cpp) -------------
    SupportPart* hubGizmoJoint() const override { return gizmoPart; }
    void forgetHubGizmoJoint() override;
    void setGizmoJoint(SupportPart* joint, SupportGroup* group) override;
    int gizmoAxisUnderMouse() const override;
    void showMoveGizmo(const QVector3D& at, int axisMask) override;
    SupportPart* hoverHintPart() const override { return hintPart; }
    bool rememberedContactDepths(float& tip, float& smallUpper, float& smallLower) const override;
    void resetNearestSuggestedPoint() override;
    // The hover of the state "edit" (SupportSetMouse.cpp).
    void hoverInEditState_();

    // --- the keys of the 3D view (SupportSetState.cpp) ------------------------------
    void switchEditorState(const QString& state) override;
    void deleteMarkedSupports() override;
    void escapeEdit() override;

    // --- re-applying edited parameters (SupportSetCommands.cpp) -------------------
    std::vector<SupportPart*> multiSelectionOf(int modelId) const override;

    // --- fields -------------------------------------------------------------------
    QString state = QStringLiteral("add");
    int supportStateIndex = 0;
    int supportTypeIndex = 0;
    bool bMagneticAttraction = false;
    bool supportStyleSwitch = false;
    bool mbRealTimeAddSup = false;
    bool bShowSupportGuideLine = false;
    bool savedRealTimeAdd = false;
    // Template meshes by shape name, owned; made on the first request.
    mutable QMap<QString, Model*> partTemplates;
    // Parts selected in the state "edit", per model id.
    QHash<int, QSet<SupportPart*>> editSelection;
    bool secondClickPending = false;
    bool treeAddActive = false;
    bool pressActive = false;
    int pressButton = 0;
    int moveButtons = 0;
    int mouseModifiers = 0;
    int lastMouseX = 0;
    int lastMouseY = 0;
    SupportGroup* previewGroup = nullptr;
    // The tip parameters of new supports, remembered while in "edit".
    static constexpr int tipParamCount = 11;
    bool tipParamsSaved = false;
    float savedTipParams[tipParamCount] = {};
    // The joint the move gizmo moves and its group; the grabbed axis (-1
    // none, -2 refused, 0 x, 1 y, 2 z) and where it was grabbed. While
    // gizmoPart is set, resetting the target leaves the gizmo shown.
    bool editTargetActive = false;
    SupportPart* editTarget = nullptr;
    SupportGroup* editTargetGroup = nullptr;
    int gizmoAxis = -1;
    QVector3D axisGrabPoint;
    SupportPart* gizmoPart = nullptr;
    // The part that carries the hover ring.
    SupportPart* hintPart = nullptr;
    // The unit circle in the xy plane the hover ring is made from.
    std::vector<QVector3D> ringPoints;
    // The next edit drag records the parts before it moves them.
    bool dragArmed = false;
    // The mouse events queued since the last frame.
    QMutex mouseQueueMutex;
    std::vector<QueuedMouseEvent> mouseQueue;

    // The support undo list: records of one group at a time (a deletion over
    // several groups stores one chained record each), at most undoLimit.
    // undoCursor counts the records that are done. One lock keeps the GUI,
    // render and job threads that store, step and clear it apart.
    static constexpr size_t undoLimit = 50;
    std::deque<SupportUndoRecord> undoRecords;
    size_t undoCursor = 0;
    int undoGroup = -1;
    mutable std::recursive_mutex undoMutex;

signals:
    void supportStateIndex_Notify();
    void supportTypeIndex_Notify();
    void bMagneticAttraction_Notify();
    void supportStyleSwitch_Notify();
    void mbRealTimeAddSup_Notify();
    void bShowSupportGuideLine_Notify();
    // A support-mode entry was refused; the text says why.
    void supportModeRefusedSig(const QString& reason);
    void areaPointCount_Notify();
    void unsupportedPointCount_Notify();

public slots:
    void onSupportParaChanged(QString key, QString value);
    void onZLiftChanged();
    void onModelLoaded(Model* model);
    // Takes over the area selection's points after a pick or a clear.
    void refreshAreaPoints_Slot();
    void OnDoubleClick();
    void OnLeftMousePress(Qt::MouseButton button, Qt::KeyboardModifiers modifier);
    void OnLeftMousePressMove(Qt::MouseButtons button, Qt::KeyboardModifiers modifier);
    void OnLeftMouseReleaseMove();
    void OnLeftMouseRelease(Qt::MouseButton button, Qt::KeyboardModifiers modifier);
    void OnDoubleClick_delay();
    void OnLeftMousePress_delay();
    void OnLeftMousePressMove_delay();
    void OnLeftMouseReleaseMove_delay();
    void OnLeftMouseRelease_delay();

private:
    SupportSet();
    void connectWindow_();
    mutable std::once_flag templatesMade_;
    SupportGroup* findLocked_(int modelId) const;
    QList<SupportGroup*> takeGroupsOf_(int modelId);
    void queueMouseEvent_(uint8_t code);
    // Names of the templates that are missing or empty.
    QStringList brokenTemplates_() const;
    bool pickedModelValid_(Model** model) const;
    void leaveSupportMode_();
    // Every model's slice tables, unless a support run or the switch job
    // is using them.
    void resetSliceTables_();
    // A model is selected and shown, every model is chosen, or an area is
    // picked: automatic supports have something to work on.
    bool anyModelChosen_() const;
    // Undo or redo could bring parts of the model back.
    bool undoListHolds_(int modelId) const;
    // The gizmo, its joint and the hover ring let go of the group's parts,
    // which are about to be freed.
    void forgetEditHandlesIn_(SupportGroup* group);
    // Drops the area-selected points (any thread); the count follows on the
    // GUI thread.
    void clearAreaPoints_();
    // The model of the area selection's points, when it holds any.
    Model* areaSelectionModel_() const;
    // Stores the parts an area run took out, chained to the run's record.
    void storeAreaRemovals_(int modelId);
    // After an area pick of support parts: the edit selection becomes the
    // highlighted parts of every group.
    void takeAreaPickedParts_();
    void pressInDeleteState_();
    void pressInEditState_(bool ctrl);
    // The press of the "edit" state on a group: the sizes of the picked
    // support it loads into the parameters are not edits.
    void pressForEdit_(SupportGroup* group, bool ctrl);
    // A parameter change, told apart at the moment it is made: from the
    // GUI thread outside a press it may be an edit, otherwise it is a load.
    void routeParaChange_(const QString& key, const QString& value);
    void handleParaChange_(const QString& key, const QString& value, bool mayEdit);
    std::atomic<bool> pressLoadsSizes_{false};
    // Adding by hand: the press and hover while a tree grows, and the press
    // while a bridge waits for its far end.
    void pressWhileTreeGrows_();
    void hoverWhileTreeGrows_(bool moved);
    void pressInBridgeMode_();
    void fillRingPoints_();
    // The edit target's centre in the scene.
    QVector3D editTargetCentre_() const;
    // Copies the tip parameters of SupportPara into savedTipParams.
    void rememberTipParameters_();

    // Undo list steps, undoMutex held.
    void storeRecordLocked_(const SupportUndoRecord& record);
    void dropRedoTail_();
    void dropRecordsBeforeCursor_();
    void deleteUndoRedoFrontNode_();
    void eraseRecord_(size_t index, bool done);
    bool undoRecord_(const SupportUndoRecord& record);
    bool redoRecord_(const SupportUndoRecord& record);
    bool releaseRecordParts_(SupportUndoRecord& record, bool done);
};
