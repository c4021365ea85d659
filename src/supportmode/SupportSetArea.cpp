// What support mode does with the view's area selection beyond holding its
// points: the model it lies on, and the supports an automatic run over the
// area replaced.
#include "supportmode/SupportSet.h"

#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "scene/AreaSelectData.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"

#include <QMutexLocker>
#include <QSet>

Model* SupportSet::areaSelectionModel_() const
{
    int modelId = -1;
    {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        const AreaSelectData* selection = AreaSelectData::getInstance();
        if (selection->currentModel && !selection->pointSets[selection->pointBuffer].empty())
            modelId = selection->currentModel->_m_id;
    }
    Model* model = modelId == -1 ? nullptr : ModelSet::getInstance()->getModelById(modelId);
    return model && !model->_m_deleted ? model : nullptr;
}

void SupportSet::holdAreaRemovals(int modelId, const std::vector<SupportPart*>& parts)
{
    std::lock_guard<std::recursive_mutex> lock(undoMutex);
    std::vector<SupportPart*>& held = areaRemovals[modelId];
    held.insert(held.end(), parts.begin(), parts.end());
}

void SupportSet::storeAreaRemovals_(int modelId)
{
    std::lock_guard<std::recursive_mutex> lock(undoMutex);
    auto entry = areaRemovals.find(modelId);
    if (entry == areaRemovals.end())
        return;
    SupportUndoRecord record;
    record.kind = SupportUndoRecord::partsTakenOut;
    record.modelId = modelId;
    record.parts.push_back(std::move(entry.value()));
    areaRemovals.erase(entry);
    if (record.parts.front().empty())
        return;
    // The run emptied the list when it started; a record there now is the
    // run's own addition, and one undo takes back both.
    const bool runRecorded = undoRecords.size() == 1 && undoCursor == 1 && undoGroup == modelId
        && undoRecords.back().modelId == modelId && undoRecords.back().kind == SupportUndoRecord::partsAdded;
    if (!runRecorded) {
        pushUndoRecord(record);
        return;
    }
    record.pairedWithNext = true;
    undoRecords.back().pairedWithPrevious = true;
    undoRecords.push_front(record);
    undoCursor = undoRecords.size();
}

void SupportSet::clearAreaSupportPoints(Model* model)
{
    if (!model)
        return;
    storeAreaRemovals_(model->_m_id);
    bool selected;
    {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        selected = AreaSelectData::getInstance()->currentModel == model;
    }
    // The points are supported now: the selection is done with.
    if (selected)
        clearAreaPoints_();
}

void SupportSet::takeAreaPickedParts_()
{
    // The render pass changes the highlights and the edit selection under
    // this lock.
    QMutexLocker lock(&ViewStatePort::renderMutex());
    for (SupportGroup* group : groupsSnapshot()) {
        QSet<SupportPart*> picked;
        {
            QMutexLocker partsLock(&group->mutex);
            for (SupportPart* part : qAsConst(group->parts))
                if (part->isHighlighted())
                    picked.insert(part);
        }
        if (picked.isEmpty())
            editSelection.remove(group->modelId);
        else
            editSelection[group->modelId] = picked;
    }
}
