#include "meshedit/SelMissTrisOp.h"

#include "core/Model.h"
#include "core/ViewStatePort.h"
#include "meshedit/SelMissTrisJob.h"
#include "scene/AreaSelectData.h"
#include "tools/OperationHelpers.h"

SelMissTrisOp* SelMissTrisOp::getInstance()
{
    static SelMissTrisOp* instance = new SelMissTrisOp();
    return instance;
}

SelMissTrisOp::SelMissTrisOp() : MeshEditOperation(QStringLiteral("selTrisMiss")) {}

bool SelMissTrisOp::gatherOperation(OperationRecord& record, QString, QString)
{
    record.model = AreaSelectData::getInstance()->currentModel;
    return true;
}

void SelMissTrisOp::redo(OperationRecord& record)
{
    // Only the request itself completes the step it follows; from the
    // history there is no step to complete.
    if (!isFirstRun())
        return;
    AreaSelectData* selection = AreaSelectData::getInstance();
    Model* model = record.model;
    if (!isLiveModel(model) || selection->currentModel != model)
        return;
    selection->updateFaceMask(true);
    if (selection->changedBoxes.empty())
        return;
    SelectionStep step;
    step.model = model;
    step.mask = selection->faceMask;
    step.changedFaces = selection->changedFaces;
    step.box = selection->changedBoxes.back();
    SelMissTrisJob::readFaces(step);
    // The highlight goes back at once; the job works on the copy.
    selection->applySelectionHighlight(true);
    step.removing = selection->operation == 1;
    step.maskImage = selection->mask;
    step.maskRect = selection->maskRect;
    step.pickWidth = selection->pickWidth;
    step.pickHeight = selection->pickHeight;
    const ViewStatePort* view = ViewStatePort::instance();
    step.viewportWidth = view->viewportWidth;
    step.viewportHeight = view->viewportHeight;
    // Where the pick drew the model: a turn or a scale not yet baked into
    // the mesh moves its corners on screen too.
    QMatrix4x4 place;
    model->getModelMatrix(place);
    step.toClip = view->projectionMatrix * view->viewTranslateMatrix * view->viewRotateMatrix * place;
    openRun(record);
    queueJob(new SelMissTrisJob(this, record, std::move(step)));
}
