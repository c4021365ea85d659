/*
 * Builds the shaders, uploads the uniforms and sets the GL state for drawing shaded models, and
 * clears and reads back the view. init compiles the texts that a subclass returns from sources().
 * The subclass's bind then calls chooseProgram_ and, if that succeeds, uploadShadedUniforms_,
 * which writes through program and locations as just chosen. Vertex data, drawing and the end of a
 * pass go to the base class. A failed geometry build clears env_->useGeometryShaders, and
 * chooseProgram_ reads that flag again at every bind.
 */
#include "view/render/ModelShadedRender.h"

#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QtMath>

#include "core/Model.h"
#include "settings/ConfigSet.h"
#include "view/OpenGLEnv.h"
#include "view/WindowOpPara.h"
#include "view/render/RenderInputs.h"
#include "view/render/RenderViewState.h"

namespace {

// The vertex stage without geometry shaders, after the version line;
// VERTEX_COLOUR hands each vertex's colour on.
const char* const plainVertexBody = R"(
in vec4 vertex;
in vec3 normal;
#ifdef VERTEX_COLOUR
in vec3 vertextColor;
out vec3 _vertextColor;
#endif
out vec3 vert;
out vec3 vertNormal;
uniform mat4 projMatrix;
uniform mat4 mvMatrix;
uniform mat4 modelMatrix;
uniform mat3 modelNormalMatrix;
void main()
{
    vec4 world = modelMatrix * vertex;
    vert = world.xyz;
    vertNormal = modelNormalMatrix * normal;
#ifdef VERTEX_COLOUR
    _vertextColor = vertextColor;
#endif
    gl_Position = projMatrix * mvMatrix * world;
}
)";

// Hands on world and clip positions but no normal, since the geometry stage works the normal out
// from the three world positions. The block name VS_OUT and its members must match the input block
// of that stage, or the program does not link.
const char* const modelShadedRenderGeometryVertexShader = R"(#version 130
in vec4 vertex;
out VS_OUT
{
    vec3 world;
    vec4 clip;
} vsOut;
uniform mat4 projMatrix;
uniform mat4 mvMatrix;
uniform mat4 modelMatrix;
void main()
{
    vec4 world = modelMatrix * vertex;
    vsOut.world = world.xyz;
    vsOut.clip = projMatrix * mvMatrix * world;
    gl_Position = vsOut.clip;
}
)";

// Flat face normals from the world positions of each triangle, after the
// version line (and VERTEX_COLOUR where the fragment stage reads a colour).
const char* const faceNormalGeometryBody = R"(
layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;
in VS_OUT
{
    vec3 world;
    vec4 clip;
} gsIn[];
out vec3 vert;
out vec3 vertNormal;
#ifdef VERTEX_COLOUR
out vec3 _vertextColor;
#endif
void main()
{
    vec3 a = gsIn[0].world;
    vec3 b = gsIn[1].world;
    vec3 c = gsIn[2].world;
    vec3 n = normalize(cross(b - a, c - b));
    for (int i = 0; i < 3; ++i) {
        vert = gsIn[i].world;
        vertNormal = n;
#ifdef VERTEX_COLOUR
        _vertextColor = vec3(0.0);
#endif
        gl_Position = gsIn[i].clip;
        EmitVertex();
    }
    EndPrimitive();
}
)";

// Lit model colour, green on the first layer, clipped to the visible box,
// darkened in the cut band; after the version line. PRINT_WARNINGS adds the
// warnings of the print: red-brown outside the printable volume, red on
// overhangs (support mode). VERTEX_COLOUR lets a vertex colour other than
// black stand for the model's colour.
const char* const modelFragmentBody = R"(
#ifdef GL_ES 
precision mediump float;
#endif
in vec3 vert;
in vec3 vertNormal;
#ifdef VERTEX_COLOUR
in vec3 _vertextColor;
#endif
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
#ifdef PRINT_WARNINGS
uniform float minZ;
uniform vec3 machineCubeMin;
uniform vec3 machineCubeMax;
uniform float hangZ;
#endif
void main()
{
    vec3 N = normalize(normalMatrix * vertNormal);
    vec3 L = normalize(lightPos - vert);
    float NL = max(dot(N, L), 0.0);
    vec3 base = modelColor;
#ifdef VERTEX_COLOUR
    if (_vertextColor != vec3(0.0))
        base = _vertextColor;
#endif
    vec3 tint = base;
#ifdef PRINT_WARNINGS
    float nz = vertNormal.z;
    if (vert.x < machineCubeMin.x || vert.x > machineCubeMax.x || vert.y < machineCubeMin.y
        || vert.y > machineCubeMax.y || vert.z > machineCubeMax.z || vert.z < -minZ) {
        tint = vec3(0.8, 0.2, 0.2);
    } else if (nz < hangZ) {
        float r = (hangZ - nz) / (hangZ + 1.02);
        tint = vec3(0.8, 0.0, 0.0) * r + (1.0 - r) * base;
    }
#endif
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

void setLocation(QOpenGLShaderProgram* program, int location, const QMatrix4x4& value)
{
    if (location >= 0)
        program->setUniformValue(location, value);
}

} // namespace

