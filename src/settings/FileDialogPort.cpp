#include "settings/FileDialogPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<FileDialogPort> slot;
} // namespace

FileDialogPort* FileDialogPort::instance() { return slot.get(); }
void FileDialogPort::install(FileDialogPort* port) { slot.install(port); }
void FileDialogPort::installMaker(FileDialogPort* (*maker)()) { slot.installMaker(maker); }
FileDialogPort::~FileDialogPort() { slot.uninstall(this); }

bool FileDialogPort::show(QString) { return false; }
