/*
 * Hands out the installed renderer through one slot, which a port leaves again on destruction; the
 * base implementation draws nothing.
 */
#include "tools/HandleRenderPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<HandleRenderPort> handleRenderPortSlot;
} // namespace

HandleRenderPort* HandleRenderPort::instance() { return handleRenderPortSlot.get(); }
void HandleRenderPort::install(HandleRenderPort* port) { handleRenderPortSlot.install(port); }
void HandleRenderPort::installMaker(HandleRenderPort* (*maker)()) { handleRenderPortSlot.installMaker(maker); }
HandleRenderPort::~HandleRenderPort() { handleRenderPortSlot.uninstall(this); }

QImage HandleRenderPort::drawHandles(const QVector<float>&, const QVector<Handle>&, const QVector4D*, bool)
{
    // A null image contains no pixel, so HandlePicker::handleAt answers -1.
    return QImage();
}
