/*
 * Draws coloured line sets from client floats or GPU buffers, with one program per variant. init
 * builds the program, and a draw then runs as bind, setDat, draw, release. bind sets the GL state
 * and the uniforms, setDat attaches the vertices and stores the vertex count, and draw uses that
 * count. The active_ flag guards setDat and draw, so a failed bind turns them into no-ops.
 */
#include "view/render/LineRender.h"

#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

#include "core/DiagnosticLines.h"
#include "view/WindowOpPara.h"
#include "view/render/RenderInputs.h"

namespace {

const char* const lineRenderVertexShader = R"(#version 130
in vec4 vertex;
in vec3 color;
out vec3 vert;
out vec3 lineColor;
uniform mat4 projMatrix;
uniform mat4 mvMatrix;
void main()
{
    vert = vertex.xyz;
    lineColor = color;
    gl_Position = projMatrix * mvMatrix * vertex;
}
)";

// This text stops inside the open body of main. buildProgram_ appends a clip test or nothing, then
// the tail that writes the colour and closes the body, so the three pieces compile only in that
// order.
const char* const fragmentHead = R"(#version 130
#ifdef GL_ES 
precision mediump float;
#endif
in vec3 vert;
in vec3 lineColor;
out vec4 fragColor;
uniform vec3 xyzVisibleMin;
uniform vec3 xyzVisibleMax;
void main()
{
)";

// The two axes each clipped variant tests.
const char* const clipTests[] = {
    "    if (vert.y < xyzVisibleMin.y || vert.y > xyzVisibleMax.y || vert.z < xyzVisibleMin.z || vert.z > xyzVisibleMax.z)\n        discard;\n",
    "    if (vert.x < xyzVisibleMin.x || vert.x > xyzVisibleMax.x || vert.z < xyzVisibleMin.z || vert.z > xyzVisibleMax.z)\n        discard;\n",
    "    if (vert.x < xyzVisibleMin.x || vert.x > xyzVisibleMax.x || vert.y < xyzVisibleMin.y || vert.y > xyzVisibleMax.y)\n        discard;\n",
};

const char* const fragmentTail = "    fragColor = vec4(lineColor, 1.0);\n}\n";

// Indexed by variant + 1, so variant -1 finds "line" and variant 2 finds "line_2".
const char* const variantNames[] = {"line", "line_0", "line_1", "line_2"};

} // namespace

LineRender::LineRender(int variant)
    : variant(variant)
{
    // An out-of-range variant still gets a name here, but init then reports it and builds no
    // usable program.
    name = variant >= -1 && variant <= 2 ? variantNames[variant + 1] : "line";
}

void LineRender::init()
{
    buildProgram_(variant);
}

// Takes the variant as an argument instead of reading the member, so a subclass can ask for the
// plain program. Returns false for an unknown variant or a failed link, and the uniform locations
// then keep their earlier values.
bool LineRender::buildProgram_(int lineVariant)
{
    program = newProgram_();
    addShader_(program, QOpenGLShader::Vertex, lineRenderVertexShader, "=====error addCacheableShader:");
    // The check must precede the fragment text, because the variant indexes the three clip tests.
    if (lineVariant < -1 || lineVariant > 2) {
        VOLMIRAX_ERROR_LINE("LineRender::init");
        reportBuildFailure_("no line variant", QString::number(lineVariant), true);
        return false;
    }
    const QByteArray fragment = QByteArray(fragmentHead) + (lineVariant >= 0 ? clipTests[lineVariant] : "") + fragmentTail;
    addShader_(program, QOpenGLShader::Fragment, fragment.constData(), "=====error addCacheableShader:");
    // Attribute locations take effect at link time, so both are fixed before link_. They must
    // match the indices 0 and 1 used in setLineData_ and release.
    program->bindAttributeLocation("vertex", 0);
    program->bindAttributeLocation("color", 1);
    if (!link_(program, "=====error link:"))
        return false;
    projMatrixLocation_ = program->uniformLocation("projMatrix");
    mvMatrixLocation_ = program->uniformLocation("mvMatrix");
    visibleMinLocation_ = program->uniformLocation("xyzVisibleMin");
    visibleMaxLocation_ = program->uniformLocation("xyzVisibleMax");
    return true;
}

void LineRender::bind(const void* argument)
{
    if (!bindProgram_())
        return;
    const auto* width = static_cast<const float*>(argument);
    const WindowOpPara* view = WindowOpPara::getInstance();
    gl->glEnable(GL_DEPTH_TEST);
    gl->glDepthFunc(GL_LESS);
    gl->glCullFace(GL_BACK);
    gl->glDisable(GL_CULL_FACE);
    gl->glDisable(GL_BLEND);
    gl->glLineWidth(width ? *width : 0.1f);
    gl->glEnable(GL_LINE_SMOOTH);
    program->setUniformValue(projMatrixLocation_, view->projectionMatrix);
    program->setUniformValue(mvMatrixLocation_, RenderInputs::viewMatrix());
    // The unclipped program never reads the box, so the limits are worked out just for the clipped
    // variants.
    if (variant >= 0) {
        QVector3D min, max;
        RenderInputs::visibleBox(true, &min, &max);
        program->setUniformValue(visibleMinLocation_, min);
        program->setUniformValue(visibleMaxLocation_, max);
    }
    enableAttributes(2);
}

// Here count is a number of floats, while the member count is a number of vertices. With types 5
// and 6, 12 floats make 2 vertices, which is one line. Any other type attaches nothing and sets
// the member from three floats per vertex, so 12 gives 4.
void LineRender::setLineData_(int type, const void* data, int count)
{
    if (!active_)
        return;
    if (type == 5) {
        bindClientData_(data, count * int(sizeof(float)));
    } else if (type == 6) {
        auto* buffer = static_cast<QOpenGLBuffer*>(const_cast<void*>(data));
        boundBuffers.append(buffer);
        buffer->bind();
    } else {
        this->count = count / 3;
        return;
    }
    // Each vertex spans 24 bytes: three position floats, then three colour floats starting at byte
    // 12.
    setAttribute_(0, 3, 24, 0);
    setAttribute_(1, 3, 24, 12);
    this->count = count / 6;
}

void LineRender::setDat(int type, const void* data, int count)
{
    setLineData_(type, data, count);
}

void LineRender::draw()
{
    if (active_)
        gl->glDrawArrays(GL_LINES, 0, count);
}

void LineRender::release()
{
    gl->glDisableVertexAttribArray(0);
    gl->glDisableVertexAttribArray(1);
    for (QOpenGLBuffer* buffer : qAsConst(boundBuffers)) {
        if (buffer)
            buffer->release();
    }
    if (active_)
        program->release();
    active_ = false;
}

// Only the pointer is tested, not the value behind it, so a pointer to false also turns depth
// testing on. bind enables the test as well, so a call meant to turn it off has to follow bind.
void LineRender::setExtraPara(const void* para, const QString&)
{
    setBoolCapability_(GL_DEPTH_TEST, para != nullptr);
}

void LineRender::setPolygonOffset(float factor, float units)
{
    gl->glEnable(GL_POLYGON_OFFSET_FILL);
    gl->glPolygonOffset(factor, units);
}
