/*
 * Turns the view's hovered point, face and brush settings into a record, then passes that record
 * to MeshFaceSet for redo, or a copy with one sign flipped for undo.
 */
#include "tools/MeshEditOp.h"

#include "settings/GlobalParaPort.h"
#include "core/Model.h"
#include "io/MeshFaceSet.h"
#include "core/ViewStatePort.h"

MeshEditOp::MeshEditOp()
    : ToolsBase(QStringLiteral("MeshEdit"))
{
}

bool MeshEditOp::gatherOperation(OperationRecord& record, QString, QString)
{
    record.type = 27;
    ViewStatePort* view = ViewStatePort::instance();
    if (Model* m = view->currentModel) {
        const QVector3D origin(m->_m_position.x(), m->_m_position.y(), m->_m_position.z() + m->_m_lift);
        const QVector3D relative = view->pickPoint - origin;
        for (int i = 0; i < 3; ++i)
            record.params[i] = relative[i];
        GlobalParaPort* settings = GlobalParaPort::instance();
        record.params[3] = settings->getEditBrushSize() / 2;
        record.params[4] = settings->getEditBrushPop() ? settings->getEditBrushHeight() : -settings->getEditBrushHeight();
        record.extraValue.integer = view->hoveredFaceIndex;
        record.model = m;
    }
    // Face index 0 is valid. Without a hovered face and model the answer is false, even though the
    // record may already be filled.
    return view->hoveredFaceIndex >= 0 && view->hoveredModel;
}

void MeshEditOp::redo(OperationRecord& record)
{
    if (record.liveModel())
        MeshFaceSet::getInstance()->doOperation(record);
}

void MeshEditOp::undo(OperationRecord& record)
{
    if (!record.liveModel())
        return;
    // The sign is flipped on a copy, so the record itself stays unchanged for a later redo.
    OperationRecord reversed = record;
    reversed.params[3] = -reversed.params[3];
    MeshFaceSet::getInstance()->doOperation(reversed);
}
