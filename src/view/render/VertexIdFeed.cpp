/*
 * Fills a buffer with vertex numbers split into two floats and points a shader attribute at it.
 * The buffer is created on first use and refilled only when a draw needs more vertices than it
 * holds.
 */
#include "view/render/VertexIdFeed.h"

#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QVector>

#include <algorithm>

VertexIdFeed::~VertexIdFeed()
{
    if (buffer_) {
        buffer_->destroy();
        delete buffer_;
    }
}

void VertexIdFeed::attach(QOpenGLFunctions* gl, int location, int vertexCount)
{
    if (!buffer_) {
        buffer_ = new QOpenGLBuffer(QOpenGLBuffer::VertexBuffer);
        buffer_->create();
    }
    buffer_->bind();
    if (vertexCount > capacity_) {
        // Growing to at least double keeps slowly rising draw sizes from refilling the buffer each
        // time.
        const int capacity = std::max(vertexCount, std::min(2 * capacity_, 1 << 30));
        QVector<float> ids(2 * capacity);
        for (int i = 0; i < capacity; ++i) {
            // Index 70000 becomes the pair (1, 4464).
            ids[2 * i] = float(i >> 16);
            ids[2 * i + 1] = float(i & 0xFFFF);
        }
        buffer_->allocate(ids.constData(), ids.size() * int(sizeof(float)));
        capacity_ = capacity;
    }
    gl->glVertexAttribPointer(GLuint(location), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    gl->glEnableVertexAttribArray(GLuint(location));
    // The attribute pointer has already recorded this buffer, so unbinding it is harmless.
    buffer_->release();
}
