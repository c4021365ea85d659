/*
 * Holds the installed support controller in a file-local PortSlot and gives the base-class answers
 * that apply where no derived class overrides them. Those answers are null, false or nothing done,
 * and the callbacks passed in are never run, so a caller has to expect a null group even from
 * getSupportGroup. groupsSnapshot differs: it is not virtual and reads the list and mutex kept in
 * the base itself.
 */
#include "core/SupportSetPort.h"

#include "platform/PortSlot.h"

#include <QString>
#include <QMutexLocker>

namespace {
PortSlot<SupportSetPort> supportSetPortSlot;
} // namespace

SupportSetPort* SupportSetPort::instance() { return supportSetPortSlot.get(); }
void SupportSetPort::install(SupportSetPort* supports) { supportSetPortSlot.install(supports); }
void SupportSetPort::installMaker(SupportSetPort* (*maker)()) { supportSetPortSlot.installMaker(maker); }
SupportSetPort::~SupportSetPort() { supportSetPortSlot.uninstall(this); }

// Without the support editor the scene has no supports to find or change.
SupportGroup* SupportSetPort::getSupportGroup(int) { return nullptr; }
SupportGroup* SupportSetPort::findSupportGroup(int) const { return nullptr; }
void SupportSetPort::markModelDeleted(SupportGroup*) {}
void SupportSetPort::deleteSupportGroupsOf(int) {}
void SupportSetPort::retireSupportGroupsOf(int) {}
void SupportSetPort::deleteSupportGroup(SupportGroup*) {}
void SupportSetPort::copySupports(SupportGroup*, SupportGroup*) {}
void SupportSetPort::clearIfPending(SupportGroup*) {}
void SupportSetPort::editParts(SupportGroup*, const PartEdit&) {}
void SupportSetPort::visitPartMeshes(SupportGroup*, const std::function<void(const ElementMesh&)>&) {}
// False tells the caller that visit was never called, so anything it was meant to collect is still
// as the caller left it.
bool SupportSetPort::visitModelPartMeshes(int, const std::function<void(const ElementMesh&)>&)
{
    return false;
}
void SupportSetPort::undo() {}
void SupportSetPort::redo() {}

// Without the editor there are no templates, the state is the start state
// and nothing is recorded.
const Model* SupportSetPort::supportTemplate(const QString&) const { return nullptr; }
QString SupportSetPort::editorState() const { return QStringLiteral("add"); }
void SupportSetPort::pushUndoRecord(const SupportUndoRecord&) {}
void SupportSetPort::clearUndoRedoList() {}
void SupportSetPort::discardRecordsAfterCursor() {}
void SupportSetPort::stepUndoCursorBack() {}
void SupportSetPort::initUndoRedoList() {}
void SupportSetPort::prepareModelForEditing(int) {}
void SupportSetPort::processQueuedMouseEvents(const PickAt&) {}
void SupportSetPort::flushPendingRemovals() {}
void SupportSetPort::clearEditSelection() {}
void SupportSetPort::restoreRealTimeAdd() {}
void SupportSetPort::clearAreaSupportPoints(Model*) {}
QList<SupportGroup*> SupportSetPort::groupsSnapshot() const
{
    // Held until the returned copy is made. Do not call this with groupListMutex already locked by
    // the same thread: a plain QMutex is not recursive and would deadlock. The copy holds bare
    // pointers, so it does not keep a group alive once the lock is gone.
    QMutexLocker lock(&groupListMutex);
    return supportGroups;
}
