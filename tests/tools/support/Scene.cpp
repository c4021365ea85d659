/*
 * Builds and empties the scene held by singletons, which outlives a single test, so clear() has to
 * run before the next test adds its models.
 */
#include "tools/support/Scene.h"

#include <QTest>

#include "common/PatientWaits.h"
#include "common/SceneModels.h"
#include "core/Model.h"
#include "jobs/JobSequence.h"
#include "scene/CurrentModelPara.h"
#include "support/MeshChecks.h"
#include "view/WindowOpPara.h"

namespace scene {

Model* addBox(const QVector3D& size, float x, float y)
{
    return scenemodels::addBox(size, x, y);
}

SupportPart* addSupport(Model* model)
{
    return scenemodels::addSupportPart(model, QVector3D(0, 0, 0), QVector3D(0, 0, 5));
}

void clear()
{
    // Operations queue a volume run that reads the models on the job thread:
    // let it end before they are freed.
    if (!QTest::qWaitFor([] { return JobSequence::getInstance()->isIdle(); }, kPatientWaitMs))
        QFAIL("the jobs of the last test did not end");
    // Not reached after a timeout: QFAIL returns, so the models stay for the job that may still
    // read them.
    scenemodels::removeModelsAndSupports();
    WindowOpPara::getInstance()->isSupportMode = false;
}

void makeCurrent(Model* model)
{
    WindowOpPara::getInstance()->currentModel = model;
    CurrentModelPara::getInstance()->updateCurrentModel(model);
}

float lowestZ(Model* model)
{
    model->updateTransformedBox();
    // Position z 5, box minimum -5 and lift 2 give 2.
    return model->_m_position.z() + model->_m_boxMin.z() + model->_m_lift;
}

double volumeOf(Model* m)
{
    // Signed: a closed mesh whose triangles face inwards gives a negative volume.
    return MeshChecks::signedVolume(m->_m_mesh);
}

} // namespace scene
