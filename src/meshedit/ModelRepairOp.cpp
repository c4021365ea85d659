/*
 * Starts the repair check of the current model and answers clicks on its results. A request sets
 * the fields that the job reads when it is constructed; the finished job hands its structure and
 * findings to adoptFindings, which fills the repair tree. showFinding later turns a tree entry
 * into points from that stored structure, gives them to the triangle or edge highlight and moves
 * the camera there.
 */
#include "meshedit/ModelRepairOp.h"

#include <QMatrix4x4>
#include <QMutexLocker>

#include <algorithm>
#include <cfloat>

#include "core/Model.h"
#include "core/ViewStatePort.h"
#include "geometry/ModelStruct.h"
#include "meshedit/MeshEditLog.h"
#include "meshedit/ModelRepairJob.h"
#include "scene/BadEdgeShow.h"
#include "scene/BadTriShow.h"
#include "scene/WindowOpHub.h"
#include "ui/RepairInfoModel.h"

ModelRepairOp* ModelRepairOp::getInstance()
{
    static ModelRepairOp* instance = new ModelRepairOp();
    return instance;
}

ModelRepairOp::ModelRepairOp() : MeshEditOperation(QStringLiteral("modelRepair")) {}

ModelRepairOp::~ModelRepairOp() = default;

bool ModelRepairOp::gatherOperation(OperationRecord& record, QString type, QString)
{
    qCDebug(meshEditLog) << "type " << type;
    Model* current = ViewStatePort::instance()->currentModel;
    if (!current)
        return false;
    if (type == QLatin1String("modelRepairInit") || type == QLatin1String("autoModelRepair")) {
        autoRepairMode = type == QLatin1String("autoModelRepair");
        model = current;
        record.model = current;
        return true;
    }
    // Losing focus only empties the findings, the highlights and the tree. It returns false like
    // an unknown type, as there is no check to run.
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
    // The findings hold triangle and vertex indices into this structure, so both are replaced
    // together; findings paired with another structure would pick wrong corners or run past its
    // arrays.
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
    RepairInfoModel::getInstance()->updateRepairInfo(findings.surfaceItems, findings.edgeItems, findings.holeItems,
                                                     findings.shellItems);
}

void ModelRepairOp::showFinding(int branch, int entry)
{
    BadTriShow* tris = BadTriShow::getInstance();
    BadEdgeShow* edges = BadEdgeShow::getInstance();
    {
        // A new request changes model at once, while the highlight keeps naming the last checked
        // one until adoptFindings runs. Clicks in between are ignored when the two differ, as
        // modelStruct still describes the earlier model.
        QMutexLocker lock(&tris->mutex);
        if (!model || tris->model != model || !modelStruct)
            return;
    }
    // A negative entry stands for the branch itself: it is remembered, and the highlight and
    // camera stay as they are.
    if (entry < 0) {
        selectedBranch = branch;
        return;
    }
    std::vector<QVector3D> points;
    // This branch ignores which entry was clicked and shows all duplicates together.
    // triangleStatus runs parallel to the structure's triangles, and each match adds three
    // corners, so two duplicates give six points.
    if (branch == 0) {
        for (size_t t = 0; t < findings.triangleStatus.size(); ++t)
            if (findings.triangleStatus[t] == RepairFindings::Duplicate)
                points.insert(points.end(), modelStruct->triangles[t].corners, modelStruct->triangles[t].corners + 3);
        tris->clear();
        tris->setTriangles(points);
    } else if ((branch == 1 && size_t(entry) < findings.badEdgeGroups.size())
               || (branch == 2 && size_t(entry) < findings.holeEdgeGroups.size())) {
        const std::vector<uint64_t>& group =
            branch == 1 ? findings.badEdgeGroups[size_t(entry)] : findings.holeEdgeGroups[size_t(entry)];
        // A key packs an edge's two vertex indices, one in the upper and one in the lower 32 bits:
        // 0x0000000500000009 joins vertices 5 and 9. Each edge adds two consecutive points.
        for (uint64_t key : group) {
            points.push_back(modelStruct->vertices[size_t(key >> 32)]);
            points.push_back(modelStruct->vertices[size_t(key & 0xffffffffu)]);
        }
        edges->clear();
        edges->setEdges(points);
    } else if (branch == 3 && size_t(entry) < findings.smallShells.size()) {
        for (int t : findings.smallShells[size_t(entry)])
            points.insert(points.end(), modelStruct->triangles[size_t(t)].corners,
                          modelStruct->triangles[size_t(t)].corners + 3);
        tris->clear();
        tris->setTriangles(points);
    }
    // An entry out of range or an unknown branch leaves points empty, so the former highlight
    // remains and the camera does not move.
    frameFinding_(points);
    emit ViewStatePort::instance()->updateRequestSig();
}

// The camera goes to the finding, so that one on the far side of a large
// model is not looked for.
void ModelRepairOp::frameFinding_(const std::vector<QVector3D>& modelPoints) const
{
    if (modelPoints.empty())
        return;
    QMatrix4x4 placement;
    model->getModelMatrix(placement);
    // The inverted start values let the first point set both corners of the box. Points are mapped
    // through the placement before they are compared, so the box fits the finding as it stands in
    // the scene, turned and scaled.
    QVector3D low(FLT_MAX, FLT_MAX, FLT_MAX), high(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const QVector3D& point : modelPoints) {
        const QVector3D p = placement.map(point);
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], p[axis]);
            high[axis] = std::max(high[axis], p[axis]);
        }
    }
    // Passes the box's centre and its diagonal: corners (0,0,0) and (3,4,0) give (1.5,2,0) and 5.
    WindowOpHub::getInstance()->frameRegion((low + high) / 2.0f, (high - low).length());
}
