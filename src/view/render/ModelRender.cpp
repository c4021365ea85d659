/*
 * Draws a model in its display colour with the print warnings, on top of the shared shading code.
 * bind picks the program, uploads the uniforms and remembers the model colour. Element colours and
 * transparency may then change between bind and draw, and do nothing while the renderer is not
 * active.
 */
#include "view/render/ModelRender.h"

#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

#include "view/render/RenderInputs.h"
#include "view/render/RenderViewState.h"

ModelRender::ModelRender()
{
    name = "model";
}

void ModelRender::bind(const void* argument)
{
    const auto* model = static_cast<const Model*>(argument);
    if (!chooseProgram_(model))
        return;
    uploadShadedUniforms_(model);
    boundColour_ = RenderInputs::modelColour(model);
    colourOverridden_ = false;
    enableAttributes(2);
}

void ModelRender::setExtraPara(const void* para, const QString&)
{
    if (!active_)
        return;
    setColourUniform_(static_cast<const QVector3D*>(para));
    // The z of a unit normal is at least -1, so nz < -2 never holds in the shader and the overhang
    // tint stays off until a bind uploads its own value again.
    program->setUniformValue(locations.hangZ, -2.0f);
}

// An element without a colour of its own shows the model's colour, also
// after a coloured element of the same model was drawn.
void ModelRender::applyElementColour(const QVector3D& colour)
{
    if (!active_)
        return;
    if (colour != QVector3D()) {
        setExtraPara(&colour, QString());
        colourOverridden_ = true;
    } else if (colourOverridden_) {
        setColourUniform_(&boundColour_);
        program->setUniformValue(locations.hangZ, hangZ_);
        colourOverridden_ = false;
    }
}

void ModelRender::applyTransparency()
{
    if (!active_)
        return;
    const RenderViewState* state = RenderViewState::getInstance();
    gl->glDepthMask(!state->seeThrough || state->keepDepth ? GL_TRUE : GL_FALSE);
    program->setUniformValue(locations.alpha, state->seeThrough ? 0.5f : 1.0f);
}

void ModelRender::prepareTarget()
{
    clearToBackground_();
}
