#include "core/RenderFeatures.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<RenderFeatures> slot;
} // namespace

RenderFeatures* RenderFeatures::instance() { return slot.get(); }
void RenderFeatures::install(RenderFeatures* features) { slot.install(features); }
RenderFeatures::~RenderFeatures() { slot.uninstall(this); }

QOpenGLBuffer* createVertexBuffer(const void* data, int bytes, QOpenGLBuffer::Type type)
{
    auto* buffer = new QOpenGLBuffer(type);
    buffer->create();
    buffer->bind();
    buffer->allocate(data, bytes);
    buffer->release();
    return buffer;
}
