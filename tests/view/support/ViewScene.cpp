#include "view/support/ViewScene.h"

#include "common/PatientWaits.h"
#include "common/SceneModels.h"
#include "jobs/JobSequence.h"
#include "scene/LoadedFileListModel.h"
#include "view/WindowOpPara.h"

#include <QTest>

namespace viewscene {

Model* addBox(const QVector3D& size, const QString& name)
{
    return scenemodels::addBox(size, 0, 0, name);
}

SupportPart* addSupportCube(Model* model, float edge)
{
    SupportPart* part = scenemodels::addSupportPart(model, QVector3D(0, 0, 0), QVector3D(0, 0, edge));
    scenemodels::addBoxTriangles(part->mesh, QVector3D(0, 0, 0), QVector3D(edge, edge, edge));
    part->mesh.finishBuilding();
    return part;
}

void clear()
{
    // Jobs of the last test (a layout after a new model, a volume run) may
    // still read the models deleted here.
    if (!QTest::qWaitFor([] { return JobSequence::getInstance()->isIdle(); }, kPatientWaitMs))
        QFAIL("the jobs of the last test did not end");
    scenemodels::removeModelsAndSupports();
    WindowOpPara::getInstance()->uiMode = QStringLiteral("model");
    LoadedFileListModel::getInstance()->doSyncWithModelset();
}

} // namespace viewscene