const char* ModelShadedRender::plainVertexShader(bool vertexColour)
{
    // The version has to come first, and the define before the body that tests it. The body's raw
    // string starts with a line break, so none is needed after "130" or "VERTEX_COLOUR". The
    // arrays are static because callers keep the bare pointer from constData().
    static const QByteArray plain = QByteArray("#version 130") + plainVertexBody;
    static const QByteArray coloured = QByteArray("#version 130\n#define VERTEX_COLOUR") + plainVertexBody;
    return vertexColour ? coloured.constData() : plain.constData();
}

const char* ModelShadedRender::modelFragmentShader(bool vertexColour)
{
    // The two variants exclude each other: vertex colours come without PRINT_WARNINGS, so minZ,
    // hangZ and the machine cube uniforms do not exist there and lookUp_ gets -1 for them.
    static const QByteArray warnings = QByteArray("#version 130\n#define PRINT_WARNINGS") + modelFragmentBody;
    static const QByteArray coloured = QByteArray("#version 130\n#define VERTEX_COLOUR") + modelFragmentBody;
    return vertexColour ? coloured.constData() : warnings.constData();
}

const char* ModelShadedRender::faceNormalGeometryShader(bool vertexColour)
{
    static const QByteArray plain = QByteArray("#version 130") + faceNormalGeometryBody;
    static const QByteArray coloured = QByteArray("#version 130\n#define VERTEX_COLOUR") + faceNormalGeometryBody;
    return vertexColour ? coloured.constData() : plain.constData();
}

// Filled before main by calling the functions above. That works because the shader bodies are
// pointers to literals, set before dynamic initialisation, and the joined texts are built on the
// first call.
const ModelShadedRender::Sources ModelShadedRender::modelSources = {plainVertexShader(false),
                                                                    modelShadedRenderGeometryVertexShader,
                                                                    faceNormalGeometryShader(false),
                                                                    modelFragmentShader(false)};

void ModelShadedRender::init()
{
    // The plain program comes first and is built in either case, because it is what draws when
    // geometry shaders are off, when their build fails or when bind gets null.
    plainProgram = buildPlain_();
    plainLocations = lookUp_(plainProgram);
    program = plainProgram;
    if (env_->useGeometryShaders) {
        geometryProgram = buildGeometry_();
        if (geometryProgram)
            geometryLocations = lookUp_(geometryProgram);
    }
    locations = plainLocations;
}

QOpenGLShaderProgram* ModelShadedRender::buildPlain_()
{
    const Sources texts = sources();
    QOpenGLShaderProgram* target = newProgram_();
    addShader_(target, QOpenGLShader::Vertex, texts.plainVertex, "=====error addCacheableShader:");
    addShader_(target, QOpenGLShader::Fragment, texts.fragment, "=====error addCacheableShader:");
    // Attribute locations take effect only at linking, so they are fixed before link_: position in
    // slot 0, normal in 1 and, when attributes() is above 2, colour in 2.
    target->bindAttributeLocation("vertex", 0);
    target->bindAttributeLocation("normal", 1);
    if (attributes() > 2)
        target->bindAttributeLocation("vertextColor", 2);
    link_(target, "=====error link:");
    return target;
}

