/*
 * Keeps the installed feature set in one file-local slot, which its destructor clears through
 * uninstall, and builds filled GL buffers.
 */
#include "core/RenderFeatures.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<RenderFeatures> renderFeaturesSlot;
} // namespace

RenderFeatures* RenderFeatures::instance() { return renderFeaturesSlot.get(); }
void RenderFeatures::install(RenderFeatures* features) { renderFeaturesSlot.install(features); }
RenderFeatures::~RenderFeatures() { renderFeaturesSlot.uninstall(this); }

QOpenGLBuffer* createVertexBuffer(const void* data, int bytes, QOpenGLBuffer::Type type)
{
    auto* buffer = new QOpenGLBuffer(type);
    buffer->create();
    buffer->bind();
    // Copies the bytes, so data need not outlive the call.
    buffer->allocate(data, bytes);
    buffer->release();
    return buffer;
}
