/*
 * Draws flat-coloured triangle markers either to the screen or into the pick framebuffer, as
 * useFramebuffer says. The program is built in the constructor. The flag has to be set through
 * setExtraPara before bind and kept until release, because both read it. Between them come setDat,
 * setColor, setModelRotateMatrix and draw, which do nothing while active_ is false; one setDat can
 * serve several draws with other colours and turns. markerMatrix_ works out where the marker sits
 * and how large it is.
 */
#include "view/render/FaceRender.h"

#include <QGuiApplication>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QScreen>
#include <QVector4D>

#include <algorithm>

#include "core/Model.h"
#include "view/WindowOpPara.h"
#include "view/render/RenderInputs.h"
#include "view/render/RenderViewState.h"

namespace {

const char* const faceRenderVertexShader = R"(#version 130
in vec4 vertex;
out vec3 faceColor;
uniform mat4 projMatrix;
uniform mat4 mvMatrix;
uniform mat4 modelRotateMatrix;
uniform vec3 color;
void main()
{
    faceColor = color;
    gl_Position = projMatrix * mvMatrix * modelRotateMatrix * vertex;
}
)";

// The colour uniform starts at zero after linking, so nothing appears until setColor has been
// given something other than black.
const char* const faceRenderFragmentShader = R"(#version 130
#ifdef GL_ES 
precision mediump float;
#endif
in vec3 faceColor;
out vec4 fragColor;
void main()
{
    if (faceColor == vec3(0.0))
        discard;
    fragColor = vec4(faceColor, 1.0);
}
)";

// Falls back to 1920 when there is no screen or its width is 0, so the result can be divided by.
float primaryScreenWidth()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int width = screen ? screen->geometry().width() : 0;
    return width > 0 ? float(width) : 1920.0f;
}

} // namespace

FaceRender::FaceRender()
{
    name = "face";
    build_();
}

void FaceRender::build_()
{
    program = newProgram_();
    addShader_(program, QOpenGLShader::Vertex, faceRenderVertexShader, "=====error addCacheableShader:");
    addShader_(program, QOpenGLShader::Fragment, faceRenderFragmentShader, "=====error addCacheableShader:");
    program->bindAttributeLocation("vertex", 0);
    if (!link_(program, "=====error link:"))
        return;
    projMatrixLocation_ = program->uniformLocation("projMatrix");
    mvMatrixLocation_ = program->uniformLocation("mvMatrix");
    colorLocation_ = program->uniformLocation("color");
    modelRotateMatrixLocation_ = program->uniformLocation("modelRotateMatrix");
    // Until a preview turns its marker, it is drawn unturned.
    if (program->bind()) {
        program->setUniformValue(modelRotateMatrixLocation_, QMatrix4x4());
        program->release();
    }
}

// The marker keeps its size on screen: it grows with the camera distance
// (30 at the least) and shrinks with the window width.
QMatrix4x4 FaceRender::markerMatrix_(const void* argument) const
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    const float ratio = view->devicePixelRatio > 0.0f ? view->devicePixelRatio : 1.0f;
    const float distance = std::max(-RenderViewState::getInstance()->pose.viewDistance, 30.0f);
    const float windowWidth = float(RenderViewState::getInstance()->effectiveWindowWidth());
    QMatrix4x4 m;
    // The placement is the caller's: w = 0 also resets its position to 0.
    auto* placement = static_cast<QVector4D*>(const_cast<void*>(argument));
    if (!placement) {
        if (const Model* model = RenderViewState::getInstance()->currentModel; model && followCurrentModel) {
            m.translate(model->_m_position + QVector3D(0, 0, model->_m_lift));
            // With a 1920 wide screen, a ratio of 1 and a distance of 200 the scale is 1 * 200 *
            // 0.15 * 0.5 = 15. Without a model to follow, the matrix stays the identity.
            m.scale(1920.0f / (primaryScreenWidth() * ratio) * distance * 0.15f * 0.5f);
        }
    } else if (placement->w() == 0.0f) {
        // This writes through the const pointer, so the vector handed to bind must not itself be
        // const. The camera distance plays no part: a 960 wide window outside "preview" gives 1920
        // / 960 * 0.031 = 0.062.
        placement->setX(0);
        placement->setY(0);
        placement->setZ(0);
        const float width = view->uiModeSnapshot() == QLatin1String("preview") ? 3940.0f : 1920.0f;
        m.scale(width / windowWidth * 0.031f);
    } else {
        // Here w is a size factor: 0.7 at distance 200, in a 1920 wide window with ratio 1, scales
        // by 200 * 0.15 * 0.6 * 0.7 = 12.6.
        m.translate(placement->toVector3D());
        m.scale(1920.0f / (windowWidth * ratio) * distance * 0.15f * 0.6f * placement->w());
    }
    return m;
}

void FaceRender::bind(const void* argument)
{
    if (useFramebuffer && pickFramebuffer_)
        pickFramebuffer_->bind();
    if (!bindProgram_())
        return;
    const QMatrix4x4 m = markerMatrix_(argument);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDepthFunc(GL_LESS);
    gl->glDisable(GL_CULL_FACE);
    gl->glDisable(GL_BLEND);
    gl->glLineWidth(6.0f);
    gl->glEnable(GL_LINE_SMOOTH);
    program->setUniformValue(projMatrixLocation_, RenderInputs::projectionMatrix());
    program->setUniformValue(mvMatrixLocation_, RenderInputs::viewMatrix() * m);
    enableAttributes(1);
}

void FaceRender::setDat(int, const void* data, int count)
{
    if (!active_)
        return;
    this->count = count / 3;
    bindClientData_(data, count * int(sizeof(float)));
    setAttribute_(0, 3, 0, 0);
}

void FaceRender::draw()
{
    if (active_)
        gl->glDrawArrays(GL_TRIANGLES, 0, count);
}

void FaceRender::release()
{
    gl->glDisableVertexAttribArray(0);
    if (active_)
        program->release();
    active_ = false;
    if (useFramebuffer)
        releaseFramebufferIfBound();
}

void FaceRender::prepareTarget()
{
    ensurePickFramebuffer();
    // White is the background of the pick image, so a pixel of another colour was covered by a
    // marker.
    gl->glClearColor(1, 1, 1, 1);
    gl->glClearDepthf(1);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    releaseFramebufferIfBound();
}

QImage FaceRender::image()
{
    return pickImage_();
}

void FaceRender::setExtraPara(const void* para, const QString&)
{
    if (para)
        useFramebuffer = *static_cast<const bool*>(para);
}

void FaceRender::setColor(const QVector3D& colour)
{
    if (active_)
        program->setUniformValue(colorLocation_, colour);
}

// The turn stays in the program after release, so a pass that needs a given turn sets it itself.
void FaceRender::setModelRotateMatrix(const QMatrix4x4& matrix)
{
    if (active_)
        program->setUniformValue(modelRotateMatrixLocation_, matrix);
}
