#include "slicer/ToolDialogsPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<ToolDialogsPort> slot;
} // namespace

ToolDialogsPort* ToolDialogsPort::instance() { return slot.get(); }
void ToolDialogsPort::install(ToolDialogsPort* port) { slot.install(port); }
void ToolDialogsPort::installMaker(ToolDialogsPort* (*maker)()) { slot.installMaker(maker); }
ToolDialogsPort::~ToolDialogsPort() { slot.uninstall(this); }

void ToolDialogsPort::setIslandInfoDialogVisible(bool) {}
void ToolDialogsPort::setDialogSlicerOptionVisible(bool) {}
void ToolDialogsPort::setDialogScreenShotVisible(bool) {}
