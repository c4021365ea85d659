#pragma once

#include <QOpenGLBuffer>

// What the GL environment of the 3D view decided about the context, as the
// mesh buffers need it. The view's GL environment (OpenGLEnv) derives from it
// and installs itself when the render thread makes it; until then the
// defaults below (a modern context without geometry shaders) hold.
class RenderFeatures
{
public:
    static RenderFeatures* instance();
    static void install(RenderFeatures* features);

    virtual ~RenderFeatures();

    // Shaders cannot use gl_VertexID: render code keeps client-side vertex
    // arrays and supplies vertex ids itself.
    bool legacyGlsl = false;
    // Geometry-shader programs are used, and meshes upload indexed buffers.
    bool useGeometryShaders = false;
    // Version code of the context, major x 16 + minor.
    int glVersion = 0x20;
};

// A new buffer of that type, created, bound, filled with bytes from data and
// released. The caller owns it (destroy() and delete). GL context required.
QOpenGLBuffer* createVertexBuffer(const void* data, int bytes, QOpenGLBuffer::Type type);
