// Supports the user adds by hand, placed by the single-support placer.
#include "autosupport/zqAddSupport.h"

#include "autosupport/AddSupportCtx.h"
#include "autosupport/SingleSupportPlacer.h"
#include "autosupport/SymmetrySupportOp.h"
#include "core/Model.h"
#include "core/SupportSetPort.h"

void zqAddSupport::placeSingleSupport(const QVector3D& point, const QVector3D& direction, bool, bool, bool preview)
{
    if (!model)
        return;
    SupportSetPort* editor = SupportSetPort::instance();
    ctx->model = model;
    ctx->busy = busy;
    if (!ctx->group)
        ctx->group = editor->getSupportGroup(model->_m_id);
    ctx->prepared = isPrepared();
    SymmetrySupportOp::getInstance()->applyTo(*ctx);
    const bool continuing = editor->treeContinuation;
    editor->treeAnchorKnown = false;
    SingleSupportPlacer(ctx.get()).place(point, direction, true, false, continuing);
    // Only a support the user keeps starts a tree; the press that keeps a
    // preview turns the continuation on itself.
    if (preview)
        editor->treeContinuation = continuing;
}
