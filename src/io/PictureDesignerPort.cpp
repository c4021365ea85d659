/*
 * Routes the static calls to one file-local slot and gives the behaviour a port has where a
 * subclass overrides nothing.
 */
#include "io/PictureDesignerPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<PictureDesignerPort> pictureDesignerPortSlot;
} // namespace

PictureDesignerPort* PictureDesignerPort::instance() { return pictureDesignerPortSlot.get(); }
void PictureDesignerPort::install(PictureDesignerPort* port) { pictureDesignerPortSlot.install(port); }
void PictureDesignerPort::installMaker(PictureDesignerPort* (*maker)()) { pictureDesignerPortSlot.installMaker(maker); }
PictureDesignerPort::~PictureDesignerPort() { pictureDesignerPortSlot.uninstall(this); }

void PictureDesignerPort::addToCurrentLayer(const QList<PictureItem*>& items)
{
    // The items were handed over for good, so with no layer to own them they are freed here.
    qDeleteAll(items);
}

std::vector<QPointF> PictureDesignerPort::visiblePathPoints() const { return {}; }
