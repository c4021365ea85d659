#include "io/PreviewImageCoderPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<PreviewImageCoderPort> slot;
} // namespace

PreviewImageCoderPort* PreviewImageCoderPort::instance() { return slot.get(); }
void PreviewImageCoderPort::install(PreviewImageCoderPort* port) { slot.install(port); }
void PreviewImageCoderPort::installMaker(PreviewImageCoderPort* (*maker)()) { slot.installMaker(maker); }
PreviewImageCoderPort::~PreviewImageCoderPort() { slot.uninstall(this); }

bool PreviewImageCoderPort::writeProjectPreview(const QImage&, QIODevice&, bool, bool, const QSize&) const
{
    return false;
}
