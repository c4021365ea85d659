#include "tools/support/Scene.h"

#include <QTest>

#include "core/ElementMesh.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "jobs/JobSequence.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "support/MeshChecks.h"
#include "supportmode/SupportSet.h"
#include "view/CurrentModelPara.h"
#include "view/LoadedFileListModel.h"
#include "view/WindowOpPara.h"

namespace scene {

namespace {

void addBoxTriangles(ElementMesh& mesh, const QVector3D& lo, const QVector3D& hi)
{
    const QVector3D c[8] = {{lo.x(), lo.y(), lo.z()}, {hi.x(), lo.y(), lo.z()}, {hi.x(), hi.y(), lo.z()},
                            {lo.x(), hi.y(), lo.z()}, {lo.x(), lo.y(), hi.z()}, {hi.x(), lo.y(), hi.z()},
                            {hi.x(), hi.y(), hi.z()}, {lo.x(), hi.y(), hi.z()}};
    // Outward winding, the bottom first.
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& f : faces)
        mesh.addTriangle(c[f[0]], c[f[1]], c[f[2]]);
}

} // namespace

Model* addBox(const QVector3D& size, float x, float y)
{
    auto* model = new Model("box.stl");
    addBoxTriangles(model->_m_mesh, -size / 2, size / 2);
    model->finishMeshUpdate(false, false);
    model->saveLoadedSize();
    model->_m_position.setX(x);
    model->_m_position.setY(y);
    ModelSet::getInstance()->addModel(model);
    return model;
}

SupportPart* addSupport(Model* model)
{
    auto* part = new SupportPart;
    part->start = QVector3D(0, 0, 0);
    part->end = QVector3D(0, 0, 5);
    SupportSet::getInstance()->getSupportGroup(model->_m_id)->parts.append(part);
    return part;
}

void clear()
{
    // Operations queue a volume run that reads the models on the job thread:
    // let it end before they are freed.
    QTest::qWaitFor([] { return JobSequence::getInstance()->isIdle(); }, 20000);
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
    view->isSupportMode = false;
    LoadedFileListModel::getInstance()->bSelectAll = false;
    CurrentModelPara::getInstance()->updateCurrentModel(nullptr);
}

void makeCurrent(Model* model)
{
    WindowOpPara::getInstance()->currentModel = model;
    CurrentModelPara::getInstance()->updateCurrentModel(model);
}

float lowestZ(Model* model)
{
    model->updateTransformedBox();
    return model->_m_position.z() + model->_m_boxMin.z() + model->_m_lift;
}

double volumeOf(Model* m)
{
    return MeshChecks::signedVolume(m->_m_mesh);
}

} // namespace scene
