#include "settings/CommandRecorderPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<CommandRecorderPort> slot;
} // namespace

CommandRecorderPort* CommandRecorderPort::instance() { return slot.get(); }
void CommandRecorderPort::install(CommandRecorderPort* port) { slot.install(port); }
void CommandRecorderPort::installMaker(CommandRecorderPort* (*maker)()) { slot.installMaker(maker); }
CommandRecorderPort::~CommandRecorderPort() { slot.uninstall(this); }

void CommandRecorderPort::record(const QString&, const QString&, bool) {}
bool CommandRecorderPort::saveRecordToFile(const QString&) { return false; }
bool CommandRecorderPort::saveAllRecordsToFile(const QString&) { return false; }
