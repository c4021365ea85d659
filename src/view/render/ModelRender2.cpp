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

const char* const modelRender2FragmentShader = R"(#version 130
#ifdef GL_ES 
precision mediump float;
#endif
in vec3 vert;
in vec3 vertNormal;
in vec3 _vertextColor;
out vec4 fragColor;
uniform mat3 normalMatrix;
uniform vec3 lightPos;
uniform float lightIntensity;
uniform vec3 xyzVisibleMax;
uniform vec3 xyzVisibleMin;
uniform float cutHeight;
uniform vec3 modelColor;
uniform float alpha;
uniform float layerHeight;
void main()
{
    vec3 N = normalize(normalMatrix * vertNormal);
    vec3 L = normalize(lightPos - vert);
    float NL = max(dot(N, L), 0.0);
    vec3 base = modelColor;
    if (_vertextColor != vec3(0.0))
        base = _vertextColor;
    vec3 tint = base;
    if (vert.z > -layerHeight / 2.0 && vert.z < layerHeight / 2.0) {
        tint = vec3(0.2, 0.8, 0.2);
        base = tint;
    }
    vec3 lit = clamp(base * 0.3 + tint * 0.7 * NL, 0.0, 1.0);
    vec3 specular = vec3(0.0);
    if (alpha > 0.99) {
        if (dot(N, L) >= 0.0)
            specular = vec3(0.3) * pow(max(0.0, dot(reflect(-L, N), L)), 10.0);
    } else {
        lit = base;
    }
    if (any(greaterThan(vert, xyzVisibleMax)) || any(lessThan(vert, xyzVisibleMin)))
        discard;
    vec3 colour;
    if (vert.z > cutHeight - 0.05 && vert.z < cutHeight + 0.05)
        colour = lit * 0.3;
    else
        colour = (lit + specular) * lightIntensity;
    fragColor = vec4(colour, alpha);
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
            modelRender2FragmentShader};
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
