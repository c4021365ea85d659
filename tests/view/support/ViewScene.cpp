#include "view/support/ViewScene.h"

#include "core/ElementMesh.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "jobs/JobSequence.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "supportmode/SupportSet.h"
#include "view/CurrentModelPara.h"
#include "view/LoadedFileListModel.h"
#include "view/WindowOpPara.h"

#include <QTest>

namespace viewscene {

namespace {
void addBoxTriangles(ElementMesh& mesh, const QVector3D& lo, const QVector3D& hi)
{
    const QVector3D c[8] = {{lo.x(), lo.y(), lo.z()}, {hi.x(), lo.y(), lo.z()}, {hi.x(), hi.y(), lo.z()},
                            {lo.x(), hi.y(), lo.z()}, {lo.x(), lo.y(), hi.z()}, {hi.x(), lo.y(), hi.z()},
                            {hi.x(), hi.y(), hi.z()}, {lo.x(), hi.y(), hi.z()}};
    // Outward winding.
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& f : faces)
        mesh.addTriangle(c[f[0]], c[f[1]], c[f[2]]);
}
} // namespace

Model* addBox(const QVector3D& size, const QString& name)
{
    auto* model = new Model(name);
    addBoxTriangles(model->_m_mesh, -size / 2, size / 2);
    model->finishMeshUpdate(false, false);
    model->saveLoadedSize();
    ModelSet::getInstance()->addModel(model);
    return model;
}

SupportPart* addSupportCube(Model* model, float edge)
{
    auto* part = new SupportPart;
    addBoxTriangles(part->mesh, QVector3D(0, 0, 0), QVector3D(edge, edge, edge));
    part->mesh.finishBuilding();
    part->end = QVector3D(0, 0, edge);
    SupportSet::getInstance()->getSupportGroup(model->_m_id)->parts.append(part);
    return part;
}

void clear()
{
    // Jobs of the last test (a layout after a new model, a volume run) may
    // still read the models deleted here.
    QTest::qWaitFor([] { return JobSequence::getInstance()->isIdle(); }, 30000);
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
    view->uiMode = QStringLiteral("model");
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    list->bSelectAll = false;
    list->doSyncWithModelset();
    CurrentModelPara::getInstance()->updateCurrentModel(nullptr);
}

} // namespace viewscene
