#include "view/OpenGLEnv.h"

#include <QOpenGLContext>
#include <QSurfaceFormat>

OpenGLEnv* OpenGLEnv::getInstance()
{
    static OpenGLEnv* instance = new OpenGLEnv();
    return instance;
}

OpenGLEnv::OpenGLEnv()
{
    // Until the GLSL version probe is in place, the context's own version
    // decides: GLSL 1.30 came with OpenGL 3.0.
    if (const QOpenGLContext* context = QOpenGLContext::currentContext()) {
        const QSurfaceFormat format = context->format();
        glVersion = format.majorVersion() * 16 + format.minorVersion();
    }
    legacyGlsl = glVersion < 0x30;
    useGeometryShaders = glVersion > 51;
    RenderFeatures::install(this);
}
