/*
 * One file-local slot holds the installed dispatcher or its maker, and a port's destructor
 * withdraws it from there. The base runCommand() ignores both ids, so a plain port swallows
 * commands.
 */
#include "ui/CommandContainerPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<CommandContainerPort> commandContainerPortSlot;
} // namespace

CommandContainerPort* CommandContainerPort::instance() { return commandContainerPortSlot.get(); }
void CommandContainerPort::install(CommandContainerPort* port) { commandContainerPortSlot.install(port); }
void CommandContainerPort::installMaker(CommandContainerPort* (*maker)()) { commandContainerPortSlot.installMaker(maker); }
CommandContainerPort::~CommandContainerPort() { commandContainerPortSlot.uninstall(this); }

void CommandContainerPort::runCommand(const QString&, const QString&) {}
