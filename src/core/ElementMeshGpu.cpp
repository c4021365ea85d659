// GPU buffers of an ElementMesh: every element uploads its own bounded
// buffers in the render thread.
#include "core/ElementMesh.h"

#include <QOpenGLBuffer>

#include "core/MeshElement.h"
#include "core/RenderFeatures.h"

namespace {

// Takes the pointer by reference so the element's own field becomes null, which updateGLBuffers
// reads as having no buffer.
void deleteBuffer(QOpenGLBuffer*& buffer)
{
    if (!buffer)
        return;
    buffer->destroy();
    delete buffer;
    buffer = nullptr;
}

// Positions as stored and the index words: flat shading left to the shaders.
void uploadIndexed(MeshElement* element)
{
    // Returning here leaves both buffer fields null, since updateGLBuffers has already deleted the
    // earlier ones.
    if (element->indexCount() == 0)
        return;
    element->_m_vertexBuffer =
        createVertexBuffer(element->_m_vertexDat.constData(),
                           element->vertexCount() * int(sizeof(QVector3D)),
                           QOpenGLBuffer::VertexBuffer);
    element->_m_indexBuffer =
        createVertexBuffer(element->_m_indexDat.constData(),
                           element->indexCount() * int(sizeof(uint32_t)),
                           QOpenGLBuffer::IndexBuffer);
}

// One entry of position and face normal per index word.
void uploadInterleaved(MeshElement* element)
{
    const QVector<uint32_t>& words = element->_m_indexDat;
    const QVector<QVector3D>& vertices = element->_m_vertexDat;
    QVector<float>& staging = element->_m_renderDat;
    // Six floats per index word, with no sharing between corners: 36 words give 216 floats, or 864
    // bytes.
    staging.resize(words.size() * 6);
    staging.fill(0.0f);
    auto vertexOf = [&](int i) {
        // The mask strips the bits of the word that are not part of the vertex number; a number
        // past the end yields the origin instead of an out-of-bounds read.
        const int v = int(words[i] & MeshElement::vertexMask);
        return v < vertices.size() ? vertices[v] : QVector3D();
    };
    QVector3D normal;
    float* out = staging.data();
    for (int i = 0; i < words.size(); ++i, out += 6) {
        // Computed at a triangle's first corner and kept for the next two, so all three carry the
        // same face normal. The second test keeps an incomplete last triangle from reading past
        // the words.
        if (i % 3 == 0 && i + 2 < words.size())
            normal = QVector3D::normal(vertexOf(i), vertexOf(i + 1), vertexOf(i + 2));
        const QVector3D p = vertexOf(i);
        out[0] = p.x();
        out[1] = p.y();
        out[2] = p.z();
        out[3] = normal.x();
        out[4] = normal.y();
        out[5] = normal.z();
    }
    if (!staging.isEmpty())
        element->_m_vertexBuffer = createVertexBuffer(
            staging.constData(), staging.size() * int(sizeof(float)), QOpenGLBuffer::VertexBuffer);
}

} // namespace

void ElementMesh::updateGLBuffers(bool& force)
{
    if (force)
        releaseGLBuffers();
    const RenderFeatures* env = RenderFeatures::instance();
    for (MeshElement* element : elements) {
        // Without force, an element that still has a vertex buffer is skipped and its flag stays
        // set.
        if (!element->_m_needUpload || !(force || !element->_m_vertexBuffer))
            continue;
        element->_m_needUpload = false;
        deleteBuffer(element->_m_indexBuffer);
        deleteBuffer(element->_m_vertexBuffer);
        element->finalizeVertices();
        if (!keepVertexHash)
            element->releaseVertexHash();
        if (env->useGeometryShaders)
            uploadIndexed(element);
        else
            uploadInterleaved(element);
        // The staging floats are dropped once a buffer exists; under legacyGlsl they stay in
        // memory.
        if (element->_m_vertexBuffer && !env->legacyGlsl)
            element->_m_renderDat = QVector<float>();
    }
    // Clears the caller's flag, so one request forces one rebuild.
    force = false;
}
