/*
 * Renders triangles with their ids as colours, so that a pixel read back tells which triangle is
 * in front there. prepareTarget clears the framebuffer, then each model or part goes through bind,
 * setDat, draw and release, and image returns the pixels. Three vertex shaders supply the id in
 * different ways; vertexIdHalves_ marks the one that needs an extra vertex attribute, which setDat
 * attaches and release disables. Much of the work lies in the helpers shared through PickIdRender.
 */
#include "view/render/ModelPickRender.h"

#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

#include "core/Model.h"
#include "scene/PickId.h"
#include "view/render/PickShaderText.h"
#include "view/render/RenderInputs.h"
#include "view/WindowOpPara.h"

namespace {

// Geometry-capable drivers: the triangle is the rasterised primitive.
const char* const modelPickRenderPrimitiveVertexShader = "#version 130\n"
                                                         "in vec4 vertex;\n"
                                                         "out vec3 vert;\n" VOLMIRAX_PICK_VIEW_UNIFORMS_GLSL
                                                         "void main()\n"
                                                         "{\n" VOLMIRAX_PICK_PLACE_CORNER_GLSL VOLMIRAX_PICK_PROJECT_CORNER_GLSL
                                                         "}\n";

// Per-corner drawing: three consecutive vertices are one triangle.
const char* const modelPickRenderVertexIdVertexShader = "#version 130\n"
                                                        "in vec4 vertex;\n"
                                                        "in vec3 normal;\n"
                                                        "out vec3 vert;\n"
                                                        "flat out vec4 pass_Color;\n" VOLMIRAX_PICK_VIEW_UNIFORMS_GLSL
                                                        "uniform int pickingVertexBaseID;\n" VOLMIRAX_PICK_COLOUR_GLSL
                                                        "void main()\n"
                                                        "{\n" VOLMIRAX_PICK_PLACE_CORNER_GLSL
                                                        "    pass_Color = pickColour(gl_VertexID / 3 + pickingVertexBaseID);\n"
                                                        VOLMIRAX_PICK_PROJECT_CORNER_GLSL
                                                        "}\n";

// No integers in the shaders: the corner index comes as the vertexId halves
// and the triangle base as halves in pickingVertexBaseID.
const char* const modelPickRenderHalvesVertexShader = "#version 130\n"
                                                      "in vec4 vertex;\n"
                                                      "in vec3 normal;\n"
                                                      "in vec2 vertexId;\n"
                                                      "out vec3 vert;\n"
                                                      "out vec4 pass_Color;\n" VOLMIRAX_PICK_VIEW_UNIFORMS_GLSL
                                                      "uniform vec2 pickingVertexBaseID;\n" VOLMIRAX_PICK_HALVES_GLSL
                                                      "void main()\n"
                                                      "{\n" VOLMIRAX_PICK_PLACE_CORNER_GLSL
                                                      "    pass_Color = pickColourHalves(addHalves(thirdOfHalves(vertexId), pickingVertexBaseID));\n"
                                                      VOLMIRAX_PICK_PROJECT_CORNER_GLSL
                                                      "}\n";

} // namespace

ModelPickRender::ModelPickRender()
{
    name = "modelPick";
}

void ModelPickRender::init()
{
    // The order of the three texts matters: per primitive, per corner with integers, per corner
    // with halves. The attribute list leaves out vertexId, which just the halves shader has and
    // which is handled separately at index 2.
    buildPickProgram_({modelPickRenderPrimitiveVertexShader, modelPickRenderVertexIdVertexShader,
                       modelPickRenderHalvesVertexShader},
                      {QStringLiteral("vertex"), QStringLiteral("normal")});
}

void ModelPickRender::bind(const void* argument)
{
    const auto* model = static_cast<const Model*>(argument);
    if (!model) {
        // Clearing active_ keeps a program state left from an earlier model from being used for
        // this one. The attributes are still enabled, and release disables index 2 only for the
        // halves shader and leaves the rest to releaseCommon.
        active_ = false;
        enableAttributes(2);
        return;
    }
    if (!bindProgram_())
        return;
    const WindowOpPara* view = WindowOpPara::getInstance();
    // The image is drawn at the size of the view, so that pixels of the two correspond.
    gl->glViewport(0, 0, view->viewportWidth, view->viewportHeight);
    // The nearest triangle must win each pixel, which the depth test decides.
    gl->glEnable(GL_DEPTH_TEST);
    gl->glDepthFunc(GL_LESS);
    gl->glCullFace(GL_BACK);
    gl->glEnable(GL_CULL_FACE);
    // Blending would mix two ids into the colour of a third, unrelated triangle.
    gl->glDisable(GL_BLEND);
    uploadPickView_(RenderInputs::modelPlacement(model));
    enableAttributes(2);
}

void ModelPickRender::setDat(int type, const void* data, int count)
{
    setDatCommon(type, data, count);
    // Runs after setDatCommon because it needs the vertex count stored there. Without these
    // indices the halves shader could not tell which triangle a corner belongs to.
    if (active_ && vertexIdHalves_ && (type == 1 || type == 3))
        vertexIds_.attach(gl, 2, this->count);
}

void ModelPickRender::draw()
{
    drawCommon();
}

void ModelPickRender::release()
{
    if (vertexIdHalves_)
        gl->glDisableVertexAttribArray(2);
    gl->glDisable(GL_CULL_FACE);
    releaseCommon();
}

void ModelPickRender::prepareTarget()
{
    ensurePickFramebuffer();
    // White is the colour of pixels that no triangle covers. Depth is cleared to the far value 1
    // so that the first triangle at a pixel passes the GL_LESS test.
    gl->glClearColor(1, 1, 1, 1);
    gl->glClearDepthf(1);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

QImage ModelPickRender::image()
{
    return pickImage_();
}

// Needed whenever the base changes between draws, since vertex numbering starts again with each
// one. With a base of 100, vertices 6 to 8 give 6 / 3 + 100 = 102 in the per-corner shader.
void ModelPickRender::setExtraPara(const void*, const QString&)
{
    uploadPickBase_();
}

// Grey (3 x id) mod 255 per pixel: neighbouring triangles differ visibly.
void ModelPickRender::savePickImage(const QString& path)
{
    const QImage ids = image();
    QImage grey(ids.size(), QImage::Format_RGB32);
    for (int y = 0; y < ids.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < ids.width(); ++x) {
            // Widened to 64 bits before the product so that a large id cannot wrap. Ids 10 and 11
            // become greys 30 and 33. The greys repeat every 85 ids, so 0 and 85 are both black:
            // the picture shows borders between triangles but cannot be turned back into ids.
            const int level = int((3 * quint64(PickId::at(ids, x, y))) % 255);
            row[x] = qRgb(level, level, level);
        }
    }
    grey.save(path);
}
