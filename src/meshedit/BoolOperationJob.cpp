#include "meshedit/BoolOperationJob.h"

#include <QMutexLocker>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "core/GuiRenderLock.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SimpleVertexBackup.h"
#include "core/ViewStatePort.h"
#include "geometry/MeshSealReport.h"
#include "geometry/TrisBoolOp.h"
#include "jobs/GuiThreadBake.h"
#include "meshedit/BoolOperationOp.h"
#include "meshedit/BoolResultPlacement.h"
#include "meshedit/InnerShellKeeper.h"
#include "meshedit/MeshEditLog.h"
#include "meshedit/MeshSnapshot.h"
#include "scene/LoadedFileListModel.h"

namespace {

// The boolean rounds the corners it rewrites to its grid of 0.002 mm, and the
// result's recentring is found from corners rounded so: a cavity's pieces
// lie this near the triangles they were cut from, far nearer than any wall.
constexpr float cavityTolerance = 0.005f;

QVector3D sceneOffset(Model* model)
{
    QMutexLocker lock(&model->_m_mutex);
    return model->_m_position + QVector3D(0, 0, model->_m_lift);
}

double enclosedVolume(Model* model)
{
    QMutexLocker lock(&model->_m_mutex);
    return std::fabs(MeshSealReport::of(&model->_m_mesh).volume);
}

// A model on show is baked on the GUI thread, where its placement changes;
// the result's copy is the job's own until the done slot shows it.
void bake(Model* model)
{
    if (ModelSet::getInstance()->contains(model))
        bakeOnGuiThread(model);
    else
        model->applyTransform(false, nullptr, nullptr);
}

void restoreOnGuiThread(Model* model, const MeshSnapshot& before)
{
    changeOnGuiThread(model, [&before](Model* m) {
        before.restoreInto(m);
        return true;
    });
}

} // namespace

BoolOperationJob::BoolOperationJob(BoolOperationOp* operation, const OperationRecord& rec)
    : MeshEditJob(operation, rec, QStringLiteral("boolOperationJob")),
      boolOp_(std::make_unique<TrisBoolOp>()),
      kind_(operation->kind),
      srcIndex_(operation->srcIndex),
      destIndex_(operation->destIndex),
      keepSources_(operation->keepSources != 0),
      keepPosition_(operation->keepPosition != 0)
{
    // Copied now, so that a later request cannot change a queued run.
    refreshModelList = true;
    layoutFollowUp = keepSources_;
}

BoolOperationJob::~BoolOperationJob() = default;

void BoolOperationJob::exec()
{
    const std::vector<Model*> models = ModelSet::getInstance()->models();
    const int n = int(models.size());
    if (srcIndex_ >= n || destIndex_ >= n) {
        qCWarning(meshEditLog).noquote() << "#!!!!Error LINE " << __LINE__ << " FILE " << __FILE__ << "  FUNC: "
                                         << "BoolOperationJob::exec";
        return;
    }
    if (n <= 1)
        return;
    first_ = models[size_t(srcIndex_)];
    second_ = models[size_t(destIndex_)];
    if (first_ == second_ || first_ != record.model)
        return; // the scene changed since the request: nothing to combine
    if (!inputsAreSolid_())
        return;
    firstBefore_ = std::make_shared<MeshSnapshot>();
    firstBefore_->take(first_);
    secondBefore_ = std::make_shared<MeshSnapshot>();
    secondBefore_->take(second_);
    if (!combine_() || !resultHolds_()) {
        takeBack_();
        return;
    }
    if (!keepPosition_) {
        settledPosition_.setX(0.0f);
        settledPosition_.setY(0.0f);
    }
    QMutexLocker lock(&result_->_m_mutex);
    // Undo goes through the run's snapshots; the kernel's own record is not needed.
    clearBackupStack(&result_->_m_boolBackups);
    result_->resetSlicePreprocess(true);
    if (keepSources_)
        result_->saveLoadedSize();
    ran_ = true;
}

bool BoolOperationJob::inputsAreSolid_()
{
    for (Model* model : {first_, second_}) {
        MeshSealReport seal;
        {
            QMutexLocker lock(&model->_m_mutex);
            seal = MeshSealReport::of(&model->_m_mesh);
        }
        if (seal.sealed())
            continue;
        // The kernel takes what lies inside a surface: one with holes or
        // stray edges has no inside, and the result would not close either.
        QStringList defects;
        if (seal.open)
            defects << tr("%1 open edges").arg(seal.open);
        if (seal.nonManifold)
            defects << tr("%1 edges shared by more than two triangles").arg(seal.nonManifold);
        if (seal.misoriented)
            defects << tr("%1 misoriented edges").arg(seal.misoriented);
        errorText = tr("\"%1\" is not a closed surface (%2): repair it before a boolean.")
                        .arg(model->_m_displayName, defects.join(QStringLiteral(", ")));
        return false;
    }
    return true;
}

