#include "tools/UpdateRaftShapeJob.h"

#include <QMutexLocker>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SupportSetPort.h"
#include "core/ViewStatePort.h"
#include "support/RaftBuilder.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"

UpdateRaftShapeJob::UpdateRaftShapeJob()
{
    name = QStringLiteral("updateRaftShapeJob");
    reportProgress = true;
}

void UpdateRaftShapeJob::exec()
{
    const std::vector<Model*> models = ModelSet::getInstance()->models();
    setProgress(0.01f);
    int lastPercent = -1;
    const size_t n = models.size();
    for (size_t i = 0; i < n; ++i) {
        const int percent = int(float(i) / float(n) * 100.0f);
        if (percent != lastPercent) {
            setProgress(float(percent) / 100.0f);
            lastPercent = percent;
        }
        Model* model = models[i];
        if (!model || !model->_m_selected || !model->_m_visible || model->_m_deleted)
            continue;
        // Only groups that exist: a model without supports gets none here.
        SupportGroup* group = SupportSetPort::instance()->findSupportGroup(model->_m_id);
        if (!group)
            continue;
        currentGroup = group;
        rebuild_(model, group);
        emit group->statusBatChangeSig();
    }
    currentGroup = nullptr;
    setProgress(1.0f);
    emit ViewStatePort::instance()->updateRequestSig();
}

void UpdateRaftShapeJob::rebuild_(Model* model, SupportGroup* group)
{
    {
        QMutexLocker lock(&group->mutex);
        for (int i = group->parts.size() - 1; i >= 0; --i)
            if (group->parts[i]->type == RaftPiece) {
                delete group->parts[i];
                group->parts.removeAt(i);
            }
    }
    const QString shape = SupportPara::getInstance()->raftShape;
    if (shape == QLatin1String("None")) {
        group->raftOutlines.clear();
        group->raftPolygons.clear();
        group->raftPolygonBoxes.clear();
        group->raftBox.setEmpty();
        return;
    }
    RaftBuilder().build(model, false, 10000);
    if (shape == QLatin1String("Bottom connected"))
        group->raftOutlines.clear();
    else
        group->collectRaftOutlines();
}

void UpdateRaftShapeJob::applyOutcome()
{
    SupportSetPort::instance()->restoreRealTimeAdd();
}
