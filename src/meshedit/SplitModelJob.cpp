#include "meshedit/SplitModelJob.h"

#include <QMutexLocker>

#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "geometry/MeshPieceFinder.h"
#include "geometry/ModelStruct.h"
#include "meshedit/InnerShellKeeper.h"
#include "meshedit/MeshEditLog.h"
#include "meshedit/MeshSnapshot.h"
#include "meshedit/SplitModelOp.h"
#include "scene/LoadedFileListModel.h"
#include "jobs/GuiThreadBake.h"
#include "tools/OperationHelpers.h"

namespace {

// Triangles belong to one piece where they share corners that are equal, as
// the model's own mesh, the repair and its check join them. A fixed distance
// merged neighbouring corners of a model a fraction of a millimetre wide
// (its short triangles dropped, its shells torn apart) and joined shells
// that only come near each other; joining those is the grid mode's task.
constexpr float splitWeldTolerance = 0.0f;

struct ProgressScale
{
    Job* job;
    int index, count;
};

void reportEdgeProgress(void* sink, float fraction)
{
    auto* scale = static_cast<ProgressScale*>(sink);
    scale->job->setProgress(fraction * float(scale->index + 1) / float(scale->count));
}

} // namespace

SplitModelJob::SplitModelJob(SplitModelOp* operation, const OperationRecord& rec)
    : MeshEditJob(operation, rec, QStringLiteral("splitModelJob")),
      model_(operation->model),
      gridMode_(operation->gridMode),
      keepSource_(operation->keepSourceModel)
{
    refreshModelList = true;
}

SplitModelJob::~SplitModelJob() = default;

void SplitModelJob::exec()
{
    qCDebug(meshEditLog) << "split model run";
    QVector<Model*> targets;
    collectTargetModels(model_, targets);
    for (int i = 0; i < targets.size() && !cancelRequested; ++i) {
        if (!isLiveModel(targets[i]))
            continue; // deleted by the user before the job ran
        Split split;
        split.source = targets[i];
        split.before = std::make_shared<MeshSnapshot>();
        split.before->take(split.source);
        if (gridMode_)
            splitByGrid_(split);
        else
            splitByEdges_(split, i, targets.size());
        if (!split.before)
            break; // cancelled: the rest of the walk was never made
        splits_.push_back(std::move(split));
    }
    setProgress(0.0f);
}

Model* SplitModelJob::newPiece_(Model* source) const
{
    return new Model(*source, false);
}

// A piece built from the source's triangles starts a mesh of its own: the
// source's cavity marks name elements of the source, so the piece's
// triangles that lie on the source's cavity are marked again, for the
// automatic supports that skip them and for the edits that keep them apart.
void SplitModelJob::finishPiece_(Model* piece, const Model* source, const InnerShellKeeper& cavity)
{
    cavity.regroup(piece);
    piece->_m_hollowed = source->_m_hollowed && piece->_m_innerShellFirst >= 0;
    piece->finishMeshUpdate(false, true);
    piece->saveLoadedSize();
}

void SplitModelJob::splitByEdges_(Split& split, int index, int count)
{
    // The pieces keep the placed shape; the bake is the GUI thread's, where
    // the window reads the model.
    bakeOnGuiThread(split.source);
    InnerShellKeeper cavity;
    cavity.note(split.source);
    ModelStruct mesh(splitWeldTolerance);
    mesh.model = split.source;
    mesh.build();
    ProgressScale scale{this, index, count};
    const auto pieces = MeshPieceFinder::byEdges(mesh, &cancelRequested, &reportEdgeProgress, &scale);
    if (cancelRequested) {
        // The pieces found so far are not the whole model: putting them in its
        // place would lose the rest of it. The model stays as it is.
        split.before.reset();
        return;
    }
    for (const std::vector<int>& piece : pieces) {
        Model* model = newPiece_(split.source);
        for (int t : piece) {
            const QVector3D* c = mesh.triangles[size_t(t)].corners;
            model->_m_mesh.addTriangle(c[0], c[1], c[2]);
        }
        finishPiece_(model, split.source, cavity);
        split.pieces.push_back(model);
    }
}

void SplitModelJob::splitByGrid_(Split& split)
{
    Model* source = split.source;
    bakeOnGuiThread(source);
    InnerShellKeeper cavity;
    cavity.note(source);
    std::vector<MeshPieceFinder::Triangle> triangles;
    {
        QMutexLocker lock(&source->_m_mutex);
        MeshIterator it(&source->_m_mesh);
        MeshPieceFinder::Triangle tri;
        QVector3D normal;
        int flags = 0;
        while (it.nextLiveTriangle(tri.data(), &normal, &flags))
            triangles.push_back(tri);
    }
    std::vector<int> pieceOf;
    const int count = MeshPieceFinder::byGrid(triangles, source->_m_boxMin, source->_m_boxMax, pieceOf);
    if (count <= 1)
        return;
    for (int p = 0; p < count; ++p)
        split.pieces.push_back(newPiece_(source));
    for (size_t t = 0; t < triangles.size(); ++t) {
        const MeshPieceFinder::Triangle& tri = triangles[t];
        split.pieces[size_t(pieceOf[t] - 1)]->_m_mesh.addTriangle(tri[0], tri[1], tri[2]);
    }
    for (Model* piece : split.pieces)
        finishPiece_(piece, source, cavity);
}

void SplitModelJob::finish(SceneEdit& edit)
{
    ModelSet* scene = ModelSet::getInstance();
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    for (Split& split : splits_) {
        if (!split.before)
            continue;
        if (!isLiveModel(split.source)) {
            // Deleted while the job ran: its pieces must not bring it back.
            qDeleteAll(split.pieces);
            continue;
        }
        edit.addChange(split.source, split.before);
        if (split.pieces.empty())
            continue;
        for (Model* piece : split.pieces) {
            // Made on the worker: id and name are checked against the scene as it is now.
            piece->_m_id = scene->newModelId();
            piece->_m_displayName = scene->uniqueName(split.source->_m_displayName);
            piece->setBufferDirty(true);
            scene->addModel(piece);
            edit.noteAdded(piece);
        }
        if (keepSource_) {
            if (!gridMode_)
                deselect(list, split.source);
        } else {
            scene->removeModel(split.source);
            edit.noteRemoved(split.source);
            ViewStatePort* view = ViewStatePort::instance();
            if (view->currentModel == split.source)
                view->currentModel = nullptr;
        }
    }
    emit ViewStatePort::instance()->updateRequestSig();
}
