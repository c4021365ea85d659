/*
 * Reduces a model's faces on the worker thread: exec copies the live triangles out, clusters them
 * without holding the model's lock, and rebuilds the mesh only if enough faces went. The replaced_
 * flag and the earlier mesh in before_ carry the outcome to finish, which records the change for
 * undo on the GUI thread.
 */
#include "meshedit/ModelReduceFaces.h"

#include <QMutexLocker>

#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ViewStatePort.h"
#include "geometry/VertexClusterReducer.h"
#include "meshedit/InnerShellKeeper.h"
#include "meshedit/MeshEditLog.h"
#include "meshedit/MeshSnapshot.h"
#include "meshedit/ModelReduceFacesOp.h"
#include "tools/OperationHelpers.h"

ModelReduceFaces::ModelReduceFaces(ModelReduceFacesOp* operation, const OperationRecord& rec)
    : MeshEditJob(operation, rec, QStringLiteral("unknownJob"))
{
}

ModelReduceFaces::~ModelReduceFaces() = default;

void ModelReduceFaces::exec()
{
    model = record.model;
    firstParameter = float(record.params[0]);
    secondParameter = float(record.extraValue.real);
    emit infoSig(tr("Reduce Faces..."));
    setProgress(0.02f);
    // Leaving here keeps replaced_ false, so finish records no change.
    if (!isLiveModel(model))
        return;
    std::vector<VertexClusterReducer::Triangle> triangles;
    {
        QMutexLocker lock(&model->_m_mutex);
        MeshIterator it(&model->_m_mesh);
        VertexClusterReducer::Triangle tri;
        while (it.nextLiveTriangle(tri.data()))
            triangles.push_back(tri);
    }
    VertexClusterReducer reducer;
    reducer.run(triangles, this);
    qCDebug(meshEditLog) << "old new " << reducer.oldCount << reducer.faces.size() << reducer.vertices.size();
    // With an oldCount of 1000 the limit is 800: a result of 799 faces replaces the mesh, one of
    // 800 does not. The strict comparison also leaves a model without triangles alone, as 0 is not
    // above 0.
    if (double(reducer.oldCount) * keptShareLimit > double(reducer.faces.size())) {
        before_ = std::make_shared<MeshSnapshot>();
        // Must come before clearMesh, and outside the block below, because take locks the same
        // mutex itself.
        before_->take(model);
        // The rebuilt mesh forgets which elements hold a hollow's cavity. A
        // corner moves onto its cluster's first vertex, less than a cluster
        // away on every axis.
        InnerShellKeeper cavity(2 * VertexClusterReducer::clusterDistance);
        cavity.note(model);
        {
            QMutexLocker lock(&model->_m_mutex);
            model->clearMesh();
            for (const auto& f : reducer.faces)
                model->_m_mesh.addTriangle(reducer.vertices[size_t(f[0])], reducer.vertices[size_t(f[1])],
                                           reducer.vertices[size_t(f[2])]);
            // The staleness marks follow the last triangle and are set under the same lock, so the
            // half-built mesh is not seen by others who take it.
            model->_m_mesh.finalizeVertices();
            model->resetSlicePreprocess(true);
            model->setBufferDirty(true);
        }
        cavity.regroup(model);
        replaced_ = true;
    }
    if (replaced_)
        qCDebug(meshEditLog) << "succ";
    else
        qCWarning(meshEditLog) << "fail";
    setProgress(1.0f);
}

void ModelReduceFaces::finish(SceneEdit& edit)
{
    // Without a change the edit stays empty, and closeRun then invalidates the record instead of
    // keeping a run for undo.
    if (replaced_ && isLiveModel(model))
        edit.addChange(model, before_);
    emit ViewStatePort::instance()->updateRequestSig();
}
