#pragma once

#include <QOpenGLBuffer>

// The process-wide GL environment of the renderers. Created on first use,
// which must happen in the render thread with the view's context current.
class OpenGLEnv
{
public:
    static OpenGLEnv* getInstance();

    // Shaders cannot use gl_VertexID: render code keeps client-side vertex
    // arrays and supplies vertex ids itself.
    bool legacyGlsl = false;
    // Geometry-shader programs are used, and meshes upload indexed buffers.
    bool useGeometryShaders = false;
    // Version code of the context, major x 16 + minor.
    int glVersion = 0x20;

private:
    OpenGLEnv();
};

// A new buffer of that type, created, bound, filled with bytes from data and
// released. The caller owns it (destroy() and delete). GL context required.
QOpenGLBuffer* createVertexBuffer(const void* data, int bytes, QOpenGLBuffer::Type type);
