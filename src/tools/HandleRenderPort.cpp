#include "tools/HandleRenderPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<HandleRenderPort> slot;
} // namespace

HandleRenderPort* HandleRenderPort::instance() { return slot.get(); }
void HandleRenderPort::install(HandleRenderPort* port) { slot.install(port); }
void HandleRenderPort::installMaker(HandleRenderPort* (*maker)()) { slot.installMaker(maker); }
HandleRenderPort::~HandleRenderPort() { slot.uninstall(this); }

QImage HandleRenderPort::drawHandles(const QVector<float>&, const QVector<Handle>&, const QVector4D*, bool)
{
    return QImage();
}
