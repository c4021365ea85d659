/*
 * Draws tool marks stored in a GPU buffer as points, lines or triangles, placed with the model
 * they belong to. Program binding is separate from bind, so one bindProgram can serve several
 * rounds of bind, setDat, draw and release until releaseProgram. The hasColour, overlay and
 * primitive settings are read during those calls: overlay must be set before bind, hasColour
 * before both bind and setDat, and primitive before draw.
 */
#include "view/render/ModelHintRender.h"

#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

#include "core/Model.h"
#include "view/WindowOpPara.h"
#include "view/render/RenderInputs.h"

namespace {

const char* const modelHintRenderVertexShader = R"(#version 130
in vec4 vertex;
in vec3 color;
out vec3 hintColor;
uniform mat4 matMvp;
void main()
{
    hintColor = color;
    gl_Position = matMvp * vertex;
}
)";

const char* const modelHintRenderFragmentShader = R"(#version 130
#ifdef GL_ES 
precision mediump float;
#endif
in vec3 hintColor;
out vec4 fragColor;
void main()
{
    fragColor = vec4(hintColor, 1.0);
}
)";

} // namespace

ModelHintRender::ModelHintRender()
{
    name = "modelHint";
}

void ModelHintRender::init()
{
    program = newProgram_();
    addShader_(program, QOpenGLShader::Vertex, modelHintRenderVertexShader, "=====error init addCacheableShader:");
    addShader_(program, QOpenGLShader::Fragment, modelHintRenderFragmentShader, "=====error init addCacheableShader:");
    program->bindAttributeLocation("vertex", 0);
    program->bindAttributeLocation("color", 1);
    if (link_(program, "=====error init:"))
        matMvpLocation_ = program->uniformLocation("matMvp");
}

void ModelHintRender::bindProgram()
{
    bindProgram_();
}

// Clearing active_ makes later bind, setDat and draw calls return early until the program is bound
// again.
void ModelHintRender::releaseProgram()
{
    if (active_)
        program->release();
    active_ = false;
}

void ModelHintRender::bind(const void* argument)
{
    if (!active_)
        return;
    const auto* model = static_cast<const Model*>(argument);
    const WindowOpPara* view = WindowOpPara::getInstance();
    program->setUniformValue(matMvpLocation_,
                             view->projectionMatrix * RenderInputs::viewMatrix() * RenderInputs::modelAttached(model));
    // Overlay marks neither test nor write depth, so they cover the scene without hiding what is
    // drawn after them. The shader's alpha is 1, so blending leaves their colour unchanged.
    if (overlay) {
        gl->glDisable(GL_DEPTH_TEST);
        gl->glDepthMask(GL_FALSE);
        gl->glEnable(GL_BLEND);
        gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        gl->glEnable(GL_DEPTH_TEST);
        gl->glDepthFunc(GL_LESS);
        gl->glDepthMask(GL_TRUE);
        gl->glDisable(GL_BLEND);
    }
    // Without per-vertex colour, attribute 1 stays disabled and the shader reads the context's
    // current constant value for it.
    enableAttributes(hasColour ? 2 : 1);
}

// count is the number of floats in the buffer. 18 floats are 3 coloured vertices at 24 bytes each,
// or 6 plain ones at 12 bytes; a layout that disagrees with hasColour would misread the buffer.
void ModelHintRender::setDat(int, const void* data, int count)
{
    if (!active_)
        return;
    auto* buffer = static_cast<QOpenGLBuffer*>(const_cast<void*>(data));
    boundBuffers.append(buffer);
    buffer->bind();
    if (hasColour) {
        this->count = count / 6;
        setAttribute_(0, 3, 24, 0);
        setAttribute_(1, 3, 24, 12);
    } else {
        this->count = count / 3;
        setAttribute_(0, 3, 12, 0);
    }
}

void ModelHintRender::draw()
{
    if (!active_)
        return;
    switch (primitive) {
    case 1:
        gl->glDrawArrays(GL_POINTS, 0, count);
        break;
    case 2:
        gl->glDrawArrays(GL_LINES, 0, count);
        break;
    case 3:
        gl->glDrawArrays(GL_TRIANGLES, 0, count);
        break;
    default:
        break;
    }
}

// Leaves the program bound and active_ set, so another bind can follow directly.
void ModelHintRender::release()
{
    gl->glDisableVertexAttribArray(0);
    gl->glDisableVertexAttribArray(1);
    for (QOpenGLBuffer* buffer : qAsConst(boundBuffers)) {
        if (buffer)
            buffer->release();
    }
    // Emptied so that the next round does not touch buffers that may be gone by then.
    boundBuffers.clear();
}
