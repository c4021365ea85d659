/*
 * Draws triangle edges in one colour and cuts them to a box in world coordinates. Two programs can
 * do this: one turns indexed triangles into line strips in a geometry shader, the other draws
 * plain per-corner data as line loops. init builds them, and each bind picks one and records the
 * choice in drawingIndexed_, which setDat and draw follow until the next bind. The calls must
 * therefore run bind, then setExtraPara and setDat, then draw, then release.
 */
#include "view/render/TriangleLineRender.h"

#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

#include <cfloat>

#include "core/Model.h"
#include "view/OpenGLEnv.h"
#include "view/WindowOpPara.h"
#include "view/render/RenderInputs.h"
#include "view/render/RenderViewState.h"

namespace {

// The position after modelMatrix is passed on beside the projected one, because the fragment
// shader compares it with limits given in world coordinates.
const char* const triangleLineRenderPlainVertexShader = R"(#version 130
in vec4 vertex;
in vec3 normal;
out vec3 vert;
uniform mat4 projMatrix;
uniform mat4 mvMatrix;
uniform mat4 modelMatrix;
void main()
{
    vec4 world = modelMatrix * vertex;
    vert = world.xyz;
    gl_Position = projMatrix * mvMatrix * world;
}
)";

// The same transform for the geometry path. The position travels in the VS_OUT block, which the
// geometry shader reads per corner and writes out again as plain vert, so both programs can share
// one fragment shader.
const char* const triangleLineRenderGeometryVertexShader = R"(#version 130
in vec4 vertex;
out VS_OUT
{
    vec3 vert;
} vsOut;
uniform mat4 projMatrix;
uniform mat4 mvMatrix;
uniform mat4 modelMatrix;
void main()
{
    vec4 world = modelMatrix * vertex;
    vsOut.vert = world.xyz;
    gl_Position = projMatrix * mvMatrix * world;
}
)";

// Each triangle's edges 0-1, 1-2 and 2-0 as separate two-point strips.
const char* const edgeGeometryShader = R"(#version 130
layout(triangles) in;
layout(line_strip, max_vertices = 6) out;
in VS_OUT
{
    vec3 vert;
} gsIn[];
out vec3 vert;
void main()
{
    for (int i = 0; i < 3; ++i) {
        int j = (i + 1) % 3;
        vert = gsIn[i].vert;
        gl_Position = gl_in[i].gl_Position;
        EmitVertex();
        vert = gsIn[j].vert;
        gl_Position = gl_in[j].gl_Position;
        EmitVertex();
        EndPrimitive();
    }
}
)";

// The test runs per fragment, so an edge that crosses a limit is cut at the limit and not dropped
// whole. A fragment exactly on a limit stays visible, since both comparisons are strict.
const char* const triangleLineRenderFragmentShader = R"(#version 130
#ifdef GL_ES 
precision mediump float;
#endif
in vec3 vert;
out vec4 fragColor;
uniform vec3 vertextColor;
uniform vec3 xyzVisibleMax;
uniform vec3 xyzVisibleMin;
void main()
{
    if (any(greaterThan(vert, xyzVisibleMax)) || any(lessThan(vert, xyzVisibleMin)))
        discard;
    fragColor = vec4(vertextColor, 1.0);
}
)";

} // namespace

TriangleLineRender::TriangleLineRender()
{
    name = "triangleLine";
}

void TriangleLineRender::init()
{
    useGeometry = env_->useGeometryShaders;
    // The plain program is built in either case, so there is something to fall back to when the
    // geometry program does not link.
    plainProgram_ = build_(false);
    plainLocations_ = lookUp_(plainProgram_);
    if (useGeometry) {
        geometryProgram_ = build_(true);
        if (geometryProgram_->isLinked()) {
            geometryLocations_ = lookUp_(geometryProgram_);
        } else {
            // As with the model renderers: the process goes to the plain path.
            reportBuildFailure_("geometry shaders switched off after", geometryProgram_->log(), false);
            env_->useGeometryShaders = false;
            useGeometry = false;
            delete geometryProgram_;
            geometryProgram_ = nullptr;
        }
    }
    // A failed geometry program was set to null above, so this picks the plain one. It is only a
    // starting value, as bind chooses again.
    program = geometryProgram_ ? geometryProgram_ : plainProgram_;
}

