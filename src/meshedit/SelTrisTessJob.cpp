/*
 * Refines the selected triangles of one model in exec(), puts the result in as the whole mesh and
 * keeps the returned snapshot, which finish() records as the edit.
 */
#include "meshedit/SelTrisTessJob.h"

#include "core/Model.h"
#include "core/ViewStatePort.h"
#include "geometry/SelectionRefiner.h"
#include "meshedit/MeshSnapshot.h"
#include "meshedit/SelTrisTessOp.h"
#include "scene/AreaSelectData.h"
#include "tools/OperationHelpers.h"

SelTrisTessJob::SelTrisTessJob(SelTrisTessOp* operation, const OperationRecord& rec, QVector<char> mask)
    : MeshEditJob(operation, rec, QStringLiteral("selTrisTessJob")),
      model_(rec.model),
      length_(operation->edgeLength),
      mask_(std::move(mask))
{
}

SelTrisTessJob::~SelTrisTessJob() = default;

void SelTrisTessJob::exec()
{
    if (!isLiveModel(model_))
        return;
    std::vector<SelectionRefiner::Triangle> triangles;
    std::vector<bool> selected;
    if (!takeSelectedTriangles(model_, mask_, triangles, selected))
        return; // the mesh changed since the selection was taken
    const std::vector<SelectionRefiner::Triangle> refined = SelectionRefiner::refine(triangles, selected, length_);
    before_ = replaceWholeMesh(model_, refined);
    // Stays false after either early return above, so finish() does not record a null before_.
    changed_ = true;
}

void SelTrisTessJob::finish(SceneEdit& edit)
{
    // Done even when nothing was refined; after a refinement the mask's slots no longer match the
    // mesh.
    AreaSelectData::getInstance()->reset();
    if (changed_ && isLiveModel(model_))
        edit.addChange(model_, before_);
    emit ViewStatePort::instance()->updateRequestSig();
}
