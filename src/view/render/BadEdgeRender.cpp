/*
 * Draws vertex buffers of line end points in one fixed translucent red, without depth testing, so
 * they show through the model. init builds the program through virtual hooks, so a subclass can
 * swap the fragment shader, the primitive and extra uniforms. A pass runs bind, then setDat and
 * draw once per buffer, then release; setDat and draw do nothing unless active_ is set.
 */
#include "view/render/BadEdgeRender.h"

#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

#include "core/Model.h"
#include "view/WindowOpPara.h"
#include "view/render/RenderInputs.h"

namespace {

const char* const badEdgeRenderVertexShader = R"(#version 130
in vec4 vertex;
uniform mat4 matMvp;
void main()
{
    gl_Position = matMvp * vertex;
}
)";

const char* const edgeFragmentShader = R"(#version 130
#ifdef GL_ES 
precision mediump float;
#endif
out vec4 fragColor;
void main()
{
    fragColor = vec4(1.0, 0.0, 0.0, 0.8);
}
)";

} // namespace

BadEdgeRender::BadEdgeRender()
{
    name = "badEdge";
}

const char* BadEdgeRender::fragmentShader() const
{
    return edgeFragmentShader;
}

unsigned BadEdgeRender::primitive() const
{
    return GL_LINES;
}

void BadEdgeRender::init()
{
    program = newProgram_();
    addShader_(program, QOpenGLShader::Vertex, badEdgeRenderVertexShader, "=====error init addCacheableShader:");
    addShader_(program, QOpenGLShader::Fragment, fragmentShader(), "=====error init addCacheableShader:");
    // The location has to be fixed before linking to take effect; setDat and release rely on it
    // being 0.
    program->bindAttributeLocation("vertex", 0);
    if (!link_(program, "=====error init:"))
        return;
    matMvpLocation_ = program->uniformLocation("matMvp");
    lookUpUniforms_();
}

void BadEdgeRender::bind(const void* argument)
{
    if (!bindProgram_())
        return;
    const auto* model = static_cast<const Model*>(argument);
    const WindowOpPara* view = WindowOpPara::getInstance();
    program->setUniformValue(matMvpLocation_,
                             view->projectionMatrix * RenderInputs::viewMatrix() * RenderInputs::modelAttached(model));
    gl->glDisable(GL_DEPTH_TEST);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Depth writes are off so the overlay leaves the depth buffer as it was; release turns them on
    // again, which prepareTarget also needs, because glClear honours the depth mask.
    gl->glDepthMask(GL_FALSE);
    if (primitive() == GL_LINES)
        gl->glEnable(GL_LINE_SMOOTH);
    enableAttributes(1);
}

void BadEdgeRender::setDat(int, const void* data, int count)
{
    if (!active_)
        return;
    // Floats become vertices: two edges are 4 end points, 12 floats, so count is 4. The stride of
    // 12 bytes below is three floats.
    this->count = count / 3;
    auto* buffer = static_cast<QOpenGLBuffer*>(const_cast<void*>(data));
    boundBuffers.append(buffer);
    buffer->bind();
    setAttribute_(0, 3, 12, 0);
}

void BadEdgeRender::draw()
{
    if (active_)
        gl->glDrawArrays(GLenum(primitive()), 0, count);
}

void BadEdgeRender::release()
{
    gl->glDisableVertexAttribArray(0);
    for (QOpenGLBuffer* buffer : qAsConst(boundBuffers)) {
        if (buffer)
            buffer->release();
    }
    boundBuffers.clear();
    gl->glDepthMask(GL_TRUE);
    if (active_)
        program->release();
    active_ = false;
}

void BadEdgeRender::prepareTarget()
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    gl->glViewport(0, 0, view->viewportWidth, view->viewportHeight);
    gl->glClearColor(90 / 255.0f, 90 / 255.0f, 90 / 255.0f, 1.0f);
    gl->glClearDepthf(1.0f);
    gl->glDisable(GL_BLEND);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
