/*
 * Probes which GLSL version the current context compiles and adapts shader text to it. init tries
 * the table from the top down and stores the result; mapShaderS reads it to exchange the version
 * line and, below 1.30, the newer keywords. Text mapped before the probe follows the defaults and
 * is not changed afterwards.
 */
#include "view/render/OpenGlHelper.h"

#include <QMutexLocker>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include "core/DiagnosticLines.h"
#include "view/ViewLog.h"

namespace {

// GLSL versions with the code of the OpenGL release that brought them,
// highest first: the probe keeps the first one that compiles.
struct GlslVersion
{
    int code;
    const char* text;
};

// The hex digits are major and minor, so 0x33 is 3 x 16 + 3 for OpenGL 3.3. The order matters
// because init stops at the first version that compiles.
constexpr GlslVersion GlslVersionTable[] = {
    {0x46, "460"}, {0x45, "450"}, {0x44, "440"}, {0x43, "430"}, {0x42, "420"},
    {0x41, "410"}, {0x40, "400"}, {0x33, "330"}, {0x32, "150"}, {0x31, "140"},
    {0x30, "130"}, {0x21, "120"}, {0x20, "110"},
};

// Compiles a vertex shader with plain GL calls: a failed candidate is an
// expected answer of the probe, not a warning worth Qt's shader dump.
bool compiles(QOpenGLFunctions* gl, const QByteArray& source)
{
    const GLuint shader = gl->glCreateShader(GL_VERTEX_SHADER);
    if (!shader)
        return false;
    const char* text = source.constData();
    gl->glShaderSource(shader, 1, &text, nullptr);
    gl->glCompileShader(shader);
    GLint status = GL_FALSE;
    gl->glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    gl->glDeleteShader(shader);
    return status == GL_TRUE;
}

} // namespace

OpenGlHelper* OpenGlHelper::getInstance()
{
    static OpenGlHelper* instance = new OpenGlHelper();
    return instance;
}

void OpenGlHelper::init()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context) {
        // Nothing to read a version from: the defaults stay.
        VOLMIRAX_ERROR_LINE("OpenGlHelper::init");
        return;
    }
    QOpenGLFunctions* gl = context->functions();
    const QSurfaceFormat format = context->format();
    const int contextCode = format.majorVersion() * 16 + format.minorVersion();

    bool core = false;
    bool extension = false;
    int code = contextCode;
    QString version;
    for (const GlslVersion& row : GlslVersionTable) {
        // Versions newer than the context are not tried: a 3.3 context has code 51 and starts at
        // "330".
        if (contextCode < row.code)
            continue;
        const bool valid = compiles(gl, QByteArray("#version ") + row.text + "\nvoid main(){}");
        qCDebug(viewLog) << "=======Version:" << row.text << "valid:" << valid;
        if (valid) {
            core = row.code >= 0x30;
            code = row.code;
            version = QString::fromLatin1(row.text);
            break;
        }
    }
    // From 1.30 on the extension is not needed, and without a compiled version there is no version
    // line to test it with.
    if (!core && !version.isEmpty())
        extension = compiles(gl, "#version " + version.toLatin1() +
                                     "\n#extension GL_EXT_gpu_shader4:require\nvoid main(){}");
    qCDebug(viewLog) << "==bSupport_GL_EXT:" << extension;

    // The lock is taken only to store the results, so readers on other threads do not wait for the
    // test compiles.
    QMutexLocker lock(&mutex_);
    glslCore_ = core;
    extGpuShader4_ = extension;
    glVersion_ = code;
    glslVersion_ = version;
}

QString OpenGlHelper::mapShaderS(QString shader, bool bVertex) const
{
    QMutexLocker lock(&mutex_);
    if (!glslVersion_.isEmpty()) {
        if (glslCore_ || !extGpuShader4_) {
            shader.replace(QLatin1String("#version 130"), QLatin1String("#version ") + glslVersion_);
            // Desktop GLSL after 4.00 needs no precision block.
            if (glslVersion_.toInt() > 400)
                shader.remove(QLatin1String("#ifdef GL_ES \nprecision mediump float;\n#endif\n"));
        } else {
            shader.replace(QLatin1String("#version 130"),
                           QLatin1String("#version ") + glslVersion_ +
                               QLatin1String("\n#extension GL_EXT_gpu_shader4:require\n"));
        }
    } else {
        // After a probe that found no version glslCore_ is false too, so the keywords are
        // rewritten below.
        shader.remove(QLatin1String("#version 130"));
    }
    if (!glslCore_) {
        if (bVertex) {
            // This is plain text replacement: it also hits a word that ends in "in" before a
            // space, so shaders must write main() without one.
            shader.replace(QLatin1String("in "), QLatin1String("attribute "));
            shader.replace(QLatin1String("out "), QLatin1String("varying "));
            if (!extGpuShader4_)
                shader.replace(QLatin1String("gl_VertexID"), QLatin1String("0.0"));
        } else {
            shader.replace(QLatin1String("in "), QLatin1String("varying "));
            shader.replace(QLatin1String("out highp vec4 fragColor"),
                           QLatin1String("//out highp vec4 fragColor"));
            shader.replace(QLatin1String("out vec4 fragColor"), QLatin1String("//out vec4 fragColor"));
            // Runs after the declaration was commented out, because gl_FragColor is built in and
            // needs no declaration; the remaining uses then name it.
            shader.replace(QLatin1String("fragColor"), QLatin1String("gl_FragColor"));
        }
    }
    return shader;
}

bool OpenGlHelper::glslCore() const
{
    QMutexLocker lock(&mutex_);
    return glslCore_;
}

bool OpenGlHelper::extGpuShader4() const
{
    QMutexLocker lock(&mutex_);
    return extGpuShader4_;
}

int OpenGlHelper::glVersion() const
{
    QMutexLocker lock(&mutex_);
    return glVersion_;
}

QString OpenGlHelper::glslVersion() const
{
    QMutexLocker lock(&mutex_);
    return glslVersion_;
}
