// The end of a slicing run on the GUI thread, and the changes that make a
// finished result stale.
#include "slicer/SlicerJob.h"

#include "core/Model.h"
#include "core/ModelSet.h"
#include "slicer/Slicer.h"
#include "view/LoadedFileListModel.h"
#include "view/WindowOpPara.h"

namespace {

constexpr uint32_t collisionColour = 0xffff0000;

} // namespace

void SlicerJob::slicerDone_Slot(Job* job)
{
    Slicer::stopSpeedUpTimer();
    WindowOpPara* view = WindowOpPara::getInstance();
    view->setProgressValue(0.0f);
    view->setProgressText(QString());
    ModelSet* scene = ModelSet::getInstance();
    // Colliding models are shown red until the next operation on the scene.
    for (int id : collidedModelIds())
        if (Model* model = scene->getModelById(id)) {
            model->_m_colliding = true;
            model->_m_colour = collisionColour;
            model->setBufferDirty(true);
        }
    if (job && !job->cancelRequested) {
        sliceDataValid = true;
        view->setUiMode(QStringLiteral("preview"));
    } else if (collided && LoadedFileListModel::getInstance()->rowCount() > 0) {
        emit infoSig(tr("Model collision detected"));
        emit infoSig(QStringLiteral("@@:delay:%1").arg(3000));
    }
    if (!runWarnings.isEmpty()) {
        emit infoSig(runWarnings.join('\n'));
        emit infoSig(QStringLiteral("@@:delay:%1").arg(3000));
    }
}

void SlicerJob::setSlicerDatInvalid()
{
    sliceDataValid = false;
    cancel();
}

void SlicerJob::supportModeSwitch_Slot(bool /*enable*/)
{
    setSlicerDatInvalid();
}

void SlicerJob::uiMode_Slot()
{
    cancel();
}

void SlicerJob::changedMachineSlot()
{
    sliceDataValid = false;
    WindowOpPara::getInstance()->setUiMode(QStringLiteral("model"));
}

void SlicerJob::doOperation_Slot(int /*op*/)
{
    sliceDataValid = false;
    cancel();
    for (Model* model : ModelSet::getInstance()->models()) {
        if (!model->_m_colliding && model->_m_colour == model->_m_baseColour)
            continue;
        model->_m_colliding = false;
        model->_m_colour = model->_m_baseColour;
        model->setBufferDirty(true);
    }
}