QOpenGLShaderProgram* TriangleLineRender::build_(bool geometry)
{
    QOpenGLShaderProgram* target = newProgram_();
    addShader_(target, QOpenGLShader::Vertex, geometry ? triangleLineRenderGeometryVertexShader : triangleLineRenderPlainVertexShader,
               "=====error addCacheableShader:", !geometry);
    if (geometry)
        addShader_(target, QOpenGLShader::Geometry, edgeGeometryShader, "=====error addCacheableShader:", false);
    addShader_(target, QOpenGLShader::Fragment, triangleLineRenderFragmentShader, "=====error addCacheableShader:", !geometry);
    // Attribute locations take effect at link time, so they are bound before link_. Numbers 0 and
    // 1 are the ones setDat feeds; the geometry program has no normal input.
    target->bindAttributeLocation("vertex", 0);
    if (!geometry)
        target->bindAttributeLocation("normal", 1);
    link_(target, "=====error link:", !geometry);
    return target;
}

// Locations belong to one linked program, so each program gets its own set. For a program that is
// missing or not linked every entry stays -1, and OpenGL silently ignores a uniform set at -1.
TriangleLineRender::Locations TriangleLineRender::lookUp_(QOpenGLShaderProgram* target) const
{
    Locations l;
    if (!target || !target->isLinked())
        return l;
    l.projMatrix = target->uniformLocation("projMatrix");
    l.mvMatrix = target->uniformLocation("mvMatrix");
    l.modelMatrix = target->uniformLocation("modelMatrix");
    l.vertextColor = target->uniformLocation("vertextColor");
    l.xyzVisibleMax = target->uniformLocation("xyzVisibleMax");
    l.xyzVisibleMin = target->uniformLocation("xyzVisibleMin");
    return l;
}

// Along z the hide limits of the layer view also bound x and y; a limit of
// 0, or one at or past the platform's size, is no limit.
void TriangleLineRender::visibleBox_(QVector3D* min, QVector3D* max) const
{
    RenderInputs::visibleBox(model != nullptr, min, max);
    const RenderViewState* state = RenderViewState::getInstance();
    // Without a model, or with axial index 0 or 1, the box from RenderInputs stands as it is.
    if (!model || state->visibleAxialIndex == 0 || state->visibleAxialIndex == 1)
        return;
    const double width = state->printer.width;
    const double depth = state->printer.depth;
    // Limits count from the platform's edge while the box is centred on the platform, hence the
    // shift by half the size. With a width of 200, an upper limit of 150 becomes 50, and 0 or 200
    // becomes FLT_MAX.
    auto upper = [](double limit, double size) {
        return limit <= 0.0 || limit >= size ? FLT_MAX : float(limit - size / 2);
    };
    // The same shift for the lower side: with a width of 200, a limit of 30 becomes -70, and 0
    // becomes -FLT_MAX.
    auto lower = [](double limit, double size) {
        return limit <= 0.0 ? -FLT_MAX : float(limit - size / 2);
    };
    // In preview mode x and y are left open and only the z range from RenderInputs still cuts.
    if (WindowOpPara::getInstance()->uiModeSnapshot() == QLatin1String("preview")) {
        *max = QVector3D(FLT_MAX, FLT_MAX, max->z());
        *min = QVector3D(-FLT_MAX, -FLT_MAX, min->z());
        return;
    }
    *max = QVector3D(upper(state->hideMaxX, width), upper(state->hideMaxY, depth), max->z());
    *min = QVector3D(lower(state->hideMinX, width), lower(state->hideMinY, depth), min->z());
}

