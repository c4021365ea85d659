#include "view/OpenGLEnv.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLVertexArrayObject>

#include "core/DiagnosticLines.h"
#include "settings/ConfigSet.h"
#include "view/render/OpenGlHelper.h"
#include "view/ViewLog.h"

namespace {

void logFatalMessage(const QString& text)
{
    qCCritical(viewLog).noquote() << text;
}

OpenGLEnv::FatalMessageHandler fatalMessageHandler = &logFatalMessage;

const char* glText(QOpenGLFunctions* gl, GLenum name)
{
    const auto* text = reinterpret_cast<const char*>(gl->glGetString(name));
    return text ? text : "";
}

} // namespace

OpenGLEnv* OpenGLEnv::getInstance()
{
    static OpenGLEnv* instance = new OpenGLEnv();
    return instance;
}

void OpenGLEnv::setFatalMessageHandler(FatalMessageHandler handler)
{
    fatalMessageHandler = handler ? handler : &logFatalMessage;
}

// The renderers issue their calls on the context that is current here (the
// view's): probing one context and drawing with another would describe the
// wrong driver. Contexts from OpenGL 3.0 on run the 1.30 shaders as written
// or rewritten for a later version; 2.x contexts run them rewritten for 1.10
// or 1.20, with vertex ids fed as an attribute when the driver lacks
// GL_EXT_gpu_shader4.
OpenGLEnv::OpenGLEnv()
{
    RenderFeatures::install(this);
    shaderVersions = OpenGlHelper::getInstance();
    context = QOpenGLContext::currentContext();
    if (!context) {
        reportMissingContext_();
        return;
    }
    shaderVersions->init();
    legacyGlsl = !shaderVersions->glslCore() && !shaderVersions->extGpuShader4();
    glVersion = shaderVersions->glVersion();
    const bool forceCompatibility =
        ConfigSet::getInstance()->getGlobalConfParaF(QStringLiteral("bForceGraphicsCompatibility"), 0) != 0.0f;
    useGeometryShaders = glVersion > 51 && !forceCompatibility;

    probedFormat.setMajorVersion(glVersion / 16);
    probedFormat.setMinorVersion(glVersion % 16);
    probedFormat.setProfile(shaderVersions->glslCore() ? QSurfaceFormat::CoreProfile
                                                       : QSurfaceFormat::CompatibilityProfile);
    probedFormat.setSamples(4);

    coreProfile = context->format().profile() == QSurfaceFormat::CoreProfile;
    functions = context->functions();
    functions->initializeOpenGLFunctions();
    hasFramebufferObjects = QOpenGLFramebufferObject::hasOpenGLFramebufferObjects();
    gpuVendor = glText(functions, GL_VENDOR);
    gpuVersion = glText(functions, GL_VERSION);
    gpuRenderer = glText(functions, GL_RENDERER);
    qCDebug(viewLog) << "           GPU vendor:" << gpuVendor;
    qCDebug(viewLog) << "           GPU version:" << gpuVersion;
    qCDebug(viewLog) << "           GPU render:" << gpuRenderer;
    qCDebug(viewLog) << "           core:" << shaderVersions->glslCore();
    qCDebug(viewLog).noquote() << "           validVersion:" << QString::number(glVersion, 16);
    qCDebug(viewLog) << "           hasFrameBufferObjects:" << hasFramebufferObjects;
}

void OpenGLEnv::reportMissingContext_()
{
    VOLMIRAX_ERROR_LINE("OpenGLEnv::OpenGLEnv");
    fatalMessageHandler(QStringLiteral(
        "########Could not initialize OpenGL !!!!!! \nOpenGL 2.0 or higher is needed. Please update "
        "your graphics card drivers or try your integrated graphics card instead of integrated "
        "graphics card."));
    qCWarning(viewLog) << "########Could not initialize OpenGL !!!!!! OpenGL 2.0 or higher is needed. Please "
                          "update your graphics card drivers or try your integrated graphics card.";
}

QString OpenGLEnv::mapShader(const char* source, bool vertex) const
{
    const QString text = source ? QString::fromLatin1(source) : QString();
    return QString::fromLatin1(shaderVersions->mapShaderS(text, vertex).toLatin1());
}

void OpenGLEnv::bindVertexArray()
{
    if (!coreProfile)
        return;
    if (!vertexArray_) {
        vertexArray_ = new QOpenGLVertexArrayObject();
        vertexArray_->create();
    }
    vertexArray_->bind();
}

QOpenGLFramebufferObject* createFramebuffer(QSize size)
{
    return new QOpenGLFramebufferObject(size, QOpenGLFramebufferObject::CombinedDepthStencil);
}
