#pragma once

#include <QOpenGLBuffer>
#include <QSize>
#include <QSurfaceFormat>

#include "core/RenderFeatures.h"

class OpenGlHelper;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class QOpenGLFunctions;
class QOpenGLVertexArrayObject;

// The process-wide GL environment of the renderers: the probed GLSL dialect,
// the function table every renderer and pass issues its calls through, the
// GPU strings and the two factories below. Created on first use, which must
// happen in the render thread with the view's context current; the probe
// runs then, once, on that context. The mesh code below the view reads the
// decisions through RenderFeatures, where the environment installs itself.
class OpenGLEnv : public RenderFeatures
{
public:
    static OpenGLEnv* getInstance();

    // Shows a message that ends the program (the application installs its
    // crash dialog; until then the text is logged as critical).
    using FatalMessageHandler = void (*)(const QString& text);
    static void setFatalMessageHandler(FatalMessageHandler handler);

    // The shader text, written for "#version 130", rewritten for the probed
    // version (see OpenGlHelper::mapShaderS). A null source is empty.
    QString mapShader(const char* source, bool vertex) const;

    // Binds the environment's vertex array object on core-profile contexts,
    // which draw nothing without one; compatibility contexts keep array 0.
    void bindVertexArray();
    bool isCoreProfile() const { return coreProfile; }
    // A context was current at creation and its functions are available.
    bool isUsable() const { return functions != nullptr; }

    // The context that was current when the environment was made (the
    // view's); not owned.
    QOpenGLContext* context = nullptr;
    QOpenGLFunctions* functions = nullptr;
    OpenGlHelper* shaderVersions = nullptr;
    // legacyGlsl (RenderFeatures): render code supplies vertex ids as an
    // attribute ("vertexId": corner index / 65536 and corner index % 65536).
    // useGeometryShaders: renderers clear it when such a program fails to
    // link. glVersion: of the chosen GLSL version's OpenGL release (of the
    // context when no GLSL version compiled).
    bool hasFramebufferObjects = false;
    const char* gpuVendor = "";
    const char* gpuVersion = "";
    const char* gpuRenderer = "";
    // Version, profile and samples a view's context should ask for.
    QSurfaceFormat probedFormat;

private:
    OpenGLEnv();
    void reportMissingContext_();

    bool coreProfile = false;
    QOpenGLVertexArrayObject* vertexArray_ = nullptr;
};

// An off-screen target of that size with a combined depth-stencil
// attachment, for the pick passes. The caller owns it.
QOpenGLFramebufferObject* createFramebuffer(QSize size);