// A geometry program that does not build switches the whole process to the
// plain programs and per-corner uploads; the plain program then draws.
QOpenGLShaderProgram* ModelShadedRender::buildGeometry_()
{
    const Sources texts = sources();
    QOpenGLShaderProgram* target = newProgram_();
    const bool built =
        addShader_(target, QOpenGLShader::Vertex, texts.geometryVertex, "=====error addCacheableShader:", false) &&
        addShader_(target, QOpenGLShader::Fragment, texts.fragment, "=====error addCacheableShader:", false) &&
        addShader_(target, QOpenGLShader::Geometry, texts.geometry, "=====error addCacheableShader:", false);
    target->bindAttributeLocation("vertex", 0);
    if (built && link_(target, "=====error link2:", false))
        return target;
    // The log belongs to target, so it is read before the delete. Returning null leaves
    // geometryProgram empty, and chooseProgram_ then picks the plain program.
    reportBuildFailure_("geometry shaders switched off after", target->log(), false);
    env_->useGeometryShaders = false;
    delete target;
    return nullptr;
}

ModelShadedRender::Locations ModelShadedRender::lookUp_(QOpenGLShaderProgram* target) const
{
    Locations l;
    if (!target || !target->isLinked())
        return l;
    l.projMatrix = target->uniformLocation("projMatrix");
    l.mvMatrix = target->uniformLocation("mvMatrix");
    l.normalMatrix = target->uniformLocation("normalMatrix");
    l.modelNormalMatrix = target->uniformLocation("modelNormalMatrix");
    l.lightPos = target->uniformLocation("lightPos");
    l.lightIntensity = target->uniformLocation("lightIntensity");
    l.minZ = target->uniformLocation("minZ");
    l.xyzVisibleMax = target->uniformLocation("xyzVisibleMax");
    l.xyzVisibleMin = target->uniformLocation("xyzVisibleMin");
    l.cutHeight = target->uniformLocation("cutHeight");
    l.modelMatrix = target->uniformLocation("modelMatrix");
    l.modelColor = target->uniformLocation("modelColor");
    l.alpha = target->uniformLocation("alpha");
    l.machineCubeMin = target->uniformLocation("machineCubeMin");
    l.machineCubeMax = target->uniformLocation("machineCubeMax");
    l.hangZ = target->uniformLocation("hangZ");
    l.layerHeight = target->uniformLocation("layerHeight");
    return l;
}

bool ModelShadedRender::chooseProgram_(const Model* model)
{
    // The flag is checked at each bind, since another renderer's failed build can clear it after
    // this one's geometry program has linked.
    const bool geometry = model && geometryProgram && env_->useGeometryShaders;
    program = geometry ? geometryProgram : plainProgram;
    // The locations have to change together with the program, because the same uniform can have a
    // different number in each.
    locations = geometry ? geometryLocations : plainLocations;
    return bindProgram_();
}

void ModelShadedRender::uploadShadedUniforms_(const Model* model)
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    const RenderViewState* state = RenderViewState::getInstance();

    gl->glEnable(GL_DEPTH_TEST);
    gl->glDepthFunc(GL_LESS);
    gl->glCullFace(GL_BACK);
    gl->glDisable(GL_CULL_FACE);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Depth is written for opaque models, and for see-through ones only with keepDepth. Without
    // depth writes, a half transparent model does not hide what is drawn later behind it.
    gl->glDepthMask(!state->seeThrough || state->keepDepth ? GL_TRUE : GL_FALSE);

    setLocation(program, locations.projMatrix, view->projectionMatrix);
    setLocation(program, locations.mvMatrix, RenderInputs::viewMatrix());
    setLocation(program, locations.modelMatrix, RenderInputs::modelPlacement(model));
    program->setUniformValue(locations.normalMatrix, view->viewRotateMatrix.normalMatrix());
    // The plain vertex stage turns the corner normals with this matrix. QMatrix3x3() is the
    // identity, so without a model they pass unchanged. The geometry program takes its normals
    // from world positions and has no such uniform.
    program->setUniformValue(locations.modelNormalMatrix,
                             model ? model->_m_rotationMatrix.normalMatrix() : QMatrix3x3());
    program->setUniformValue(locations.lightPos, view->lightPos);
    program->setUniformValue(locations.lightIntensity, RenderInputs::lightIntensity());

    QVector3D min, max;
    RenderInputs::visibleBox(model != nullptr, &min, &max);
    program->setUniformValue(locations.xyzVisibleMax, max);
    program->setUniformValue(locations.xyzVisibleMin, min);
    program->setUniformValue(locations.cutHeight, state->cutHeight);
    const QVector3D colour = RenderInputs::modelColour(model);
    setColourUniform_(&colour);
    // The value also selects the shading: above 0.99 the shader lights the model and adds a
    // highlight; at 0.5 it shows the base colour unlit, without the warning tints but with the
    // first-layer green.
    program->setUniformValue(locations.alpha, state->seeThrough ? 0.5f : 1.0f);
    // min and max are reused here, so the visible box must be uploaded before this call overwrites
    // them.
    RenderInputs::machineCube(&min, &max);
    program->setUniformValue(locations.machineCubeMin, min);
    program->setUniformValue(locations.machineCubeMax, max);
    // Tolerance below zero: a point at z = -0.005 still counts as inside, one at z = -0.02 gets
    // the outside tint.
    program->setUniformValue(locations.minZ, 0.01f);
    hangZ_ = -2.0f;
    if (view->isSupportMode) {
        const float angle =
            ConfigSet::getInstance()->getMachineConfParaF(QStringLiteral("autoSupportAngle"), 10.0f);
        // The shader tints normals whose z lies below this limit. At 45 degrees the limit is
        // -0.707, so a face pointing straight down (z = -1) gets r = 0.293 / 0.313, about 0.94,
        // and is almost fully red, while a vertical wall (z = 0) stays untinted. A smaller angle
        // moves the limit towards -1 and tints fewer faces.
        hangZ_ = -float(qCos(qDegreesToRadians(double(angle))));
    }
    program->setUniformValue(locations.hangZ, hangZ_);
    // With a layer height of 0.2 the shader paints z between -0.1 and 0.1 green, replacing a
    // warning tint there as well.
    program->setUniformValue(locations.layerHeight, float(state->printer.layerHeight));
}

