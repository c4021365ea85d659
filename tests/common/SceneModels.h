#pragma once

#include <QCoreApplication>
#include <QList>
#include <QMutexLocker>
#include <QThread>
#include <QVector3D>

#include "common/ModelBuilding.h"
#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "jobs/JobSequence.h"
#include "scene/CurrentModelPara.h"
#include "scene/LoadedFileListModel.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "supportmode/SupportSet.h"
#include "view/WindowOpPara.h"

// The pieces the folders' small test scenes are built from, beside the
// models of ModelBuilding.h: support parts, and taking it all away again.
namespace scenemodels {

// A support part of the model from start to end, without a mesh.
inline SupportPart* addSupportPart(Model* model, const QVector3D& start, const QVector3D& end)
{
    auto* part = new SupportPart;
    part->start = start;
    part->end = end;
    SupportSet::getInstance()->getSupportGroup(model->_m_id)->parts.append(part);
    return part;
}

// How many of the model's support parts are raft pieces (raftPieces) or are
// not, counted under the group's lock (the support jobs write the parts); 0
// without a group.
inline int supportPartCount(const Model* model, bool raftPieces)
{
    SupportGroup* group = SupportSet::getInstance()->findSupportGroup(model->_m_id);
    if (!group)
        return 0;
    QMutexLocker lock(&group->mutex);
    int count = 0;
    for (const SupportPart* part : group->parts)
        count += (part->type == RaftPiece) == raftPieces ? 1 : 0;
    return count;
}

// Deletes every model and support group and forgets the view's current and
// hovered model, the list's select-all and the current model's panel. The
// caller first lets the jobs that read the models end.
inline void removeModelsAndSupports()
{
    ModelSet* models = ModelSet::getInstance();
    for (Model* model : models->models()) {
        models->removeModel(model);
        delete model;
    }
    QList<SupportGroup*>& groups = SupportSet::getInstance()->supportGroups;
    qDeleteAll(groups);
    groups.clear();
    WindowOpPara* view = WindowOpPara::getInstance();
    view->currentModel = nullptr;
    view->hoveredModel = nullptr;
    LoadedFileListModel::getInstance()->bSelectAll = false;
    CurrentModelPara::getInstance()->updateCurrentModel(nullptr);
}

// Waits until the job queue is idle and the jobs' done slots have run, then
// frees the jobs those slots let go; false when the queue is still busy
// after timeoutMs.
inline bool waitForJobsAndDoneSlots(int timeoutMs)
{
    if (!ProgramUnderTest::waitIdle(timeoutMs))
        return false;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

} // namespace scenemodels
