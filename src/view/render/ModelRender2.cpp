#include "view/render/ModelRender2.h"

#include <QOpenGLShaderProgram>

namespace {

const char* const modelRender2PlainVertexShader = R"(#version 130
in vec4 vertex;
in vec3 normal;
in vec3 vertextColor;
out vec3 vert;
out vec3 vertNormal;
out vec3 _vertextColor;
uniform mat4 projMatrix;
uniform mat4 mvMatrix;
uniform mat4 modelMatrix;
uniform mat3 modelNormalMatrix;
void main()
{
    vec4 world = modelMatrix * vertex;
    vert = world.xyz;
    vertNormal = modelNormalMatrix * normal;
    _vertextColor = vertextColor;
    gl_Position = projMatrix * mvMatrix * world;
}
)";

} // namespace

ModelRender2::ModelRender2()
{
    name = "model2";
}

ModelShadedRender::Sources ModelRender2::sources() const
{
    return {modelRender2PlainVertexShader, modelSources.geometryVertex, faceNormalGeometryShader(true),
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
