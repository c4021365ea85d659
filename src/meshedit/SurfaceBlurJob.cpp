#include "meshedit/SurfaceBlurJob.h"

#include <QMutexLocker>

#include <algorithm>

#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ViewStatePort.h"
#include "geometry/SurfaceBlur.h"
#include "meshedit/InnerShellKeeper.h"
#include "meshedit/MeshEditLog.h"
#include "meshedit/MeshSnapshot.h"
#include "meshedit/SurfaceBlurOp.h"
#include "jobs/GuiThreadBake.h"
#include "tools/OperationHelpers.h"

SurfaceBlurJob::SurfaceBlurJob(SurfaceBlurOp* operation, const OperationRecord& rec)
    : MeshEditJob(operation, rec, QStringLiteral("surfaceBlurJob")),
      stepLength_(operation->stepLength),
      outwardOffset_(operation->outwardOffset),
      inwardOffset_(operation->inwardOffset),
      models_(operation->models)
{
    layoutFollowUp = true;
}

SurfaceBlurJob::~SurfaceBlurJob() = default;

void SurfaceBlurJob::exec()
{
    qCDebug(meshEditLog) << "surface blur run";
    for (Model* model : models_)
        if (isLiveModel(model))
            blur_(model);
}

void SurfaceBlurJob::blur_(Model* model)
{
    emit infoSig(tr("Blurring..."));
    setProgress(0.01f);
    auto before = std::make_shared<MeshSnapshot>();
    before->take(model);
    // The blur works on the mesh as placed; the window reads the model
    // while the bake rewrites it, so the bake is the GUI thread's.
    bakeOnGuiThread(model);
    if (!isLiveModel(model))
        return;
    // The rebuilt mesh forgets which elements hold a hollow's cavity; the
    // cavity's triangles move by at most the larger offset.
    InnerShellKeeper cavity(std::max(outwardOffset_, inwardOffset_) + InnerShellKeeper::cutTolerance);
    cavity.note(model);
    std::vector<SurfaceBlur::Triangle> triangles;
    {
        QMutexLocker lock(&model->_m_mutex);
        MeshIterator it(&model->_m_mesh);
        SurfaceBlur::Triangle tri;
        while (it.nextLiveTriangle(tri.data()))
            triangles.push_back(tri);
    }
    SurfaceBlur blur(stepLength_, outwardOffset_, inwardOffset_);
    blur.run(triangles, this);
    {
        QMutexLocker lock(&model->_m_mutex);
        model->clearMesh();
        for (const SurfaceBlur::Triangle& t : blur.result)
            model->_m_mesh.addTriangle(t[0], t[1], t[2]);
        model->resetSlicePreprocess(true);
        // Model-space corners and the old placement until finish() centres
        // the mesh on the GUI thread.
        model->_m_mesh.finalizeVertices();
        model->setBufferDirty(true);
    }
    cavity.regroup(model);
    blurred_.emplace_back(model, std::move(before));
    setProgress(1.0f);
}

void SurfaceBlurJob::finish(SceneEdit& edit)
{
    for (auto& entry : blurred_) {
        if (!isLiveModel(entry.first))
            continue;
        settleEditedPlacement(entry.first, true);
        edit.addChange(entry.first, entry.second);
    }
    emit ViewStatePort::instance()->updateRequestSig();
}
