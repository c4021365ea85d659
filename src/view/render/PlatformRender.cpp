/*
 * Draws the plate mesh with a grid, a border band and light that are all computed per fragment, so
 * the mesh itself needs only a few triangles. init links the program once and stores the uniform
 * locations. bind then sets the GL state and uploads the matrices, the extents and the grid sizes,
 * after which setDat, draw and release hand over to the common steps of the base class. The
 * platform pass has to write PlatformExtents before it calls bind.
 */
#include "view/render/PlatformRender.h"

#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

#include "settings/ConfigSet.h"
#include "view/WindowOpPara.h"
#include "view/render/PlatformExtents.h"
#include "view/render/RenderInputs.h"
#include "view/render/RenderViewState.h"

namespace {

// vert keeps the untransformed mesh position, which the grid and border tests need. mappedVert is
// the same point in view space, where the light direction is worked out.
const char* const platformRenderVertexShader = R"(#version 130
in vec4 vertex;
in vec3 normal;
out vec3 vert;
out vec3 mappedVert;
out vec3 vertNormal;
uniform mat4 projMatrix;
uniform mat4 mvMatrix;
uniform mat3 normalMatrix;
void main()
{
    vert = vertex.xyz;
    mappedVert = (mvMatrix * vertex).xyz;
    vertNormal = normalMatrix * normal;
    gl_Position = projMatrix * mvMatrix * vertex;
}
)";

// The grid repeats every platformGridWidth + platformGridSpacing: the first is the side of a dark
// cell, the second the thickness of a light line. With 8 and 1, x = 20 leaves rx = 2 and is dark,
// while x = 18.3 leaves 0.3, under half the spacing, and is light. Taking abs first mirrors the
// grid about the centre, so a line runs through x = 0. The band covers the last 3 units inside
// each edge and everything beyond, the front marker included.
const char* const platformRenderFragmentShader = R"(#version 130
#ifdef GL_ES 
precision mediump float;
#endif
in vec3 vert;
in vec3 mappedVert;
in vec3 vertNormal;
out vec4 fragColor;
uniform vec3 lightPos;
uniform float machineDepth;
uniform float machineWidth;
uniform float machineLeftEdge;
uniform float machineRightEdge;
uniform float machineTopEdge;
uniform float machineBottomEdge;
uniform vec3 lightColor;
uniform vec3 darkColor;
uniform vec3 peripheryColor;
uniform float platformTransparency;
uniform float platformPeripheryTransparency;
uniform float platformGridWidth;
uniform float platformGridSpacing;
void main()
{
    vec3 L = normalize(lightPos - mappedVert);
    float NL = dot(normalize(vertNormal), L);
    float g = platformGridWidth + platformGridSpacing;
    float ax = abs(vert.x);
    float ay = abs(vert.y);
    float rx = ax - float(int(ax / g)) * g;
    float ry = ay - float(int(ay / g)) * g;
    float halfSpacing = platformGridSpacing / 2.0;
    vec3 colour = darkColor;
    if (rx < halfSpacing || rx > halfSpacing + platformGridWidth || ry < halfSpacing || ry > halfSpacing + platformGridWidth)
        colour = lightColor;
    float a = platformTransparency;
    if (platformPeripheryTransparency > 0.0
        && (vert.y > machineTopEdge - 3.0 || vert.y < -machineBottomEdge + 3.0
            || vert.x > machineRightEdge - 3.0 || vert.x < -machineLeftEdge + 3.0)) {
        colour = peripheryColor;
        a = platformPeripheryTransparency;
    }
    vec3 rgb = clamp(colour * 0.80 + colour * 0.2 * abs(NL), 0.0, 1.0);
    if (NL < 0.0)
        a = a * (1.0 - abs(NL));
    fragColor = vec4(rgb, a);
}
)";

// A missing, zero or negative setting gives the fallback. Both grid sizes are thus above 0, so the
// shader never divides by a zero period.
float settingOr(const char* key, float fallback)
{
    const float value = ConfigSet::getInstance()->getGlobalConfParaF(QLatin1String(key), 0.0f);
    return value > 0.0f ? value : fallback;
}

} // namespace

PlatformRender::PlatformRender()
{
    name = "platform";
}

// The whole name has to match, apart from case, so each variant of a printer needs its own entry.
bool PlatformRender::isPlateTurned(const QString& machineType)
{
    return machineType.compare(QLatin1String("Phrozen Sonic Mini 8K"), Qt::CaseInsensitive) == 0 ||
           machineType.compare(QLatin1String("Phrozen Sonic Mini 8K S"), Qt::CaseInsensitive) == 0;
}

