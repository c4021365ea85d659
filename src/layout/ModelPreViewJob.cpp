/*
 * Sections the models that a cutting plane crosses and hatches each section for display. A run
 * first picks the models and clears their old preview slots, then copies their triangles, and then
 * works from those copies without holding a model's lock. The operation's cutValue may change
 * while the run is under way, so it is read again between models, and a difference ends the run
 * early. The done slot reports the outcome and disposes of the job.
 */
#include "layout/ModelPreViewJob.h"

#include <QMutexLocker>

#include "core/DiagnosticLines.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "geometry/PolygonOffsetter.h"
#include "layout/ModelPreViewOp.h"
#include "layout/SectionPreviewState.h"

namespace {

// Looked up afresh by id, so a model that has left the scene or is marked deleted gives null.
Model* liveModel(int id)
{
    Model* model = ModelSet::getInstance()->getModelById(id);
    return model && !model->_m_deleted ? model : nullptr;
}

} // namespace

ModelPreViewJob::ModelPreViewJob(ModelPreViewOp* op)
    : op_(op), polygonTool(new PolygonOffsetter(200.0, false))
{
    name = QStringLiteral("modelPreViewOp");
    setObjectName(name);
    reportProgress = true;
    progress = -1.0f;
    deleteWhenRemoved = true;
}

// Defined here, where PolygonOffsetter is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
ModelPreViewJob::~ModelPreViewJob() = default;

void ModelPreViewJob::exec()
{
    bool finished = init_();
    if (finished)
        finished = buildPreview_();
    sources.clear();
    // A run cut short by a newer value must not count as done: the next
    // run of mode 1 at this value would otherwise be skipped.
    if (finished)
        op_->lastCutValue = runValue_;
}

bool ModelPreViewJob::init_()
{
    axis_ = op_->cutAxis;
    slot_ = op_->bufferSlot;
    const int mode = op_->selectMode;
    const float value = op_->cutValue;
    if (axis_ < 0 || axis_ > 2 || slot_ < 0 || slot_ > 1) {
        logErrorLine(97, "..\\core\\operation\\ModelPreView", "ModelPreViewOp::checkModelCut");
        return false;
    }
    if (mode < 0 || mode > 2) {
        logErrorLine(275, "..\\core\\operation\\ModelPreView", "ModelPreViewJob::init_");
        return false;
    }
    // Comes before any slot is cleared, so the lines already drawn for this value stay.
    if (mode == 1 && value == op_->lastCutValue)
        return false;

    std::vector<Model*> changed, unchanged;
    for (Model* model : ModelSet::getInstance()->models()) {
        if (model->_m_deleted)
            continue;
        const bool dirty = model->_m_previewDirty;
        // Mode 0 handles dirty models only and empties all six of their slots. Modes 1 and 2 empty
        // the current slot of every model not deleted; mode 1 then sections each one the plane
        // crosses, mode 2 only the dirty ones among them.
        if (mode == 0) {
            if (!dirty)
                continue;
            QMutexLocker lock(&model->_m_mutex);
            for (int axis = 0; axis < 3; ++axis)
                for (int slot = 0; slot < 2; ++slot)
                    model->clearPreviewSlot(axis, slot);
            lock.unlock();
            if (ModelPreViewOp::checkModelCut(model, axis_, value))
                changed.push_back(model);
        } else {
            {
                QMutexLocker lock(&model->_m_mutex);
                model->clearPreviewSlot(axis_, slot_);
            }
            const bool cut = (mode == 1 || dirty) && ModelPreViewOp::checkModelCut(model, axis_, value);
            if (cut)
                (dirty ? changed : unchanged).push_back(model);
            if (mode == 2 && !dirty)
                continue;
        }
        if (op_->cutValue != value)
            return false;
    }
    // Done after the loop, so that a return from inside it leaves the flags set. A dirty model
    // that the plane misses is not in changed and stays dirty.
    for (Model* model : changed)
        model->_m_previewDirty = false;
    // Dirty models go first, and buildPreview_ keeps that order, so their sections are renewed
    // before the others.
    collectSources_(changed);
    if (op_->cutValue != value)
        return false;
    collectSources_(unchanged);
    return true;
}

void ModelPreViewJob::collectSources_(const std::vector<Model*>& models)
{
    for (Model* model : models) {
        // Numbers the axis and slot pairs 0 to 5: axis 2 with slot 1 gives 5.
        op_->markShown(model, axis_ * 2 + slot_);
        SectionSource source;
        source.modelId = model->_m_id;
        {
            // The user may move the model meanwhile; the GUI thread does so
            // under the render mutex, which comes before the model's lock.
            QMutexLocker frame(&ViewStatePort::renderMutex());
            source.position = model->_m_position + QVector3D(0, 0, model->_m_lift);
        }
        // Taken after the render mutex has been released, so the long triangle copy does not hold
        // up whoever waits for that mutex.
        QMutexLocker lock(&model->_m_mutex);
        QMatrix4x4 linear;
        model->getLinearMatrix(linear);
        MeshIterator it(&model->_m_mesh);
        QVector3D corners[3];
        while (it.nextLiveTriangle(corners))
            for (const QVector3D& c : corners)
                source.triangles.push_back(linear.map(c));
        sources.push_back(std::move(source));
    }
}

bool ModelPreViewJob::buildPreview_()
{
    const float value = op_->cutValue;
    runValue_ = value;
    // With nothing to section the run still counts as finished, and exec records its value, but
    // ready is not touched.
    if (sources.empty())
        return true;
    for (const SectionSource& source : sources) {
        // The model may have gone since its triangles were copied; it is then passed over and the
        // run goes on.
        if (liveModel(source.modelId)) {
            const std::vector<IntLoop> loops = sectionMesh_(source, value);
            hatchSection_(source.modelId, loops, value);
        }
        if (op_->cutValue != value)
            return false;
    }
    SectionPreviewState::getInstance()->ready = true;
    return true;
}

void ModelPreViewJob::modelPreViewJobDone_Slot(void* dat)
{
    if (!errorText.isEmpty()) {
        if (reportProgress)
            emit infoSig(errorText);
    } else if (reportProgress) {
        emit pogressSig(0);
        emit infoSig(QString());
    }
    // Called after a failed run as well as a good one.
    if (op_->runDone)
        op_->runDone();
    // dat is the job itself, so deletion is left to the event loop, after this slot has returned.
    static_cast<ModelPreViewJob*>(dat)->deleteLater();
}
