/*
 * Renders the support points of all models in their pick colours, so that a pixel's colour tells
 * which point lies there. A single draw call does the whole pass: it takes the buffers from
 * CursorPickRequest, places each set with its model's matrix and leaves the program unbound at the
 * end.
 */
#include "view/render/SupportPntPickRender.h"

#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "view/WindowOpPara.h"
#include "view/render/CursorPickRequest.h"
#include "view/render/RenderInputs.h"

namespace {

const char* const supportPntPickRenderVertexShader = R"(#version 130
in vec4 vertex;
in vec4 vertexColor;
out vec4 pointColor;
uniform mat4 matMvp;
uniform float pointSize;
void main()
{
    pointColor = vertexColor;
    gl_Position = matMvp * vertex;
    gl_PointSize = pointSize;
}
)";

// The colour is written untouched over the whole square of the point, so the square's corners pick
// the point as well as its centre.
const char* const supportPntPickRenderFragmentShader = R"(#version 130
#ifdef GL_ES 
precision mediump float;
#endif
in vec4 pointColor;
out vec4 fragColor;
void main()
{
    fragColor = pointColor;
}
)";

} // namespace

SupportPntPickRender::SupportPntPickRender()
{
    name = "supportPntPick";
}

void SupportPntPickRender::init()
{
    program = newProgram_();
    addShader_(program, QOpenGLShader::Vertex, supportPntPickRenderVertexShader, "Error 0 SupportPntPickRender ");
    addShader_(program, QOpenGLShader::Fragment, supportPntPickRenderFragmentShader, "Error 1 SupportPntPickRender ");
    program->bindAttributeLocation("vertex", 0);
    program->bindAttributeLocation("vertexColor", 1);
    if (!link_(program, "Error 2 SupportPntPickRender "))
        return;
    matMvpLocation_ = program->uniformLocation("matMvp");
    pointSizeLocation_ = program->uniformLocation("pointSize");
}

void SupportPntPickRender::draw()
{
    if (!bindProgram_())
        return;
    const WindowOpPara* view = WindowOpPara::getInstance();
    // Without this switch OpenGL ignores gl_PointSize from the shader and uses the fixed point
    // size.
    gl->glEnable(GL_PROGRAM_POINT_SIZE);
    // Same size as in SupportPntRender, so the area that can be picked covers the sprite on
    // screen.
    program->setUniformValue(pointSizeLocation_, 20.0f);
    enableAttributes(2);
    const QMatrix4x4 viewProjection = view->projectionMatrix * RenderInputs::viewMatrix();
    CursorPickRequest* holder = CursorPickRequest::getInstance();
    for (const auto& entry : holder->pointBuffers) {
        const PointBufferSet* set = entry.second;
        // The check against ModelSet comes before the key is used for a matrix, because an entry
        // may outlive its model in the map. Sets lacking either buffer are skipped too.
        if (!set || !set->positions || !set->pickColours || !ModelSet::getInstance()->contains(entry.first))
            continue;
        program->setUniformValue(matMvpLocation_, viewProjection * RenderInputs::modelAttached(entry.first));
        // An attribute reads from the buffer that is bound when its pointer is set, so each bind
        // stands directly before its setAttribute_. Both buffers must hold at least pointCount
        // entries.
        set->positions->bind();
        setAttribute_(0, 3, 0, 0);
        set->pickColours->bind();
        setAttribute_(1, 3, 0, 0);
        gl->glDrawArrays(GL_POINTS, 0, set->pointCount);
        // One release is enough: binding the colours had already replaced the positions on the
        // same target.
        set->pickColours->release();
    }
    gl->glDisable(GL_PROGRAM_POINT_SIZE);
    gl->glDisableVertexAttribArray(0);
    gl->glDisableVertexAttribArray(1);
    program->release();
    active_ = false;
}