void ModelShadedRender::setColourUniform_(const QVector3D* colour)
{
    // A null pointer gives black, not the model's own colour.
    if (active_)
        program->setUniformValue(locations.modelColor, colour ? *colour : QVector3D());
}

void ModelShadedRender::setDat(int type, const void* data, int count)
{
    setDatCommon(type, data, count);
}

void ModelShadedRender::draw()
{
    drawCommon();
}

void ModelShadedRender::release()
{
    // bind may have switched depth writes off. glClear obeys the depth mask, so leaving it off
    // would make the next depth clear do nothing, and later passes would write no depth.
    gl->glDepthMask(GL_TRUE);
    releaseCommon();
}

void ModelShadedRender::clearView_(const QVector3D& colour, bool multisample)
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    gl->glViewport(0, 0, view->viewportWidth, view->viewportHeight);
    gl->glEnable(GL_DEPTH_TEST);
    gl->glDepthFunc(GL_LESS);
    gl->glClearColor(colour.x(), colour.y(), colour.z(), 1.0f);
    gl->glClearDepthf(1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (multisample) {
        gl->glEnable(GL_MULTISAMPLE);
    } else {
        gl->glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
        gl->glEnable(GL_LINE_SMOOTH);
    }
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl->glDisable(GL_BLEND);
}

void ModelShadedRender::clearToBackground_()
{
    const bool screenshot = RenderViewState::getInstance()->screenshotFrame;
    const QString key = screenshot ? QString() : QStringLiteral("windowBGColor");
    clearView_(ConfigSet::getInstance()->getGlobalConfParaColorF(key, QStringLiteral("#5a5a5a")), false);
}

// The viewport is set at the origin of the target, so its rows start at
// row 0; they are read bottom-up and stored top-down.
QImage ModelShadedRender::image()
{
    // While the pick framebuffer is bound, its contents are returned, already flipped by
    // toImage(true); otherwise the pixels come from the framebuffer bound at that moment. RGB32
    // gives alpha 0xFF, which MoveGizmoShow needs when it compares whole pixel values.
    if (pickFramebuffer_ && pickFramebuffer_->isBound())
        return pickFramebuffer_->toImage(true).convertToFormat(QImage::Format_RGB32);
    const WindowOpPara* view = WindowOpPara::getInstance();
    const int width = view->viewportWidth;
    const int height = view->viewportHeight;
    if (width <= 0 || height <= 0)
        return QImage();
    gl->glViewport(0, 0, width, height);
    QImage rows(width, height, QImage::Format_RGBA8888);
    // RGBA rows are a multiple of 4 bytes long, so with this alignment GL writes them without
    // gaps, as QImage stores them: a width of 3 takes 12 bytes in both.
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl->glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.bits());
    return rows.mirrored(false, true).convertToFormat(QImage::Format_RGB32);
}