bool BoolOperationJob::combine_()
{
    result_ = keepSources_ ? new Model(*first_, true) : first_;
    if (keepSources_) {
        // A copy does not take the cavity's marks with the mesh they index.
        result_->_m_hollowed = first_->_m_hollowed;
        result_->_m_innerShellFirst = first_->_m_innerShellFirst;
        result_->_m_innerShellLast = first_->_m_innerShellLast;
    }
    // Baked here as the boolean would, so that the sources are taken as it
    // combines them.
    bake(result_);
    bake(second_);
    firstVolume_ = enclosedVolume(result_);
    secondVolume_ = enclosedVolume(second_);
    InnerShellKeeper cavity(cavityTolerance, true);
    noteCavities_(cavity);
    const QVector3D notedAt = sceneOffset(result_);
    BoolResultPlacement placement;
    if (keepPosition_ || !cavity.empty())
        placement.takeSources(result_, second_);
    // The view draws the model meanwhile and reads its placement without the
    // model's lock: the kernel leaves it, and finish() moves the model.
    boolOp_->standResultOnPlate = false;
    if (boolOp_->run(result_, second_, kind_) != TrisBoolOp::Outcome::Combined) {
        errorText = notClosedText_();
        return false;
    }
    if (!cavity.empty())
        markCavities_(cavity, placement, notedAt);
    {
        QMutexLocker lock(&result_->_m_mutex);
        settledPosition_ = result_->_m_position;
    }
    if (keepPosition_ && !placement.restoredPosition(result_, settledPosition_))
        qCWarning(meshEditLog, "boolean: the result's place over the plate could not be found; it stays centred");
    QMutexLocker lock(&result_->_m_mutex);
    settledPosition_.setZ(result_->standingHeight());
    return true;
}

void BoolOperationJob::noteCavities_(InnerShellKeeper& cavity)
{
    cavity.note(result_);
    // What the second model subtracts is solid where its cavity was: that
    // surface bounds a piece of the result, not a cavity.
    if (kind_ != TrisBoolOp::Difference)
        cavity.note(second_);
}

void BoolOperationJob::markCavities_(const InnerShellKeeper& cavity, const BoolResultPlacement& placement,
                                     const QVector3D& notedAt)
{
    // The result's mesh was recentred where the cavities were noted.
    QVector3D shift;
    if (!placement.findShift(result_, shift)) {
        qCWarning(meshEditLog, "boolean: the result's cavity could not be found again; it is no longer marked");
        QMutexLocker lock(&result_->_m_mutex);
        result_->_m_innerShellFirst = result_->_m_innerShellLast = -1;
        return;
    }
    cavity.regroup(result_, notedAt + shift);
    QMutexLocker lock(&result_->_m_mutex);
    // A cavity of the second model alone is the result's now.
    if (result_->_m_innerShellFirst >= 0)
        result_->_m_hollowed = true;
}

QString BoolOperationJob::notClosedText_()
{
    return tr("The boolean of these models would not give a closed surface (surfaces that touch or "
              "nearly coincide can do this): nothing was changed. Move one of them a little and try "
              "again.");
}

bool BoolOperationJob::resultHolds_()
{
    MeshSealReport seal;
    {
        QMutexLocker lock(&result_->_m_mutex);
        seal = MeshSealReport::of(&result_->_m_mesh);
    }
    if (seal.triangles == 0) {
        errorText = tr("Nothing would be left of the models: nothing was changed.");
        return false;
    }
    // Surfaces that touch or nearly coincide can leave seams the kernel does
    // not close, or pieces kept twice: such a mesh is not handed over.
    if (!seal.sealed() || !volumeFits_(seal.volume)) {
        errorText = notClosedText_();
        return false;
    }
    return true;
}

// What a boolean of two solids can enclose, with room for the rounding of
// the kernel's grid.
bool BoolOperationJob::volumeFits_(double volume) const
{
    const double a = firstVolume_, b = secondVolume_;
    const double slack = 1e-3 * (a + b);
    double low = 0.0, high = 0.0;
    switch (kind_) {
    case TrisBoolOp::Union: low = std::max(a, b); high = a + b; break;
    case TrisBoolOp::Difference: low = std::max(0.0, a - b); high = a; break;
    default: low = 0.0; high = std::min(a, b); break;
    }
    return volume >= low - slack && volume <= high + slack;
}

void BoolOperationJob::takeBack_()
{
    if (keepSources_)
        delete result_;
    else
        restoreOnGuiThread(first_, *firstBefore_);
    restoreOnGuiThread(second_, *secondBefore_);
    result_ = nullptr;
}

void BoolOperationJob::settlePlacement_()
{
    // The frames read the placement under the render mutex only.
    GuiRenderLock frame;
    QMutexLocker lock(&result_->_m_mutex);
    result_->_m_position = settledPosition_;
    result_->setBufferDirty(true);
}

void BoolOperationJob::finish(SceneEdit& edit)
{
    if (!ran_)
        return;
    ModelSet* scene = ModelSet::getInstance();
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    settlePlacement_();
    if (keepSources_) {
        // Made on the worker: its id and name are checked against the scene as it is now.
        result_->_m_id = scene->newModelId();
        scene->addModel(result_);
        edit.noteAdded(result_);
        edit.addChange(second_, secondBefore_);
        deselect(list, first_);
        deselect(list, second_);
    } else {
        edit.addChange(first_, firstBefore_);
        edit.addChange(second_, secondBefore_);
        scene->removeModel(second_);
        edit.noteRemoved(second_);
        ViewStatePort* view = ViewStatePort::instance();
        if (view->currentModel == second_)
            view->currentModel = nullptr;
    }
    emit ViewStatePort::instance()->updateRequestSig();
}