void PlatformRender::init()
{
    program = newProgram_();
    addShader_(program, QOpenGLShader::Vertex, platformRenderVertexShader, "=====error addCacheableShader:");
    addShader_(program, QOpenGLShader::Fragment, platformRenderFragmentShader, "=====error addCacheableShader:");
    // These locations match the vertex layout of the platform pass, three floats of position and
    // then three of normal. They have to be set before linking.
    program->bindAttributeLocation("vertex", 0);
    program->bindAttributeLocation("normal", 1);
    // When linking fails the locations stay at -1, which GL ignores in uniform uploads.
    if (!link_(program, "=====error link:"))
        return;
    Locations& l = locations_;
    l.projMatrix = program->uniformLocation("projMatrix");
    l.mvMatrix = program->uniformLocation("mvMatrix");
    l.normalMatrix = program->uniformLocation("normalMatrix");
    l.lightPos = program->uniformLocation("lightPos");
    l.machineDepth = program->uniformLocation("machineDepth");
    l.machineWidth = program->uniformLocation("machineWidth");
    l.machineLeftEdge = program->uniformLocation("machineLeftEdge");
    l.machineRightEdge = program->uniformLocation("machineRightEdge");
    l.machineTopEdge = program->uniformLocation("machineTopEdge");
    l.machineBottomEdge = program->uniformLocation("machineBottomEdge");
    l.lightColor = program->uniformLocation("lightColor");
    l.darkColor = program->uniformLocation("darkColor");
    l.peripheryColor = program->uniformLocation("peripheryColor");
    l.platformTransparency = program->uniformLocation("platformTransparency");
    l.platformPeripheryTransparency = program->uniformLocation("platformPeripheryTransparency");
    l.platformGridWidth = program->uniformLocation("platformGridWidth");
    l.platformGridSpacing = program->uniformLocation("platformGridSpacing");
}

void PlatformRender::bind(const void*)
{
    if (!bindProgram_())
        return;
    const WindowOpPara* view = WindowOpPara::getInstance();
    const PlatformExtents& extents = PlatformExtents::current();
    gl->glEnable(GL_DEPTH_TEST);
    gl->glDepthFunc(GL_LESS);
    gl->glDepthMask(GL_TRUE);
    gl->glCullFace(GL_BACK);
    // With culling off the plate is drawn from below as well, where the shader lowers its alpha by
    // the light angle: at NL = -0.5 the band's 0.7 becomes 0.35.
    gl->glDisable(GL_CULL_FACE);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    QMatrix4x4 m;
    // Half a turn about Z sends (x, y) to (-x, -y). It is applied before the view, and since vert
    // is left unturned, the border offsets and the marker turn with the mesh.
    if (isPlateTurned(RenderViewState::getInstance()->printer.machineType))
        m.rotate(180.0f, 0, 0, 1);
    const Locations& l = locations_;
    program->setUniformValue(l.projMatrix, view->projectionMatrix);
    program->setUniformValue(l.mvMatrix, RenderInputs::viewMatrix() * m);
    // The half turn is not needed here, because it leaves the upward normal as it is.
    program->setUniformValue(l.normalMatrix, view->viewRotateMatrix.normalMatrix());
    program->setUniformValue(l.lightPos, view->lightPos);
    program->setUniformValue(l.machineDepth, extents.depth);
    program->setUniformValue(l.machineWidth, extents.width);
    program->setUniformValue(l.machineLeftEdge, extents.leftEdge);
    program->setUniformValue(l.machineRightEdge, extents.rightEdge);
    program->setUniformValue(l.machineTopEdge, extents.topEdge);
    program->setUniformValue(l.machineBottomEdge, extents.bottomEdge);
    program->setUniformValue(l.lightColor, QVector3D(0.8f, 0.8f, 0.8f));
    program->setUniformValue(l.darkColor, QVector3D(0.2f, 0.2f, 0.2f));
    program->setUniformValue(l.peripheryColor, QVector3D(78, 174, 238) / 255.0f);
    // Despite the names, both values are used as alpha: 0.1 makes the grid almost clear and 0.7
    // makes the band mostly solid.
    program->setUniformValue(l.platformTransparency, 0.1f);
    program->setUniformValue(l.platformPeripheryTransparency, 0.7f);
    program->setUniformValue(l.platformGridWidth, settingOr("platformGridWidth", 8.0f));
    program->setUniformValue(l.platformGridSpacing, settingOr("platformGridSpacing", 1.0f));
    enableAttributes(2);
}

// Called between bind and draw. The platform pass gives type 3 with a QOpenGLBuffer as data and
// the number of floats as count.
void PlatformRender::setDat(int type, const void* data, int count)
{
    setDatCommon(type, data, count);
}

void PlatformRender::draw()
{
    drawCommon();
}

void PlatformRender::release()
{
    releaseCommon();
}
