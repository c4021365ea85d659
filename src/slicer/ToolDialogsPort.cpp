#include "slicer/ToolDialogsPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<ToolDialogsPort> toolDialogsPortSlot;
} // namespace

ToolDialogsPort* ToolDialogsPort::instance() { return toolDialogsPortSlot.get(); }
void ToolDialogsPort::install(ToolDialogsPort* port) { toolDialogsPortSlot.install(port); }
void ToolDialogsPort::installMaker(ToolDialogsPort* (*maker)()) { toolDialogsPortSlot.installMaker(maker); }
ToolDialogsPort::~ToolDialogsPort() { toolDialogsPortSlot.uninstall(this); }

void ToolDialogsPort::setIslandInfoDialogVisible(bool) {}
void ToolDialogsPort::setDialogSlicerOptionVisible(bool) {}
void ToolDialogsPort::setDialogScreenShotVisible(bool) {}
