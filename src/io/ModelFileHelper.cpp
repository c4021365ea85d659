/*
 * Reads a mesh file into a model and hands the meshes of the scene to a writer, whatever the file
 * format. Loading runs the format's reader, finishes the mesh, checks its index count and size,
 * and only then passes a new model to the job. Saving bakes each chosen model, locks it and gives
 * the writer its mesh and its support meshes with one common offset. Two flags, held by
 * SignalHubPort and MyFileDialog, narrow a scene save to the selected models;
 * clearSelectionRequests drops both.
 */
#include "io/ModelFileHelper.h"

#include "core/Model.h"
#include "core/ModelSet.h"
#include "io/MeshLoaderBase.h"
#include "jobs/GuiThreadBake.h"
#include "io/MeshReadNotes.h"
#include "io/MyFileDialog.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "core/SupportSetPort.h"
#include "slicer/SignalHubPort.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {
const float maxModelSize = 1e20f;

bool acceptableSize(const QVector3D& size, bool rejectFlat)
{
    for (int axis = 0; axis < 3; ++axis) {
        // Written as a negated <= so that NaN is refused too: a comparison with NaN is false, and
        // a plain "size > maxModelSize" would let it through. Infinity fails here as well.
        if (!(size[axis] <= maxModelSize))
            return false;
    }
    return !(rejectFlat && size.x() == 0.0f && size.y() == 0.0f && size.z() == 0.0f);
}
} // namespace

int ModelFileHelper::loadModel(const QString& path, Model* target, MeshReader reader, bool rejectFlat, Job* job,
                               MeshReadNotes* notes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return MeshLoaderBase::errOpen;
    // Owns a model made here, so the early returns below delete it; a target passed in by the
    // caller is not owned.
    std::unique_ptr<Model> created;
    Model* model = target;
    if (!model) {
        created.reset(new Model(path));
        model = created.get();
    }
    const int code = reader(file, &model->_m_mesh, job, notes);
    // The refusal text counts only together with a failing code; a reader that returns 0 has
    // succeeded even if it left one.
    if (code != 0 && !notes->refusal.isEmpty()) {
        job->errorText = notes->refusal;
        return MeshLoaderBase::errOwnMessage;
    }
    if (code != 0)
        return code;
    model->_m_mesh.finishBuilding();
    if (model->_m_mesh.indexCount() < 3)
        return MeshLoaderBase::errInvalid;
    model->finishMeshUpdate(false, false);
    if (!acceptableSize(model->_m_boxSize, rejectFlat))
        return MeshLoaderBase::errInvalid;
    model->saveLoadedSize();
    // Ownership passes to the job after the last check, so a rejected model never becomes its
    // result.
    if (created)
        job->result = created.release();
    return 0;
}

QVector3D ModelFileHelper::printerOffset(const Model* model)
{
    return QVector3D(model->_m_position.x(), model->_m_position.y(), model->_m_position.z() + model->_m_lift);
}

bool ModelFileHelper::writeModelMeshes(Model* model, const MeshWriter& write)
{
    // The bake comes before the lock, so this function does not hold the model's mutex while it
    // runs. Mesh and offset are read afterwards, under the mutex.
    bakeOnGuiThread(model);
    QMutexLocker modelLock(&model->_m_mutex);
    const QVector3D offset = printerOffset(model);
    if (!write(model->_m_mesh, offset))
        return false;
    SupportGroup* group = SupportSetPort::instance()->getSupportGroup(model->_m_id);
    QMutexLocker groupLock(&group->mutex);
    for (SupportPart* part : group->parts) {
        if (!write(part->mesh, offset))
            return false;
    }
    return true;
}

bool ModelFileHelper::writeSceneMeshes(const MeshWriter& write, Job* job)
{
    const bool selectedOnly = selectionSaveRequested();
    for (Model* model : ModelSet::getInstance()->models()) {
        if (!model->_m_visible || model->_m_deleted)
            continue;
        // Cancelling leaves the loop and still returns true, so a caller has to look at
        // job->cancelRequested to tell a cancelled save from a complete one.
        if (job->cancelRequested)
            break;
        if (selectedOnly && !model->_m_selected)
            continue;
        if (!writeModelMeshes(model, write))
            return false;
    }
    return true;
}

bool ModelFileHelper::selectionSaveRequested()
{
    return SignalHubPort::instance()->saveSelectModelFlag || MyFileDialog::getInstance()->saveSelectedOnly;
}

void ModelFileHelper::clearSelectionRequests(bool notify)
{
    SignalHubPort* proxy = SignalHubPort::instance();
    if (notify && proxy->saveSelectModelFlag)
        proxy->setSaveSelectModelFlag(false);
    else
        proxy->saveSelectModelFlag = false;
    MyFileDialog::getInstance()->saveSelectedOnly = false;
}

int ModelFileHelper::refuseNothingToSave(Job* job, bool exportingParts)
{
    const char* const why = exportingParts ? QT_TRANSLATE_NOOP("ModelFileHelper", "No visible model is selected to export.")
                            : selectionSaveRequested()
                                ? QT_TRANSLATE_NOOP("ModelFileHelper", "No visible model is selected to save.")
                                : QT_TRANSLATE_NOOP("ModelFileHelper", "There is no visible model on the plate to save.");
    job->errorText = QCoreApplication::translate("ModelFileHelper", why);
    return MeshLoaderBase::errOwnMessage;
}

std::vector<Model*> ModelFileHelper::exportedModels()
{
    std::vector<Model*> exported;
    for (Model* model : ModelSet::getInstance()->models()) {
        if (model->_m_visible && model->_m_selected && !model->_m_deleted)
            exported.push_back(model);
    }
    return exported;
}

void ModelFileHelper::splitSuffix(const QString& path, QString* base, QString* suffix)
{
    const int dot = path.lastIndexOf('.');
    *base = dot < 0 ? path : path.left(dot);
    *suffix = dot < 0 ? QString() : path.mid(dot + 1);
}
