/*
 * Carries a mirror step from request to undo: gatherOperation turns the axis into a kind and
 * collects the targets, redo copies each target if asked and then mirrors it, and undo removes
 * those copies and mirrors again, since a second mirroring cancels the first. The list of copies
 * links redo with undo and lives in the operation, while the record carries only a flag.
 */
#include "tools/MirrorOp.h"

#include "settings/CommandRecorderPort.h"
#include "core/GuiRenderLock.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "tools/OperationHelpers.h"
#include "core/ModelPanelPort.h"
#include "settings/ModelListPort.h"
#include "core/ViewStatePort.h"

#include <algorithm>

MirrorOp::MirrorOp()
    : ToolsBase(QStringLiteral("mirror"))
{
}

bool MirrorOp::gatherOperation(OperationRecord& record, QString type, QString)
{
    const QString axis = type.toLower();
    // Any other axis text gives 0, which makes the final return false.
    record.type = axis == QLatin1String("x") ? 15 : axis == QLatin1String("y") ? 16 : axis == QLatin1String("z") ? 17 : 0;
    CommandRecorderPort::instance()->record(QStringLiteral("@mirror"), axis, true);
    Model* current = ViewStatePort::instance()->currentModel;
    collectTargetModels(ModelListPort::instance()->getSelectAll() ? nullptr : current, record.models);
    record.params[0] = 0;
    return record.type != 0;
}

void MirrorOp::mirrorModel_(Model* model, int kind)
{
    // The buttons and the undo keys come outside the view's mouse handlers,
    // while the render pass may be drawing the model.
    GuiRenderLock frame;
    // Kinds 15, 16 and 17 become axis 0, 1 and 2.
    model->mirror(unsigned(kind - 15));
    model->resetSlicePreprocess(true);
}

void MirrorOp::keepCopyOf_(Model* target)
{
    // The copies are found by comparing the scene before and after the duplication, so this
    // snapshot must come first.
    const std::vector<Model*> before = ModelSet::getInstance()->models();
    ModelPanelPort::instance()->duplicateCurrentModel(1, false, {target});
    for (Model* m : ModelSet::getInstance()->models()) {
        if (std::find(before.begin(), before.end(), m) == before.end())
            keptCopies.append({m, m->_m_serial});
    }
}

void MirrorOp::redo(OperationRecord& record)
{
    // Only the Z mirror asks; a true answer ends the step before any model is changed.
    if (record.type == 17 && ToolsBase::confirmSupportRemoval(this, record, true))
        return;
    QVector<Model*> targets;
    OperationRecord::getLiveModels(record, targets);
    for (Model* m : qAsConst(targets)) {
        if (m->_m_deleted)
            continue;
        // The copy is taken before the mirroring, or it would be mirrored too.
        if (ModelPanelPort::instance()->bMirrorKeepModel) {
            record.params[0] = 1;
            keepCopyOf_(m);
        }
        mirrorModel_(m, record.type);
    }
    refreshViewAfterTransform();
}

// The newest copies, one per target; those the user deleted meanwhile are
// only forgotten.
void MirrorOp::removeKeptCopies_(int count)
{
    QVector<KeptCopy> newest;
    // Walks back from the end: with 5 copies and a count of 2, entries 4 and 3 are taken.
    for (int i = keptCopies.size() - 1; i >= 0 && newest.size() < count; --i)
        newest.append(keptCopies.at(i));
    for (const KeptCopy& copy : qAsConst(newest)) {
        // Membership is tested by address and serial before the pointer is followed, as the model
        // may be gone.
        if (ModelSet::getInstance()->contains(copy.model, copy.serial))
            ModelListPort::instance()->deleteModelbyUniqueName(copy.model->_m_displayName);
        keptCopies.erase(std::remove_if(keptCopies.begin(), keptCopies.end(),
                                        [&copy](const KeptCopy& k) { return k.serial == copy.serial; }),
                         keptCopies.end());
    }
}

void MirrorOp::undo(OperationRecord& record)
{
    if (record.type == 17 && ToolsBase::confirmSupportRemoval(this, record, false))
        return;
    if (!keptCopies.isEmpty() && record.params[0] != 0)
        removeKeptCopies_(record.models.size());
    QVector<Model*> targets;
    OperationRecord::getLiveModels(record, targets);
    for (Model* m : qAsConst(targets)) {
        if (!m->_m_deleted)
            mirrorModel_(m, record.type);
    }
    refreshViewAfterTransform();
}
