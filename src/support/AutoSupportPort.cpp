/*
 * Keeps the installed port in a file-wide slot and gives each operation a body that does nothing,
 * for an implementation to override. The static functions and the destructor just pass on to the
 * slot.
 */
#include "support/AutoSupportPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<AutoSupportPort> autoSupportPortSlot;
} // namespace

AutoSupportPort* AutoSupportPort::instance() { return autoSupportPortSlot.get(); }
void AutoSupportPort::install(AutoSupportPort* port) { autoSupportPortSlot.install(port); }
void AutoSupportPort::installMaker(AutoSupportPort* (*maker)()) { autoSupportPortSlot.installMaker(maker); }
// Tells the slot which port is going; the derived part is already destroyed by then.
AutoSupportPort::~AutoSupportPort() { autoSupportPortSlot.uninstall(this); }

// Without the engine there is nothing to determine and no context to build
// with.
void AutoSupportPort::setupSupportPoints(SupportGroup*, Model*, bool, Job*) {}
void AutoSupportPort::determineSupportPoints(SupportGroup*, Model*, bool, Job*, float, float) {}
bool AutoSupportPort::determineAroundContacts(SupportGroup*, Model*, const std::vector<QVector3D>&, Job*)
{
    // The same answer as for a stopped run, so the caller must not expect new points.
    return false;
}
void AutoSupportPort::saveSupportPoints(SupportGroup*) {}
void AutoSupportPort::restoreSupportPoints(SupportGroup*) {}
void AutoSupportPort::markSupportPointsStale(SupportGroup*) {}
std::vector<QVector3D> AutoSupportPort::supportPoints(SupportGroup*) const { return {}; }
void AutoSupportPort::addPillar(SupportGroup*, const QVector3D&, const QVector3D&, float, float, float) {}
void AutoSupportPort::refreshGuideMarks(SupportGroup*, Model*) {}
