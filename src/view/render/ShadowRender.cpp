/*
 * Draws a model's triangles pressed flat onto the plane z = 0 in one translucent grey. The vertex
 * shader does the flattening after the model's placement and before the view, so the shadow
 * follows the model as it moves. init builds the program once, then each use runs bind, setDat,
 * draw and release in that order, with active_ telling whether the bind succeeded.
 */
#include "view/render/ShadowRender.h"

#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QVector4D>

#include "core/DiagnosticLines.h"
#include "core/Model.h"
#include "view/WindowOpPara.h"
#include "view/render/RenderInputs.h"
#include "view/render/RenderViewState.h"

namespace {

// Only z is dropped, in platform coordinates: a corner placed at (10, 5, 30) lands at (10, 5, 0),
// straight below. Zeroing z before modelMatrix would flatten along the model's own axis instead.
const char* const shadowRenderVertexShader = R"(#version 130
in vec4 vertex;
in vec3 normal;
uniform mat4 projMatrix;
uniform mat4 mvMatrix;
uniform mat4 modelMatrix;
void main()
{
    vec4 ground = modelMatrix * vertex;
    ground.z = 0.0;
    gl_Position = projMatrix * mvMatrix * ground;
}
)";

const char* const shadowRenderFragmentShader = R"(#version 130
#ifdef GL_ES 
precision mediump float;
#endif
out vec4 fragColor;
uniform vec4 shadowColor;
void main()
{
    fragColor = shadowColor;
}
)";

} // namespace

ShadowRender::ShadowRender()
{
    name = "shadow";
}

void ShadowRender::init()
{
    program = newProgram_();
    addShader_(program, QOpenGLShader::Vertex, shadowRenderVertexShader, "=====error addCacheableShader:");
    addShader_(program, QOpenGLShader::Fragment, shadowRenderFragmentShader, "=====error addCacheableShader:");
    // Attribute locations take effect at link time, so they are set before link_. If linking
    // fails, the uniform locations keep their -1.
    program->bindAttributeLocation("vertex", 0);
    program->bindAttributeLocation("normal", 1);
    if (!link_(program, "=====error link:"))
        return;
    projMatrixLocation_ = program->uniformLocation("projMatrix");
    mvMatrixLocation_ = program->uniformLocation("mvMatrix");
    modelMatrixLocation_ = program->uniformLocation("modelMatrix");
    normalMatrixLocation_ = program->uniformLocation("normalMatrix");
    shadowColorLocation_ = program->uniformLocation("shadowColor");
}

// A shadow belongs to a model; a pass that asks for one without a model
// has nothing to flatten.
void ShadowRender::bind(const void* argument)
{
    const auto* model = static_cast<const Model*>(argument);
    // Cleared first, so that the return for a null model does not leave the state of an earlier
    // bind behind.
    active_ = false;
    if (!model) {
        VOLMIRAX_ERROR_LINE("ShadowRender::bind");
        return;
    }
    if (!bindProgram_())
        return;
    const WindowOpPara* view = WindowOpPara::getInstance();
    gl->glEnable(GL_DEPTH_TEST);
    gl->glDepthFunc(GL_LESS);
    gl->glCullFace(GL_BACK);
    gl->glEnable(GL_CULL_FACE);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    program->setUniformValue(projMatrixLocation_, view->projectionMatrix);
    program->setUniformValue(mvMatrixLocation_, RenderInputs::viewMatrix());
    program->setUniformValue(modelMatrixLocation_, RenderInputs::modelPlacement(model));
    program->setUniformValue(normalMatrixLocation_,
                             (view->viewRotateMatrix * model->_m_rotationMatrix).normalMatrix());
    // Over a white ground the blend gives 0.2 * 0.4 + 0.6 = 0.68 for the current model and 0.2 *
    // 0.2 + 0.8 = 0.84 for the others.
    const float alpha = model == RenderViewState::getInstance()->currentModel ? 0.4f : 0.2f;
    program->setUniformValue(shadowColorLocation_, QVector4D(0.2f, 0.2f, 0.2f, alpha));
    enableAttributes(2);
}

void ShadowRender::setDat(int type, const void* data, int count)
{
    setDatCommon(type, data, count);
}

void ShadowRender::draw()
{
    drawCommon();
}

void ShadowRender::release()
{
    // Undoes the culling that bind switched on, so geometry drawn afterwards keeps its back faces.
    gl->glDisable(GL_CULL_FACE);
    releaseCommon();
}

// The colour is settled in bind, so extra parameters are ignored.
void ShadowRender::setExtraPara(const void*, const QString&) {}