void TriangleLineRender::bind(const void* argument)
{
    model = static_cast<Model*>(const_cast<void*>(argument));
    // The environment flag is read again on each bind, since it can be switched off after this
    // renderer's init. The plain path then takes over from the next bind on.
    drawingIndexed_ = useGeometry && env_->useGeometryShaders && geometryProgram_ && geometryProgram_->isLinked();
    program = drawingIndexed_ ? geometryProgram_ : plainProgram_;
    locations_ = drawingIndexed_ ? geometryLocations_ : plainLocations_;
    // The uniforms below go to the bound program, so nothing more is set up if binding fails.
    if (!bindProgram_())
        return;
    gl->glEnable(GL_DEPTH_TEST);
    gl->glDepthFunc(GL_LESS);
    gl->glCullFace(GL_BACK);
    gl->glEnable(GL_CULL_FACE);
    gl->glLineWidth(1.0f);
    gl->glEnable(GL_LINE_SMOOTH);
    gl->glEnable(GL_POLYGON_OFFSET_FILL);
    gl->glPolygonOffset(0.5f, 0.5f);
    modelViewMatrix = RenderInputs::viewMatrix();
    modelMatrix = RenderInputs::modelPlacement(model);
    program->setUniformValue(locations_.modelMatrix, modelMatrix);
    program->setUniformValue(locations_.projMatrix, WindowOpPara::getInstance()->projectionMatrix);
    program->setUniformValue(locations_.mvMatrix, modelViewMatrix);
    QVector3D min, max;
    visibleBox_(&min, &max);
    program->setUniformValue(locations_.xyzVisibleMax, max);
    program->setUniformValue(locations_.xyzVisibleMin, min);
    // The geometry program reads only the position; the plain data carries position and normal.
    enableAttributes(drawingIndexed_ ? 1 : 2);
}

// What data points to depends on the path bind chose: the indexed path hands it on to
// setDatCommon, the plain path takes it as a QOpenGLBuffer. A caller that prepared data for the
// other path would have it misread.
void TriangleLineRender::setDat(int type, const void* data, int count)
{
    if (!active_)
        return;
    if (drawingIndexed_) {
        setDatCommon(type, data, count);
        return;
    }
    auto* buffer = static_cast<QOpenGLBuffer*>(const_cast<void*>(data));
    boundBuffers.append(buffer);
    buffer->bind();
    dataType = type;
    // count arrives as a number of floats and is kept as a number of triangles: 3 corners of 6
    // floats make 18, so 36 floats give 2 triangles. A corner is 24 bytes long, with the normal
    // starting at byte 12.
    this->count = count / 18;
    setAttribute_(0, 3, 24, 0);
    setAttribute_(1, 3, 24, 12);
}

void TriangleLineRender::draw()
{
    if (!active_)
        return;
    if (drawingIndexed_) {
        drawCommon();
        return;
    }
    // A line loop closes on its own first vertex, so each triangle needs its own call; a single
    // call would join them all into one outline. Triangle 1 uses vertices 3 to 5.
    for (int i = 0; i < count; ++i)
        gl->glDrawArrays(GL_LINE_LOOP, 3 * i, 3);
}

// Switches off the offset and culling that bind enabled, so they do not carry over into the next
// renderer's draws.
void TriangleLineRender::release()
{
    gl->glDisable(GL_POLYGON_OFFSET_FILL);
    gl->glDisable(GL_CULL_FACE);
    releaseCommon();
}

// The colour is a uniform of the program in use, so it has to be set after bind. A null pointer
// leaves the colour as it was.
void TriangleLineRender::setExtraPara(const void* para, const QString&)
{
    if (active_ && para)
        program->setUniformValue(locations_.vertextColor, *static_cast<const QVector3D*>(para));
}
