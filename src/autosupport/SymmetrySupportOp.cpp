/*
 * Runs the symmetry search as an operation and keeps the line chosen from its results.
 * gatherOperation() sets the mode and the drawn line, redo() starts a SymmetrySupportJob that
 * reads them, and the job later fills resultPoints and resultVectors. Once a line is accepted in
 * the list it becomes the active one, which applyTo() copies into the support context.
 */
#include "autosupport/SymmetrySupportOp.h"

#include <QStringList>

#include "autosupport/AddSupportCtx.h"
#include "autosupport/SymmetrySupportJob.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "scene/SymmetryPreviewData.h"
#include "ui/SymmetricalSupportModel.h"

SymmetrySupportOp::SymmetrySupportOp() : ToolsBase(QStringLiteral("symmetrySupport"))
{
    connect(ViewStatePort::instance(), &ViewStatePort::supportModeSwitch_Sig, this,
            &SymmetrySupportOp::switchSupportMode_Slot);
    connect(SymmetricalSupportModel::getInstance(), &SymmetricalSupportModel::symmetryApplied_Sig, this,
            &SymmetrySupportOp::applyChosenLine_Slot);
}

void SymmetrySupportOp::applyChosenLine_Slot(bool accepted)
{
    const SymmetricalSupportModel* list = SymmetricalSupportModel::getInstance();
    const int index = list->getCurrSelectIndex();
    // Switched off first, so that each early return below leaves symmetry off and not on an
    // earlier line.
    symmetryEnabled = false;
    if (!accepted || !list->getSymmetricalEnable() || index < 0 || index >= list->lines().size())
        return;
    activeLinePoint = list->lines()[index].linePoint;
    activeLineVector = list->lines()[index].lineDirection;
    symmetryEnabled = true;
}

SymmetrySupportOp* SymmetrySupportOp::getInstance()
{
    static SymmetrySupportOp* op = new SymmetrySupportOp();
    return op;
}

bool SymmetrySupportOp::gatherOperation(OperationRecord&, QString type, QString value)
{
    if (type == QLatin1String("auto")) {
        mode = 0;
        return true;
    }
    if (type != QLatin1String("byHand"))
        return false;
    mode = 1;
    const QStringList parts = value.split(QLatin1Char(','));
    // Read as x1,y1,x2,y2: "0,0,10,5" draws from (0, 0) to (10, 5). Any other number of parts
    // leaves handLine unchanged.
    if (parts.size() == 4)
        for (int i = 0; i < 4; ++i)
            handLine[i] = parts[i].toFloat();
    return true;
}

void SymmetrySupportOp::redo(OperationRecord&)
{
    Model* current = ViewStatePort::instance()->currentModel;
    if (!current || !ModelSet::getInstance()->contains(current) || current->_m_deleted)
        return;
    model = current;
    // The job works on after redo() returns, so the results are not there yet.
    auto* job = new SymmetrySupportJob(this, current);
    job->start();
}

// The search changes no model: undo leaves its results as they are.
void SymmetrySupportOp::undo(OperationRecord&) {}

void SymmetrySupportOp::applyTo(AddSupportCtx& ctx) const
{
    ctx.symmetryOn = symmetryEnabled;
    ctx.symmetryPoint[0] = activeLinePoint.x();
    ctx.symmetryPoint[1] = activeLinePoint.y();
    ctx.symmetryDir = activeLineVector;
    // activeLineVector spans the whole segment, so its unit direction is passed along separately.
    ctx.symmetryUnitDir = activeLineVector.normalized();
}

void SymmetrySupportOp::switchSupportMode_Slot(bool enable)
{
    if (enable)
        return;
    resultPoints.clear();
    resultVectors.clear();
    SymmetricalSupportModel::getInstance()->clear();
    SymmetryPreviewData::getInstance()->clear();
    SymmetryPreviewData::getInstance()->changed = true;
    symmetryEnabled = false;
}
