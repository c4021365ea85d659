#include "io/PictureDesignerPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<PictureDesignerPort> slot;
} // namespace

PictureDesignerPort* PictureDesignerPort::instance() { return slot.get(); }
void PictureDesignerPort::install(PictureDesignerPort* port) { slot.install(port); }
void PictureDesignerPort::installMaker(PictureDesignerPort* (*maker)()) { slot.installMaker(maker); }
PictureDesignerPort::~PictureDesignerPort() { slot.uninstall(this); }

void PictureDesignerPort::addToCurrentLayer(const QList<PictureItem*>& items)
{
    qDeleteAll(items);
}

std::vector<QPointF> PictureDesignerPort::visiblePathPoints() const { return {}; }
