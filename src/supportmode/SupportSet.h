#pragma once

#include <QList>
#include <QObject>

#include <vector>

#include "core/SupportSetPort.h"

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

private:
    SupportSet() = default;
    SupportGroup* findLocked_(int modelId) const;
    QList<SupportGroup*> takeGroupsOf_(int modelId);
};
