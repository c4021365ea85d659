/*
 * Draws points with their pick ids as colours. init offers three vertex shaders that differ in how
 * the id is formed. A round starts with bind, which sets the GL state and the view; setExtraPara
 * and setDat then supply the pick base and the positions, draw issues the points and release ends
 * the round. setDat and draw do nothing while active_ is false, as after a bind with a null model.
 */
#include "view/render/AreaSelectPntsRender.h"

#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

#include "core/Model.h"
#include "view/OpenGLEnv.h"
#include "view/render/PickShaderText.h"
#include "view/render/RenderInputs.h"
#include "view/WindowOpPara.h"

namespace {

// Every variant writes the point size: with program point size on, a
// shader that leaves it unwritten draws points of undefined size.
#define AREA_SELECT_PNTS_SIZE_GLSL "    gl_PointSize = pointSize;\n"

// This variant passes on the position alone and writes no colour, so the id has to be formed in a
// later shader stage.
const char* const areaSelectPntsRenderPrimitiveVertexShader = "#version 130\n"
                                                              "in vec4 vertex;\n"
                                                              "out vec3 vert;\n" VOLMIRAX_PICK_VIEW_UNIFORMS_GLSL
                                                              "uniform float pointSize;\n"
                                                              "void main()\n"
                                                              "{\n" VOLMIRAX_PICK_PLACE_CORNER_GLSL
                                                              VOLMIRAX_PICK_PROJECT_CORNER_GLSL AREA_SELECT_PNTS_SIZE_GLSL
                                                              "}\n";

// The id is the vertex's index plus an integer base: with base 100, point 7 gets 107. The colour
// is flat, as an interpolated id would name another element.
const char* const areaSelectPntsRenderVertexIdVertexShader = "#version 130\n"
                                                             "in vec4 vertex;\n"
                                                             "out vec3 vert;\n"
                                                             "flat out vec4 pass_Color;\n" VOLMIRAX_PICK_VIEW_UNIFORMS_GLSL
                                                             "uniform float pointSize;\n"
                                                             "uniform int pickingVertexBaseID;\n" VOLMIRAX_PICK_COLOUR_GLSL
                                                             "void main()\n"
                                                             "{\n" VOLMIRAX_PICK_PLACE_CORNER_GLSL
                                                             "    pass_Color = pickColour(gl_VertexID + pickingVertexBaseID);\n"
                                                             VOLMIRAX_PICK_PROJECT_CORNER_GLSL AREA_SELECT_PNTS_SIZE_GLSL
                                                             "}\n";

// Works without gl_VertexID: the index comes in as a two-part float attribute and is added to a
// base split the same way. The output needs no flat here, since a point has a single vertex and
// nothing to interpolate between.
const char* const areaSelectPntsRenderHalvesVertexShader = "#version 130\n"
                                                           "in vec4 vertex;\n"
                                                           "in vec2 vertexId;\n"
                                                           "out vec3 vert;\n"
                                                           "out vec4 pass_Color;\n" VOLMIRAX_PICK_VIEW_UNIFORMS_GLSL
                                                           "uniform float pointSize;\n"
                                                           "uniform vec2 pickingVertexBaseID;\n" VOLMIRAX_PICK_HALVES_GLSL
                                                           "void main()\n"
                                                           "{\n" VOLMIRAX_PICK_PLACE_CORNER_GLSL
                                                           "    pass_Color = pickColourHalves(addHalves(vertexId, pickingVertexBaseID));\n"
                                                           VOLMIRAX_PICK_PROJECT_CORNER_GLSL AREA_SELECT_PNTS_SIZE_GLSL
                                                           "}\n";

} // namespace

AreaSelectPntsRender::AreaSelectPntsRender()
{
    // Must match the name that AreaSelectPick::drawSupportPoints_ asks RenderProxy for.
    name = "areaSelectPnts";
}

void AreaSelectPntsRender::init()
{
    // If the build fails the location stays -1, a value for which setting a uniform has no effect.
    if (buildPickProgram_({areaSelectPntsRenderPrimitiveVertexShader, areaSelectPntsRenderVertexIdVertexShader,
                           areaSelectPntsRenderHalvesVertexShader},
                          {QStringLiteral("vertex")}))
        pointSizeLocation_ = program->uniformLocation("pointSize");
}

void AreaSelectPntsRender::bind(const void* argument)
{
    const auto* model = static_cast<const Model*>(argument);
    // Cleared first, so a null model cannot leave the state of an earlier round in force.
    active_ = false;
    if (model && bindProgram_()) {
        const WindowOpPara* view = WindowOpPara::getInstance();
        gl->glViewport(0, 0, view->viewportWidth, view->viewportHeight);
        // The depth test lets triangles drawn earlier hide the points behind them; with GL_LESS a
        // point at equal depth loses too. Blending must be off, because mixing two id colours
        // would give the id of something else.
        gl->glEnable(GL_DEPTH_TEST);
        gl->glDepthFunc(GL_LESS);
        gl->glDisable(GL_BLEND);
        // Without this GL ignores the gl_PointSize the shaders write.
        gl->glEnable(GL_PROGRAM_POINT_SIZE);
        uploadPickView_(RenderInputs::modelAttached(model));
        program->setUniformValue(pointSizeLocation_, 2.0f);
    }
    // The legacy variant reads a second attribute, the vertex id, besides the position.
    enableAttributes(env_->legacyGlsl ? 2 : 1);
}

void AreaSelectPntsRender::setDat(int, const void* data, int count)
{
    if (!active_)
        return;
    // The count arrives in floats, so 24 means 8 points.
    this->count = count / 3;
    auto* buffer = static_cast<QOpenGLBuffer*>(const_cast<void*>(data));
    boundBuffers.append(buffer);
    // The buffer must be bound before the attribute is set, because GL ties an attribute to the
    // array buffer bound at that moment.
    buffer->bind();
    setAttribute_(0, 3, 0, 0);
    // Supplies one id per point for the shader that cannot take the index from GL.
    if (vertexIdHalves_)
        vertexIds_.attach(gl, 1, this->count);
}

void AreaSelectPntsRender::draw()
{
    // Starting at vertex 0 makes a point's index in the buffer its index in the id range, which
    // scanMask_ gets back by subtracting the triangle ids.
    if (active_)
        gl->glDrawArrays(GL_POINTS, 0, count);
}

void AreaSelectPntsRender::release()
{
    releaseCommon();
}

void AreaSelectPntsRender::setExtraPara(const void*, const QString&)
{
    // Both arguments are ignored. The caller must have pickBase at its final value for this draw
    // before calling, and advance it only afterwards.
    uploadPickBase_();
}
