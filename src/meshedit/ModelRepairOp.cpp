#include "meshedit/ModelRepairOp.h"

#include <QDebug>

#include "app/RepairInfoModel.h"
#include "core/ViewStatePort.h"
#include "geometry/ModelStruct.h"
#include "meshedit/ModelRepairJob.h"
#include "view/render/BadEdgeShow.h"
#include "view/render/BadTriShow.h"

ModelRepairOp* ModelRepairOp::getInstance()
{
    static ModelRepairOp* instance = new ModelRepairOp();
    return instance;
}

ModelRepairOp::ModelRepairOp() : MeshEditOperation(QStringLiteral("modelRepair")) {}

ModelRepairOp::~ModelRepairOp() = default;

bool ModelRepairOp::gatherOperation(OperationRecord& record, QString type, QString)
{
    qDebug() << "type " << type;
    Model* current = ViewStatePort::instance()->currentModel;
    if (!current)
        return false;
    if (type == QLatin1String("modelRepairInit") || type == QLatin1String("autoModelRepair")) {
        autoRepairMode = type == QLatin1String("autoModelRepair");
        model = current;
        record.model = current;
        return true;
    }
    if (type == QLatin1String("loseFocus")) {
        clearFindings();
        BadEdgeShow::getInstance()->clear();
        BadTriShow::getInstance()->clear();
        RepairInfoModel::getInstance()->updateRepairInfo({}, {}, {}, {});
    }
    return false;
}

void ModelRepairOp::redo(OperationRecord& record)
{
    if (!isFirstRun())
        return; // a check changes nothing that a step through the history could put back
    openRun(record);
    queueJob(new ModelRepairJob(this, record));
}

void ModelRepairOp::clearFindings()
{
    findings.clear();
}

void ModelRepairOp::adoptFindings(Model* checked, std::unique_ptr<ModelStruct> structure, RepairFindings found)
{
    model = checked;
    modelStruct = std::move(structure);
    findings = std::move(found);
    BadEdgeShow* edges = BadEdgeShow::getInstance();
    BadTriShow* tris = BadTriShow::getInstance();
    edges->clear();
    tris->clear();
    {
        QMutexLocker lock(&edges->mutex);
        edges->model = checked;
    }
    {
        QMutexLocker lock(&tris->mutex);
        tris->model = checked;
    }
    RepairInfoModel::getInstance()->updateRepairInfo(findings.surfaceItems, findings.edgeItems, {},
                                                     findings.shellItems);
}
