/*
 * Draws triangles in the colours stored with their corners, without lighting. init links the
 * program and looks up its uniforms; after that bind sets the state and matrices, setDat and draw
 * handle the data, and release puts depth writing back. Whether the triangles write depth follows
 * the shared seeThrough switch at the time of bind.
 */
#include "view/render/SlicerDataRender.h"

#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

#include "core/Model.h"
#include "view/WindowOpPara.h"
#include "view/render/RenderInputs.h"
#include "view/render/RenderViewState.h"

namespace {

// The colour is passed on unchanged and interpolated between corners; three equal corner colours
// give an evenly coloured triangle.
const char* const slicerDataRenderVertexShader = R"(#version 130
in vec4 vertex;
in vec3 normal;
in vec3 vertextColor;
out vec3 _vertextColor;
uniform mat4 projMatrix;
uniform mat4 mvMatrix;
uniform mat4 modelMatrix;
void main()
{
    _vertextColor = vertextColor;
    gl_Position = projMatrix * mvMatrix * modelMatrix * vertex;
}
)";

const char* const slicerDataRenderFragmentShader = R"(#version 130
#ifdef GL_ES 
precision mediump float;
#endif
in vec3 _vertextColor;
out vec4 fragColor;
void main()
{
    fragColor = vec4(_vertextColor, 1.0);
}
)";

} // namespace

SlicerDataRender::SlicerDataRender()
{
    name = "SlicerData";
}

void SlicerDataRender::init()
{
    program = newProgram_();
    addShader_(program, QOpenGLShader::Vertex, slicerDataRenderVertexShader, "=====error addCacheableShader:");
    addShader_(program, QOpenGLShader::Fragment, slicerDataRenderFragmentShader, "=====error addCacheableShader:");
    // The numbers match the order of position, normal and colour in the vertex data, and have to
    // be fixed before linking to take effect.
    program->bindAttributeLocation("vertex", 0);
    program->bindAttributeLocation("normal", 1);
    program->bindAttributeLocation("vertextColor", 2);
    if (!link_(program, "=====error link:"))
        return;
    projMatrixLocation_ = program->uniformLocation("projMatrix");
    mvMatrixLocation_ = program->uniformLocation("mvMatrix");
    modelMatrixLocation_ = program->uniformLocation("modelMatrix");
}

void SlicerDataRender::bind(const void* argument)
{
    if (!bindProgram_())
        return;
    const auto* model = static_cast<const Model*>(argument);
    gl->glEnable(GL_DEPTH_TEST);
    gl->glDepthFunc(GL_LESS);
    // Both sides of a triangle are drawn, so its winding does not matter.
    gl->glDisable(GL_CULL_FACE);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // While see-through, the triangles are still tested against the depth buffer but leave no
    // depth of their own, so they do not hide what is drawn later.
    gl->glDepthMask(RenderViewState::getInstance()->seeThrough ? GL_FALSE : GL_TRUE);
    program->setUniformValue(projMatrixLocation_, WindowOpPara::getInstance()->projectionMatrix);
    program->setUniformValue(mvMatrixLocation_, RenderInputs::viewMatrix());
    // model may be null here; it is handed on as it is and not dereferenced in this method.
    program->setUniformValue(modelMatrixLocation_, RenderInputs::modelPlacement(model));
    enableAttributes(3);
}

void SlicerDataRender::setDat(int type, const void* data, int count)
{
    setDatCommon(type, data, count);
}

void SlicerDataRender::draw()
{
    drawCommon();
}

void SlicerDataRender::release()
{
    // The depth mask also governs glClear: left at GL_FALSE, the next clearing of the depth buffer
    // would have no effect.
    gl->glDepthMask(GL_TRUE);
    releaseCommon();
}

void SlicerDataRender::setExtraPara(const void*, const QString&) {}
