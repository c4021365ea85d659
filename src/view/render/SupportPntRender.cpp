/*
 * Shows support points as textured sprites that keep their pixel size at any zoom. init paints the
 * sprite with QPainter, uploads it as a texture and links the program, so it needs a current
 * context. Each frame draw walks the point buffers in CursorPickRequest and draws the sets whose
 * model is still in ModelSet. prepareTarget is separate and clears the target, so it belongs
 * before the drawing of a frame.
 */
#include "view/render/SupportPntRender.h"

#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QPainter>
#include <QRadialGradient>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "view/OpenGLEnv.h"
#include "view/ViewLog.h"
#include "view/WindowOpPara.h"
#include "view/render/CursorPickRequest.h"
#include "view/render/RenderInputs.h"

#ifndef GL_POINT_SPRITE
// Headers for core profiles and OpenGL ES may lack this name, though a compatibility context still
// needs the switch.
#define GL_POINT_SPRITE 0x8861
#endif

namespace {

// gl_PointSize is in pixels and does not depend on depth, so near and far points look equally
// large.
const char* const supportPntRenderVertexShader = R"(#version 130
in vec4 vertex;
uniform mat4 matMvp;
uniform float pointSize;
void main()
{
    gl_Position = matMvp * vertex;
    gl_PointSize = pointSize;
}
)";

const char* const supportPntRenderFragmentShader = R"(#version 130
#ifdef GL_ES 
precision mediump float;
#endif
out vec4 fragColor;
uniform sampler2D sampler;
// GLSL 1.10 has no point coordinate: the sprite's centre colour fills it.
void main()
{
#if __VERSION__ >= 130
    fragColor = texture(sampler, gl_PointCoord);
#elif __VERSION__ >= 120
    fragColor = texture2D(sampler, gl_PointCoord);
#else
    fragColor = texture2D(sampler, vec2(0.5, 0.5));
#endif
}
)";

// Side of the sprite in texels. It is shown at 20 pixels, so the picture is scaled down by linear
// filtering.
constexpr int spriteSize = 32;

} // namespace

SupportPntRender::SupportPntRender()
{
    name = "supportPnt";
}

SupportPntRender::~SupportPntRender()
{
    delete program;
}

QImage SupportPntRender::makeSprite()
{
    // The byte order R, G, B, A matches the GL_RGBA and GL_UNSIGNED_BYTE upload, so no conversion
    // is needed. A row is 32 * 4 = 128 bytes, with no padding.
    QImage image(spriteSize, spriteSize, QImage::Format_RGBA8888);
    // A new QImage holds undefined pixels, and the ellipse leaves the corners untouched, so they
    // have to be cleared first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient disc(spriteSize / 2.0, spriteSize / 2.0, spriteSize / 2.0);
    disc.setColorAt(0.0, QColor(255, 255, 255, 255));
    // With a radius of 16 the disc is opaque up to 9.6 texels from its centre; from there alpha
    // falls to 0 at the rim.
    disc.setColorAt(0.6, QColor(120, 200, 255, 255));
    disc.setColorAt(1.0, QColor(40, 120, 220, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc);
    painter.drawEllipse(QRectF(0, 0, spriteSize, spriteSize));
    return image;
}

void SupportPntRender::init()
{
    sprite = makeSprite();
    // Reads the sprite member, so the picture has to be made first.
    uploadSprite_();
    program = newProgram_();
    addShader_(program, QOpenGLShader::Vertex, supportPntRenderVertexShader, "Error 0 SupportPntRender ");
    addShader_(program, QOpenGLShader::Fragment, supportPntRenderFragmentShader, "Error 1 SupportPntRender ");
    program->bindAttributeLocation("vertex", 0);
    if (!link_(program, "Error 2 SupportPntRender "))
        return;
    gl->glEnable(GL_PROGRAM_POINT_SIZE);
    matMvpLocation_ = program->uniformLocation("matMvp");
    samplerLocation_ = program->uniformLocation("sampler");
    pointSizeLocation_ = program->uniformLocation("pointSize");
}

void SupportPntRender::uploadSprite_()
{
    // Texture calls need a current context. Without one a warning is logged and texture stays 0.
    if (!QOpenGLContext::currentContext()) {
        qCWarning(viewLog) << "!! " << gl;
        return;
    }
    GLuint id = 0;
    gl->glGenTextures(1, &id);
    texture = id;
    gl->glBindTexture(GL_TEXTURE_2D, id);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    GLint alignment = 4;
    // The unpack alignment is shared by the whole context, so the old value is read, and put back
    // after the upload for other textures.
    gl->glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, sprite.width(), sprite.height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, sprite.constBits());
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    // Mipmaps of the uploaded picture, not of an empty level.
    gl->glGenerateMipmap(GL_TEXTURE_2D);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
}

void SupportPntRender::draw()
{
    if (!bindProgram_())
        return;
    const WindowOpPara* view = WindowOpPara::getInstance();
    gl->glEnable(GL_DEPTH_TEST);
    gl->glDepthFunc(GL_LESS);
    gl->glCullFace(GL_BACK);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Point sprites are always on in core profiles, where the switch is gone.
    if (!env_->isCoreProfile())
        gl->glEnable(GL_POINT_SPRITE);
    // draw switches this off again at its end, so the call in init does not last beyond the first
    // draw.
    gl->glEnable(GL_PROGRAM_POINT_SIZE);
    program->setUniformValue(pointSizeLocation_, 20.0f);
    enableAttributes(1);
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    // The sampler takes the number of a texture unit, not a texture id: 0 stands for GL_TEXTURE0,
    // where the sprite was just bound.
    program->setUniformValue(samplerLocation_, 0);
    const QMatrix4x4 viewProjection = view->projectionMatrix * RenderInputs::viewMatrix();
    CursorPickRequest* holder = CursorPickRequest::getInstance();
    for (const auto& entry : holder->pointBuffers) {
        const PointBufferSet* set = entry.second;
        // The buffers are stored apart from the models, so an entry whose model has left the scene
        // is passed over before its matrix is asked for.
        if (!set || !set->positions || !ModelSet::getInstance()->contains(entry.first))
            continue;
        // The projection and view part is the same for all sets and was multiplied once above;
        // only the model's matrix changes here.
        program->setUniformValue(matMvpLocation_, viewProjection * RenderInputs::modelAttached(entry.first));
        set->positions->bind();
        setAttribute_(0, 3, 0, 0);
        gl->glDrawArrays(GL_POINTS, 0, set->pointCount);
        set->positions->release();
    }
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    if (!env_->isCoreProfile())
        gl->glDisable(GL_POINT_SPRITE);
    gl->glDisable(GL_PROGRAM_POINT_SIZE);
    gl->glDisableVertexAttribArray(0);
    program->release();
    active_ = false;
}

void SupportPntRender::prepareTarget()
{
    // Clears the colour and depth of whichever framebuffer is bound, so anything drawn there
    // earlier is lost.
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
