/*
 * Builds the shader program for drawing ids and uploads the uniforms its variants share.
 * buildPickProgram_ chooses one vertex and fragment pair from the driver's abilities, links it and
 * looks up the uniform locations that the upload methods write to later. uploadPickView_ sets
 * uniforms on the program in use, so the program has to be bound before it is called; it passes on
 * to uploadPickBase_ for the id offset.
 */
#include "view/render/PickIdRender.h"

#include <QOpenGLShaderProgram>
#include <QVector2D>

#include "view/OpenGLEnv.h"
#include "view/WindowOpPara.h"
#include "view/render/PickShaders.h"
#include "view/render/RenderInputs.h"
#include "view/render/RenderViewState.h"

bool PickIdRender::buildPickProgram_(const VertexShaders& shaders, const QStringList& attributes)
{
    const char* vertexShader = shaders.vertexId;
    const char* fragmentShader = vertexIdFragmentShader;
    // Geometry shader support is tested first, so a legacy GLSL driver that has it still gets the
    // primitive variant and vertexIdHalves_ stays false.
    if (env_->useGeometryShaders) {
        vertexShader = shaders.primitive;
        fragmentShader = primitiveFragmentShader;
    } else if (env_->legacyGlsl) {
        vertexShader = shaders.halves;
        fragmentShader = halvesFragmentShader;
        vertexIdHalves_ = true;
    }
    program = newProgram_();
    addShader_(program, QOpenGLShader::Vertex, vertexShader, "=====error addCacheableShader:");
    addShader_(program, QOpenGLShader::Fragment, fragmentShader, "=====error addCacheableShader:");
    // Attribute locations take effect at link time, so they have to be bound before link_.
    for (int i = 0; i < attributes.size(); ++i)
        program->bindAttributeLocation(attributes[i], i);
    if (vertexIdHalves_)
        program->bindAttributeLocation("vertexId", attributes.size());
    if (!link_(program, "=====error link:"))
        return false;
    projMatrixLocation_ = program->uniformLocation("projMatrix");
    mvMatrixLocation_ = program->uniformLocation("mvMatrix");
    modelMatrixLocation_ = program->uniformLocation("modelMatrix");
    pickingVertexBaseIdLocation_ = program->uniformLocation("pickingVertexBaseID");
    topVisibleHeightLocation_ = program->uniformLocation("topVisibleHeight");
    bottomVisibleHeightLocation_ = program->uniformLocation("bottomVisibleHeight");
    return true;
}

void PickIdRender::uploadPickBase_()
{
    if (!active_)
        return;
    const quint32 base = RenderViewState::getInstance()->pickTriangleBase();
    // A float holds each 16-bit half exactly, but not every 32-bit id. A base of 70000 goes up as
    // (1, 4464), since 65536 + 4464 = 70000.
    if (vertexIdHalves_)
        program->setUniformValue(pickingVertexBaseIdLocation_, QVector2D(float(base >> 16), float(base & 0xFFFF)));
    else
        program->setUniformValue(pickingVertexBaseIdLocation_, GLint(base));
}

void PickIdRender::uploadPickView_(const QMatrix4x4& placement)
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    program->setUniformValue(projMatrixLocation_, view->projectionMatrix);
    program->setUniformValue(mvMatrixLocation_, RenderInputs::viewMatrix());
    program->setUniformValue(modelMatrixLocation_, placement);
    uploadPickBase_();
    const RenderViewState* state = RenderViewState::getInstance();
    program->setUniformValue(topVisibleHeightLocation_, state->topVisibleHeight);
    program->setUniformValue(bottomVisibleHeightLocation_, state->bottomVisibleHeight);
}
