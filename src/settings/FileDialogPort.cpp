/*
 * Forwards the static port functions to one file-local PortSlot, and supplies the base behaviour
 * of a port that opens no dialog.
 */
#include "settings/FileDialogPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<FileDialogPort> fileDialogPortSlot;
} // namespace

FileDialogPort* FileDialogPort::instance() { return fileDialogPortSlot.get(); }
void FileDialogPort::install(FileDialogPort* port) { fileDialogPortSlot.install(port); }
void FileDialogPort::installMaker(FileDialogPort* (*maker)()) { fileDialogPortSlot.installMaker(maker); }
FileDialogPort::~FileDialogPort() { fileDialogPortSlot.uninstall(this); }

// Answers false because no dialog was opened.
bool FileDialogPort::show(QString) { return false; }
