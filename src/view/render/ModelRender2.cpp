/*
 * Draws a model from corner colours by choosing the coloured shader variants, while GL state and
 * uniforms come from the shared bind steps.
 */
#include "view/render/ModelRender2.h"

#include <QOpenGLShaderProgram>

ModelRender2::ModelRender2()
{
    name = "model2";
}

ModelShadedRender::Sources ModelRender2::sources() const
{
    // The shared geometry vertex stage passes no colour on; the geometry stage emits black
    // instead, which the fragment stage replaces with modelColor.
    return {plainVertexShader(true), modelSources.geometryVertex, faceNormalGeometryShader(true),
            modelFragmentShader(true)};
}

void ModelRender2::bind(const void* argument)
{
    const auto* model = static_cast<const Model*>(argument);
    if (!chooseProgram_(model))
        return;
    uploadShadedUniforms_(model);
    enableAttributes(3);
}

void ModelRender2::prepareTarget()
{
    clearToBackground_();
}

void ModelRender2::setExtraPara(const void* para, const QString&)
{
    if (!active_)
        return;
    setColourUniform_(static_cast<const QVector3D*>(para));
    program->setUniformValue(locations.hangZ, -2.0f);
}
