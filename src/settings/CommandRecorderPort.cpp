/*
 * Gives callers the command recorder through one file-wide slot. The base class drops each record
 * and answers false to both save requests, so a caller can tell that no file was written.
 */
#include "settings/CommandRecorderPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<CommandRecorderPort> commandRecorderPortSlot;
} // namespace

CommandRecorderPort* CommandRecorderPort::instance() { return commandRecorderPortSlot.get(); }
void CommandRecorderPort::install(CommandRecorderPort* port) { commandRecorderPortSlot.install(port); }
void CommandRecorderPort::installMaker(CommandRecorderPort* (*maker)()) { commandRecorderPortSlot.installMaker(maker); }
CommandRecorderPort::~CommandRecorderPort() { commandRecorderPortSlot.uninstall(this); }

void CommandRecorderPort::record(const QString&, const QString&, bool) {}
bool CommandRecorderPort::saveRecordToFile(const QString&) { return false; }
bool CommandRecorderPort::saveAllRecordsToFile(const QString&) { return false; }
