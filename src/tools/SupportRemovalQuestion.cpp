/*
 * Holds back an undo, redo or new request that would invalidate supports until the user agrees to
 * lose them. ask() stores the record with the kind of step and shows the question; accept() clears
 * the supports and sends the step back through ToolsProxy. Both share the one pending record, so
 * accept() is meaningful only after ask() has returned true.
 */
#include "tools/SupportRemovalQuestion.h"

#include "settings/MessagePort.h"
#include "core/Model.h"
#include "tools/ToolsProxy.h"
#include "support/SupportGroup.h"
#include "core/SupportSetPort.h"

#include <QMutexLocker>

SupportRemovalQuestion& SupportRemovalQuestion::instance()
{
    static SupportRemovalQuestion question;
    return question;
}

// A group whose clear is already pending counts as having no supports.
bool SupportRemovalQuestion::hasSupportsToRemove_(Model* model)
{
    SupportGroup* group = SupportSetPort::instance()->getSupportGroup(model->_m_id);
    if (group->clearPending)
        return false;
    QMutexLocker lock(&group->mutex);
    return !group->parts.isEmpty();
}

bool SupportRemovalQuestion::ask(const OperationRecord& record, bool redoing)
{
    QVector<Model*> live;
    OperationRecord::getLiveModels(record, live);
    const bool anySupports = std::any_of(live.begin(), live.end(), hasSupportsToRemove_);
    if (!anySupports)
        return false;

    pending = record;
    ToolsProxy* proxy = ToolsProxy::getInstance();
    if (redoing && proxy->isFirstRunInProgress()) {
        // A new request is not in the history yet: nothing to step back over.
        step = Step::NewRequest;
        recordNewRequest = proxy->firstRunRecords();
        proxy->postponeFirstRun();
    } else {
        step = redoing ? Step::Redo : Step::Undo;
        // The cursor was already moved past the step when its record was taken, so taking in the
        // opposite direction puts it back; the copy is thrown away since accept() goes through the
        // history again.
        OperationRecord discarded;
        if (redoing)
            proxy->takePreviousUndoRecord(discarded);
        else
            proxy->takeNextRedoRecord(discarded);
    }
    MessagePort::instance()->askDeleteSupport([](void*) { SupportRemovalQuestion::instance().accept(); }, nullptr);
    return true;
}

void SupportRemovalQuestion::accept()
{
    QVector<Model*> live;
    OperationRecord::getLiveModels(pending, live);
    for (Model* model : qAsConst(live)) {
        // Checked again for each model, as supports may have gone while the question was open.
        if (hasSupportsToRemove_(model))
            SupportSetPort::instance()->getSupportGroup(model->_m_id)->clearSupports();
    }
    ToolsProxy* proxy = ToolsProxy::getInstance();
    switch (step) {
    case Step::Redo:
        proxy->redoOperation();
        break;
    case Step::Undo:
        proxy->undoOperation();
        break;
    case Step::NewRequest:
        proxy->runPostponedOperation(pending, recordNewRequest);
        break;
    }
}
