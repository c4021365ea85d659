/*
 * Reverses the normals of a set of models, and undoes that by reversing them again. The first redo
 * collects the targets and stores them in the record, so later undos and redos work on those
 * models and not on whatever is selected by then.
 */
#include "meshedit/ReverseNormalOp.h"

#include <QMutexLocker>

#include "core/Model.h"
#include "core/ViewStatePort.h"
#include "settings/CommandRecorderPort.h"
#include "tools/OperationHelpers.h"

ReverseNormalOp* ReverseNormalOp::getInstance()
{
    static ReverseNormalOp* instance = new ReverseNormalOp();
    return instance;
}

ReverseNormalOp::ReverseNormalOp() : ToolsBase(QStringLiteral("reverseNormal"))
{
    connect(ViewStatePort::instance(), &ViewStatePort::windowsSizeChangeSig, this,
            &ToolsBase::onWindowsChanged);
}

bool ReverseNormalOp::gatherOperation(OperationRecord& record, QString, QString)
{
    record.type = operationType;
    CommandRecorderPort::instance()->record(QStringLiteral("reverseNormal"), QString());
    record.model = nullptr;
    return true;
}

void ReverseNormalOp::redo(OperationRecord& record)
{
    if (record.models.isEmpty()) {
        QVector<Model*> targets;
        collectTargetModels(nullptr, targets);
        record.models = targets;
        record.bindModelSerials();
    }
    reverseLiveModels_(record);
}

void ReverseNormalOp::undo(OperationRecord& record)
{
    reverseLiveModels_(record);
}

void ReverseNormalOp::reverseLiveModels_(const OperationRecord& record)
{
    QVector<Model*> live;
    OperationRecord::getLiveModels(record, live);
    for (Model* model : live) {
        // Held for one model at a time and released before the view is refreshed.
        QMutexLocker lock(&model->_m_mutex);
        model->reverseNormals();
    }
    refreshViewAfterTransform();
}
