/*
 * Routes the static calls to one file-local slot and supplies the fallback writer for a port that
 * overrides nothing.
 */
#include "io/PreviewImageCoderPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<PreviewImageCoderPort> previewImageCoderPortSlot;
} // namespace

PreviewImageCoderPort* PreviewImageCoderPort::instance() { return previewImageCoderPortSlot.get(); }
void PreviewImageCoderPort::install(PreviewImageCoderPort* port) { previewImageCoderPortSlot.install(port); }
void PreviewImageCoderPort::installMaker(PreviewImageCoderPort* (*maker)()) { previewImageCoderPortSlot.installMaker(maker); }
PreviewImageCoderPort::~PreviewImageCoderPort() { previewImageCoderPortSlot.uninstall(this); }

bool PreviewImageCoderPort::writeProjectPreview(const QImage&, QIODevice&, bool, bool, const QSize&) const
{
    // Nothing reaches the device; the false result clears the ok flag in PrjMesh::writeProject_.
    return false;
}
