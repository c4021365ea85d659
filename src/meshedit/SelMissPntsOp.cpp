/*
 * Hands the job its own copy of the mask, the viewport, the transform and both point sets, so that
 * later changes to the view or selection do not alter the running walk. Nothing is queued when the
 * model is not live or has no determination.
 */
#include "meshedit/SelMissPntsOp.h"

#include "core/Model.h"
#include "core/ViewStatePort.h"
#include "meshedit/SelMissPntsJob.h"
#include "scene/AreaSelectData.h"
#include "tools/OperationHelpers.h"

SelMissPntsOp* SelMissPntsOp::getInstance()
{
    static SelMissPntsOp* instance = new SelMissPntsOp();
    return instance;
}

SelMissPntsOp::SelMissPntsOp() : MeshEditOperation(QStringLiteral("selTris_selMissPnts")) {}

bool SelMissPntsOp::gatherOperation(OperationRecord& record, QString, QString)
{
    record.model = ViewStatePort::instance()->currentModel;
    return record.model != nullptr;
}

void SelMissPntsOp::redo(OperationRecord& record)
{
    Model* model = record.model;
    if (!isLiveModel(model))
        return;
    DetermineSupPnt* determination = SelMissPntsJob::determinationOf(model->_m_id);
    if (!determination)
        return;
    const ViewStatePort* view = ViewStatePort::instance();
    AreaSelectData* selection = AreaSelectData::getInstance();
    SelectionStep screen;
    screen.model = model;
    screen.maskImage = selection->mask;
    screen.maskRect = selection->maskRect;
    screen.pickWidth = selection->pickWidth;
    screen.pickHeight = selection->pickHeight;
    screen.viewportWidth = view->viewportWidth;
    screen.viewportHeight = view->viewportHeight;
    // Where the point pick drew them: on the model's lift (support mode
    // raises the model, which moves every point on screen) and turned by its
    // rotation, as the pick places them.
    QMatrix4x4 place;
    // Each call multiplies on the right, so a point is rotated first and then moved; the other
    // order would swing the position around the origin.
    place.translate(model->_m_position + QVector3D(0, 0, model->_m_lift));
    place *= model->_m_rotationMatrix;
    screen.toClip = view->projectionMatrix * view->viewTranslateMatrix * view->viewRotateMatrix * place;
    // The two sets take turns by the low bit: a pointBuffer of 3 makes set 1 the current one and
    // set 0 the one before the step.
    const int now = selection->pointBuffer & 1;
    openRun(record);
    queueJob(new SelMissPntsJob(this, record, determination, std::move(screen), selection->pointSets[now],
                                selection->pointSets[now ^ 1]));
}
