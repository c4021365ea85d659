/*
 * Passes the static calls on to one process-wide slot and gives runCommand an empty body, so a
 * port that doesn't override it simply ignores the command.
 */
#include "view/CommandContainerPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<CommandContainerPort> slot;
} // namespace

CommandContainerPort* CommandContainerPort::instance() { return slot.get(); }
void CommandContainerPort::install(CommandContainerPort* port) { slot.install(port); }
void CommandContainerPort::installMaker(CommandContainerPort* (*maker)()) { slot.installMaker(maker); }
CommandContainerPort::~CommandContainerPort() { slot.uninstall(this); }

void CommandContainerPort::runCommand(const QString&, const QString&) {}
