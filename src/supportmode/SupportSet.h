#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <list>
#include <mutex>
#include <vector>

#include "core/SupportSetPort.h"
#include "core/SupportUndoRecord.h"

class Model;
class SupportGroup;
class SupportPart;

// The controller of support editing; owns one support group per model (the
// list and the part edits the lower layers reach through SupportSetPort).
// Created on first use on the GUI thread.
class SupportSet : public QObject, public SupportSetPort
{
    Q_OBJECT
public:
    static SupportSet* getInstance();

    // The first group with that model id, created and appended when there
    // is none (never null).
    SupportGroup* getSupportGroup(int modelId) override;
    // The same search without creating: null when there is none.
    SupportGroup* findSupportGroup(int modelId) const override;

    void markModelDeleted(SupportGroup* group) override;
    void deleteSupportGroupsOf(int modelId) override;
    void retireSupportGroupsOf(int modelId) override;
    void deleteSupportGroup(SupportGroup* group) override;
    void copySupports(SupportGroup* destination, SupportGroup* source) override;
    void clearIfPending(SupportGroup* group) override;
    void editParts(SupportGroup* group, const PartEdit& edit) override;
    void visitPartMeshes(SupportGroup* group, const std::function<void(const ElementMesh&)>& visit) override;

    // Step the support editor's own history, which undo and redo use while
    // the view is in support mode.
    void undo() override;
    void redo() override;

    const Model* supportTemplate(const QString& shape) const override;
    QString editorState() const override { return state; }
    void pushUndoRecord(const SupportUndoRecord& record) override;
    void clearUndoRedoList() override;
    void discardRecordsAfterCursor() override;
    void stepUndoCursorBack() override;
    void initUndoRedoList() override;
    void prepareModelForEditing(int modelId) override;
    void restoreRealTimeAdd() override;

    // The editing state: "add", "delete" or "edit".
    QString state = QStringLiteral("add");
    // Real-time adding, and its value while automatic work has it off.
    bool mbRealTimeAddSup = false;
    bool savedRealTimeAdd = false;
    // Template meshes by shape name, owned; made on the first request.
    mutable QMap<QString, Model*> partTemplates;
    // The support undo list: at most undoLimit records of one model's group;
    // the cursor points after the last record done.
    static constexpr size_t undoLimit = 50;
    std::list<SupportUndoRecord> undoRecords;
    size_t undoCursor = 0;
    int undoGroup = -1;

private:
    SupportSet();
    mutable std::once_flag templatesMade_;
    // Deletes the parts a record owns (those taken out of their group).
    static void releaseRecord_(SupportUndoRecord& record);
    void eraseFrom_(size_t index);
    SupportGroup* findLocked_(int modelId) const;
    QList<SupportGroup*> takeGroupsOf_(int modelId);
};
