/*
 * Shades models with its own fragment shader on top of the shared model shader sources, and fades
 * them out completely when the platform is seen from below. sources swaps the fragment text and
 * bind sets all uniforms, with the alpha taken from the viewing direction. The data and draw calls
 * are inherited. setExtraPara can replace the colour, but only after bind, which sets the model's
 * own.
 */
#include "view/render/ModelPlatformRender.h"

#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

#include "core/Model.h"
#include "view/WindowOpPara.h"
#include "view/render/RenderInputs.h"
#include "view/render/RenderViewState.h"

namespace {

// The inputs vert and vertNormal must match the outputs of the shared vertex text. Facing the
// light (NL = 1) gives the full base colour plus a 0.3 highlight, edge-on (NL = 0) gives 0.3 of
// the base, and facing away falls to black through the clamp. Below an alpha of 0.99 the lighting
// is dropped and the flat base colour remains.
const char* const modelPlatformRenderFragmentShader = R"(#version 130
#ifdef GL_ES 
precision mediump float;
#endif
in vec3 vert;
in vec3 vertNormal;
out vec4 fragColor;
uniform mat3 normalMatrix;
uniform vec3 lightPos;
uniform float lightIntensity;
uniform vec3 modelColor;
uniform float alpha;
void main()
{
    vec3 N = normalize(normalMatrix * vertNormal);
    vec3 L = normalize(lightPos - vert);
    float NL = dot(N, L);
    vec3 base = modelColor;
    vec3 lit = clamp(base * 0.3 + base * 0.7 * NL, 0.0, 1.0);
    vec3 specular = vec3(0.0);
    if (alpha > 0.99) {
        if (NL >= 0.0)
            specular = vec3(0.3) * pow(max(0.0, dot(reflect(-L, N), L)), 10.0);
    } else {
        lit = base;
    }
    fragColor = vec4((lit + specular) * lightIntensity, alpha);
}
)";

// Seen from below the platform (its normal facing away from the light
// point above the scene), the model is not drawn.
float alphaForViewingDirection()
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    // The scene rotation is a pure rotation: its normal matrix is itself.
    const QVector3D normal = view->viewRotateMatrix.mapVector(QVector3D(0, 0, 1)).normalized();
    // The scene's origin in view space, from which the direction to the light point is taken.
    const QVector3D origin = RenderInputs::viewMatrix().map(QVector3D());
    // With the origin at z = -500, an upward normal (0, 0, 1) gives 2500 and alpha 1; turned over,
    // it gives -2500 and alpha 0. The limit of -40 instead of 0 keeps the model drawn when the
    // platform is seen edge-on or very slightly from below.
    return QVector3D::dotProduct(normal, QVector3D(0, 0, 2000) - origin) < -40.0f ? 0.0f : 1.0f;
}

} // namespace

ModelPlatformRender::ModelPlatformRender()
{
    name = "modelPlatform";
}

ModelShadedRender::Sources ModelPlatformRender::sources() const
{
    // Copies the shared texts and replaces just one, so the other stages stay the same as for the
    // base renderer.
    Sources texts = modelSources;
    texts.fragment = modelPlatformRenderFragmentShader;
    return texts;
}

void ModelPlatformRender::bind(const void* argument)
{
    const auto* model = static_cast<const Model*>(argument);
    if (!chooseProgram_(model))
        return;
    const WindowOpPara* view = WindowOpPara::getInstance();
    const bool seeThrough = RenderViewState::getInstance()->seeThrough;
    gl->glEnable(GL_DEPTH_TEST);
    gl->glDepthFunc(GL_LESS);
    gl->glCullFace(GL_BACK);
    gl->glDisable(GL_CULL_FACE);
    // Blending is what makes the alpha work: at 0 the colour already in the target stays, at 1 the
    // model's colour replaces it.
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // A see-through model writes no depth, so things drawn later behind it still appear.
    gl->glDepthMask(seeThrough ? GL_FALSE : GL_TRUE);
    program->setUniformValue(locations.projMatrix, view->projectionMatrix);
    program->setUniformValue(locations.mvMatrix, RenderInputs::viewMatrix());
    program->setUniformValue(locations.modelMatrix, RenderInputs::modelPlacement(model));
    program->setUniformValue(locations.normalMatrix, view->viewRotateMatrix.normalMatrix());
    // A null model is allowed for here; the default matrix is the identity, so normals pass
    // unchanged.
    program->setUniformValue(locations.modelNormalMatrix,
                             model ? model->_m_rotationMatrix.normalMatrix() : QMatrix3x3());
    program->setUniformValue(locations.lightPos, view->lightPos);
    program->setUniformValue(locations.lightIntensity, RenderInputs::lightIntensity());
    const QVector3D colour = RenderInputs::modelColour(model);
    setColourUniform_(&colour);
    program->setUniformValue(locations.alpha, alphaForViewingDirection());
    enableAttributes(2);
}

void ModelPlatformRender::prepareTarget()
{
    clearView_(QVector3D(90, 90, 90) / 255.0f, true);
}

void ModelPlatformRender::setExtraPara(const void* para, const QString&)
{
    setColourUniform_(static_cast<const QVector3D*>(para));
}
