/*
 * Draws the vertices of a buffer as opaque light grey points of a fixed size, placed by the model
 * given to bind. The order is bind, setDat, draw, release; active_ carries the outcome of bind, so
 * after a failed bind the later steps skip their work with the program. The point size switch
 * outlasts release and is turned off in prepareTarget.
 */
#include "view/render/PointsSimpleRender.h"

#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

#include "core/Model.h"
#include "view/WindowOpPara.h"
#include "view/render/RenderInputs.h"

namespace {

const char* const pointsSimpleRenderVertexShader = R"(#version 130
in vec4 vertex;
uniform mat4 matVp;
uniform float pointSize;
void main()
{
    gl_Position = matVp * vertex;
    gl_PointSize = pointSize;
}
)";

const char* const pointsSimpleRenderFragmentShader = R"(#version 130
#ifdef GL_ES 
precision mediump float;
#endif
out vec4 fragColor;
void main()
{
    fragColor = vec4(0.8, 0.8, 0.8, 1.0);
}
)";

} // namespace

PointsSimpleRender::PointsSimpleRender()
{
    name = "pointsSimple";
}

void PointsSimpleRender::init()
{
    program = newProgram_();
    addShader_(program, QOpenGLShader::Vertex, pointsSimpleRenderVertexShader, "=====error init addCacheableShader:");
    addShader_(program, QOpenGLShader::Fragment, pointsSimpleRenderFragmentShader, "=====error init addCacheableShader:");
    program->bindAttributeLocation("vertex", 0);
    if (!link_(program, "=====error init:"))
        return;
    matVpLocation_ = program->uniformLocation("matVp");
    pointSizeLocation_ = program->uniformLocation("pointSize");
}

void PointsSimpleRender::bind(const void* argument)
{
    if (!bindProgram_())
        return;
    const auto* model = static_cast<const Model*>(argument);
    const WindowOpPara* view = WindowOpPara::getInstance();
    // The product applies from right to left: the model's placement, then the view, then the
    // projection.
    program->setUniformValue(matVpLocation_,
                             view->projectionMatrix * RenderInputs::viewMatrix() * RenderInputs::modelAttached(model));
    gl->glEnable(GL_DEPTH_TEST);
    gl->glDepthFunc(GL_LESS);
    // Without this switch GL ignores the gl_PointSize the vertex shader writes.
    gl->glEnable(GL_PROGRAM_POINT_SIZE);
    gl->glDisable(GL_BLEND);
    program->setUniformValue(pointSizeLocation_, 5.0f);
    enableAttributes(1);
}

void PointsSimpleRender::setDat(int, const void* data, int count)
{
    if (!active_)
        return;
    // Three floats make one point, so a count of 9 draws 3 points.
    this->count = count / 3;
    // data is a QOpenGLBuffer here, not the vertices themselves, whatever type is passed. It is
    // remembered so that release can unbind it, and it is not deleted there.
    auto* buffer = static_cast<QOpenGLBuffer*>(const_cast<void*>(data));
    boundBuffers.append(buffer);
    buffer->bind();
    setAttribute_(0, 3, 0, 0);
}

void PointsSimpleRender::draw()
{
    if (active_)
        gl->glDrawArrays(GL_POINTS, 0, count);
}

// Also works after a failed bind: the buffer list is then empty, and the program is released only
// if it was active.
void PointsSimpleRender::release()
{
    gl->glDisableVertexAttribArray(0);
    for (QOpenGLBuffer* buffer : qAsConst(boundBuffers)) {
        if (buffer)
            buffer->release();
    }
    boundBuffers.clear();
    if (active_)
        program->release();
    active_ = false;
}

void PointsSimpleRender::prepareTarget()
{
    gl->glDisable(GL_PROGRAM_POINT_SIZE);
}
