/*
 * Draws line sets into the pick framebuffer with the plain line program inherited from LineRender.
 * prepareTarget makes the framebuffer and clears it before a pass; then bind, setDat, the
 * inherited draw and release run for each line set, and image reads the result. The useFramebuffer
 * flag links bind and release: both consult it, so it must not change between the two.
 */
#include "view/render/LinePickRender.h"

#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

#include "core/Model.h"
#include "view/WindowOpPara.h"
#include "view/render/RenderInputs.h"
#include "view/render/RenderViewState.h"

LinePickRender::LinePickRender()
    : LineRender(-1)
{
    name = "linePick";
}

void LinePickRender::init()
{
    buildProgram_(-1);
}

void LinePickRender::bind(const void* argument)
{
    // The framebuffer is bound before the program, so release deals with it outside its active_
    // test: it may be bound even when the program is not.
    if (useFramebuffer && pickFramebuffer_)
        pickFramebuffer_->bind();
    if (!bindProgram_())
        return;
    const auto* width = static_cast<const float*>(argument);
    const WindowOpPara* view = WindowOpPara::getInstance();
    QMatrix4x4 m;
    if (const Model* model = RenderViewState::getInstance()->currentModel) {
        m.translate(model->_m_position);
        // A negative viewDistance yields a positive scale: -100 gives 9 and -200 gives 18, so the
        // lines grow in step with the distance. The translation comes first in the product, so the
        // position itself is not scaled.
        m.scale(-RenderViewState::getInstance()->pose.viewDistance * 0.15f * 0.6f);
    }
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDepthFunc(GL_LESS);
    gl->glDisable(GL_CULL_FACE);
    gl->glDisable(GL_BLEND);
    if (width) {
        gl->glLineWidth(*width);
        gl->glDisable(GL_LINE_SMOOTH);
    } else {
        gl->glLineWidth(6.0f);
        gl->glEnable(GL_LINE_SMOOTH);
    }
    program->setUniformValue(projMatrixLocation_, view->projectionMatrix);
    program->setUniformValue(mvMatrixLocation_, RenderInputs::viewMatrix() * m);
    enableAttributes(2);
}

void LinePickRender::setDat(int type, const void* data, int count)
{
    if (type == 5)
        setLineData_(type, data, count);
}

void LinePickRender::release()
{
    gl->glDisableVertexAttribArray(0);
    gl->glDisableVertexAttribArray(1);
    if (active_)
        program->release();
    active_ = false;
    if (useFramebuffer)
        releaseFramebufferIfBound();
}

void LinePickRender::prepareTarget()
{
    ensurePickFramebuffer();
    // White is what remains in the image wherever no line is drawn.
    gl->glClearColor(1, 1, 1, 1);
    gl->glClearDepthf(1);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    releaseFramebufferIfBound();
}

QImage LinePickRender::image()
{
    return pickImage_();
}

void LinePickRender::setExtraPara(const void* para, const QString&)
{
    if (para)
        useFramebuffer = *static_cast<const bool*>(para);
}
