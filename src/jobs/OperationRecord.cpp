/*
 * Pairs the record's raw model pointers with serials, so that a later lookup can tell the same
 * model from a new one at a reused address. bindModelSerials has to run after the models are set,
 * because a list entry without a serial counts as not found.
 */
#include "jobs/OperationRecord.h"

#include "core/Model.h"
#include "core/ModelSet.h"

namespace {

// Only scene models are dereferenced: a stale pointer is never followed.
quint64 serialInScene(Model* model)
{
    return model && ModelSet::getInstance()->contains(model) ? model->_m_serial : 0;
}

Model* findInScene(Model* model, quint64 serial)
{
    return model && serial != 0 && ModelSet::getInstance()->contains(model, serial) ? model : nullptr;
}

} // namespace

OperationRecord::OperationRecord()
{
    for (double& p : params)
        p = 0.0;
    extraValue.real = 0.0;
}

void OperationRecord::bindModelSerials()
{
    modelSerial = serialInScene(model);
    modelSerials.clear();
    modelSerials.reserve(models.size());
    for (Model* m : qAsConst(models))
        modelSerials.append(serialInScene(m));
}

Model* OperationRecord::liveModel() const
{
    Model* found = findInScene(model, modelSerial);
    return found && !found->_m_deleted ? found : nullptr;
}

void OperationRecord::getLiveModels(const OperationRecord& record, QVector<Model*>& out)
{
    for (int i = 0; i < record.models.size(); ++i) {
        const quint64 serial = i < record.modelSerials.size() ? record.modelSerials.at(i) : 0;
        if (Model* found = findInScene(record.models.at(i), serial))
            out.append(found);
    }
}
