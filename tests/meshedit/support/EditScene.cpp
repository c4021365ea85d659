#include "meshedit/support/EditScene.h"

#include <QTest>

#include "common/MeshCorners.h"
#include "common/PatientWaits.h"
#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "scene/CurrentModelPara.h"
#include "scene/LoadedFileListModel.h"
#include "support/MeshChecks.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

namespace editscene {

namespace {

// Every queued job has run and its done slot has been delivered. A worker
// counts as free only after it posted its done signal, so idle alone can be
// seen before the slot that applies the job's result has run.
void waitIdle()
{
    QVERIFY2(ProgramUnderTest::waitIdle(kPatientWaitMs), "the edit's jobs did not end");
}

} // namespace

Model* addModel(const TriangleList& triangles, bool makeCurrent)
{
    auto* model = new Model("mesh.stl");
    MeshGenerators::addTo(model->_m_mesh, triangles);
    model->finishMeshUpdate(false, true);
    model->_m_selected = true;
    ModelSet::getInstance()->addModel(model);
    if (makeCurrent) {
        WindowOpPara::getInstance()->currentModel = model;
        CurrentModelPara::getInstance()->updateCurrentModel(model);
    }
    return model;
}

void clear()
{
    // The models are deleted here at once, not through the scene's deferred
    // delete: a layout still reading them would read freed meshes.
    waitIdle();
    ModelSet* models = ModelSet::getInstance();
    for (Model* model : models->models()) {
        models->removeModel(model);
        delete model;
    }
    WindowOpPara* view = WindowOpPara::getInstance();
    view->currentModel = nullptr;
    view->hoveredModel = nullptr;
    LoadedFileListModel::getInstance()->bSelectAll = false;
    CurrentModelPara::getInstance()->updateCurrentModel(nullptr);
}

std::vector<QVector3D> corners(Model* model)
{
    return cornersInMeshOrder(model);
}

QVector3D position(Model* model)
{
    return model->_m_position;
}

double volume(Model* model)
{
    return MeshChecks::signedVolume(model->_m_mesh);
}

bool closed(Model* model)
{
    const MeshChecks::EdgeReport r = MeshChecks::edgeReport(model->_m_mesh);
    return r.border == 0 && r.misoriented == 0;
}

void runAndWait(const QString& name, const QString& type, const QString& value)
{
    ToolsProxy::getInstance()->doOperation(name, type, value);
    waitIdle();
}

void undoAndWait()
{
    ToolsProxy::getInstance()->undoOperation();
    waitIdle();
}

void redoAndWait()
{
    ToolsProxy::getInstance()->redoOperation();
    waitIdle();
}

} // namespace editscene
