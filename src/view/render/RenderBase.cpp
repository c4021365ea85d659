/*
 * Holds the machinery the renderers share: building programs, feeding vertex data, drawing meshes
 * and reading picks back. bindProgram_ sets active_, and setDatCommon, drawCommon, drawModel and
 * drawSupportPart do nothing while it is false, so a renderer whose program failed draws nothing
 * through them. setDatCommon leaves dataType and count behind for drawCommon, so the two must run
 * as a pair. The mesh loops go through the virtual setDat, draw and setExtraPara, so a subclass
 * can change each step, and in a pick pass they advance the base in RenderViewState.
 */
#include "view/render/RenderBase.h"

#include <QMutexLocker>
#include <QOpenGLBuffer>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

#include "core/MeshElement.h"
#include "core/Model.h"
#include "scene/PickId.h"
#include "support/SupportPart.h"
#include "view/OpenGLEnv.h"
#include "view/ViewLog.h"
#include "view/render/RenderViewState.h"
#include "view/WindowOpPara.h"

RenderBase::RenderBase()
{
    env_ = OpenGLEnv::getInstance();
    gl = env_->functions;
}

RenderBase::~RenderBase()
{
    delete pickFramebuffer_;
    if (clientData_) {
        clientData_->destroy();
        delete clientData_;
    }
}

void RenderBase::init() {}

void RenderBase::bind(const void* argument)
{
    qCWarning(viewLog) << "!!!!!!!!!!!!!!! not init bind " << argument;
}

void RenderBase::setDat(int type, const void* data, int count)
{
    qCWarning(viewLog) << "!!!!!!!!!!!!!!! not init setDat " << type << data << count;
}

void RenderBase::draw() {}

void RenderBase::release() {}

void RenderBase::prepareTarget() {}

QImage RenderBase::image()
{
    return QImage();
}

void RenderBase::setExtraPara(const void* para, const QString&)
{
    qCWarning(viewLog) << "!!!!!!!!!!!!!!! not init setExtraPara " << para << name;
}

void RenderBase::savePickImage(const QString&) {}

void RenderBase::setPolygonOffset(float, float) {}

void RenderBase::applyElementColour(const QVector3D&) {}

// A program links even with a stage that did not compile (the stage is
// then simply missing), so the build's own failures count as well.
bool RenderBase::isReady() const
{
    return program && program->isLinked() && buildErrors_.isEmpty();
}

void RenderBase::enableAttributes(int n)
{
    attributeCount = n;
    env_->bindVertexArray();
    for (int i = 0; i < n && i < 3; ++i)
        gl->glEnableVertexAttribArray(GLuint(i));
    // Emptying the list here keeps releaseCommon to the buffers set since this call.
    boundBuffers.resize(0);
}

void RenderBase::ensurePickFramebuffer()
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    const QSize size(view->viewportWidth, view->viewportHeight);
    // pickSize starts at -1 by -1, so the first real viewport builds a framebuffer. An empty
    // viewport is remembered too but leaves the pointer null, and then nothing is bound.
    if (size != pickSize) {
        pickSize = size;
        delete pickFramebuffer_;
        pickFramebuffer_ = size.isEmpty() ? nullptr : createFramebuffer(size);
    }
    if (pickFramebuffer_)
        pickFramebuffer_->bind();
}

void RenderBase::releaseFramebufferIfBound()
{
    if (pickFramebuffer_ && pickFramebuffer_->isBound())
        pickFramebuffer_->release();
}

// GL takes the source from the vertex buffer bound at this moment, so that buffer must be bound
// first; the pointer argument is a byte offset into it.
void RenderBase::setAttribute_(int location, int floats, int strideBytes, int offsetBytes)
{
    gl->glVertexAttribPointer(GLuint(location), floats, GL_FLOAT, GL_FALSE, strideBytes,
                              reinterpret_cast<const void*>(quintptr(offsetBytes)));
}

void RenderBase::bindClientData_(const void* data, int bytes)
{
    if (!clientData_) {
        clientData_ = new QOpenGLBuffer(QOpenGLBuffer::VertexBuffer);
        clientData_->setUsagePattern(QOpenGLBuffer::StreamDraw);
        clientData_->create();
    }
    clientData_->bind();
    clientData_->allocate(data, bytes);
}

void RenderBase::setDatCommon(int type, const void* data, int count)
{
    if (!active_)
        return;
    dataType = type;
    // Right for tightly packed positions (types 0 and 2): 9 floats make 3 vertices. Types 1, 3 and
    // 4 overwrite it.
    this->count = count / 3;
    const int attributes = attributeCount;
    const int stride = 12 * attributes;
    switch (type) {
    case 0:
        bindClientData_(data, count * int(sizeof(float)));
        setAttribute_(0, 3, 0, 0);
        break;
    case 1:
    case 3:
        if (type == 1) {
            bindClientData_(data, count * int(sizeof(float)));
        } else {
            auto* buffer = static_cast<QOpenGLBuffer*>(const_cast<void*>(data));
            boundBuffers.append(buffer);
            buffer->bind();
        }
        for (int i = 0; i < attributes && i < 3; ++i)
            setAttribute_(i, 3, stride, 12 * i);
        // Each vertex takes three floats per attribute: 36 floats with 2 attributes make 6
        // vertices, read 24 bytes apart with the second attribute at offset 12. Zero attributes
        // give a count of 0 instead of a division by zero.
        this->count = attributes > 0 ? count / (3 * attributes) : 0;
        break;
    case 2: {
        auto* buffer = static_cast<QOpenGLBuffer*>(const_cast<void*>(data));
        boundBuffers.append(buffer);
        buffer->bind();
        setAttribute_(0, 3, 0, 0);
        break;
    }
    case 4: {
        const auto* element = static_cast<const MeshElement*>(data);
        boundBuffers.append(element->_m_vertexBuffer);
        boundBuffers.append(element->_m_indexBuffer);
        element->_m_vertexBuffer->bind();
        element->_m_indexBuffer->bind();
        setAttribute_(0, 3, 12, 0);
        // Indexed positions carry nothing for the other attributes.
        for (int i = 1; i < attributes && i < 3; ++i)
            gl->glDisableVertexAttribArray(GLuint(i));
        this->count = count;
        break;
    }
    default:
        break;
    }
}

void RenderBase::drawCommon()
{
    if (!active_)
        return;
    if (dataType == 4)
        gl->glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
    else
        gl->glDrawArrays(GL_TRIANGLES, 0, count);
}

void RenderBase::releaseCommon()
{
    for (int i = 0; i < attributeCount && i < 3; ++i)
        gl->glDisableVertexAttribArray(GLuint(i));
    for (QOpenGLBuffer* buffer : qAsConst(boundBuffers)) {
        if (buffer)
            buffer->release();
    }
    if (program && active_)
        program->release();
    // Cleared last because the test above needs it; later draws do nothing until a bind succeeds.
    active_ = false;
}

void RenderBase::drawModel(Model* model, bool pick)
{
    if (!model || !active_)
        return;
    // Held through the upload and all the draws, so code that takes the same mutex cannot change
    // the elements halfway.
    QMutexLocker lock(&model->_m_mutex);
    model->_m_mesh.updateGLBuffers(model->_m_buffersDirty);
    RenderViewState* state = RenderViewState::getInstance();
    const int attributes = meshAttributes_();
    for (MeshElement* element : qAsConst(model->_m_mesh.elements)) {
        if (!element->_m_vertexBuffer)
            continue;
        // In a pick pass the colour bytes carry ids, so the element's own colour is not applied.
        if (!pick)
            applyElementColour(element->_m_highlightColor);
        const int indices = element->indexCount();
        if (env_->useGeometryShaders) {
            if (!element->_m_indexBuffer)
                continue;
            setDat(4, element, indices);
        } else if (env_->legacyGlsl && pick) {
            setDat(1, element->_m_renderDat.constData(), element->_m_renderDat.size());
        } else {
            // Six floats per corner, position and normal: 12 indices give 72 floats, which
            // setDatCommon turns back into 12 corners at 2 attributes.
            setDat(3, element->_m_vertexBuffer, indices * 6);
        }
        draw();
        if (pick) {
            // Moved on after the draw, so this element is numbered from the old base. Starting at
            // 0, an element of 12 indices leaves 12, and the next one starts at triangle 4.
            state->pickBase += quint64(indices);
            setExtraPara(&state->pickBase, QString());
        }
    }
    attributeCount = attributes;
}

// Works like drawModel, but takes its elements from updateBuffers and applies no element colour.
// Without geometry shaders it falls back to client data when an element has no vertex buffer, and
// skips the element if that data is empty too.
void RenderBase::drawSupportPart(SupportPart* part, bool pick)
{
    if (!part || !active_)
        return;
    RenderViewState* state = RenderViewState::getInstance();
    const int attributes = meshAttributes_();
    for (MeshElement* element : part->updateBuffers()) {
        const int indices = element->indexCount();
        if (env_->useGeometryShaders) {
            if (!element->_m_vertexBuffer || !element->_m_indexBuffer)
                continue;
            setDat(4, element, indices);
        } else if (element->_m_vertexBuffer) {
            setDat(3, element->_m_vertexBuffer, indices * 6);
        } else {
            if (element->_m_renderDat.isEmpty())
                continue;
            setDat(1, element->_m_renderDat.constData(), element->_m_renderDat.size());
        }
        draw();
        if (pick) {
            state->pickBase += quint64(indices);
            setExtraPara(&state->pickBase, QString());
        }
    }
    attributeCount = attributes;
}

// Mesh elements carry a position and a normal per corner: a renderer bound
// for a third (colour) attribute reads black there, which shows its model
// colour, instead of reading past each corner.
int RenderBase::meshAttributes_()
{
    const int attributes = attributeCount;
    if (attributeCount > 2) {
        for (int i = 2; i < attributeCount; ++i) {
            gl->glDisableVertexAttribArray(GLuint(i));
            gl->glVertexAttrib3f(GLuint(i), 0.0f, 0.0f, 0.0f);
        }
        // setDatCommon derives stride and vertex count from this: at 2 it steps 24 bytes, matching
        // the mesh data, while 3 would step 36 and mix up the corners.
        attributeCount = 2;
    }
    return attributes;
}

QOpenGLShaderProgram* RenderBase::newProgram_()
{
    return new QOpenGLShaderProgram(&programOwner_);
}

bool RenderBase::addShader_(QOpenGLShaderProgram* target, QOpenGLShader::ShaderType type,
                            const char* source, const char* failText, bool fatal)
{
    const bool vertex = type != QOpenGLShader::Fragment;
    // Qt may put compilation off until the link, so a bad source can pass here and fail in link_.
    if (target->addCacheableShaderFromSourceCode(type, env_->mapShader(source, vertex)))
        return true;
    reportBuildFailure_(failText, target->log(), fatal);
    return false;
}

bool RenderBase::link_(QOpenGLShaderProgram* target, const char* failText, bool fatal)
{
    if (target->link())
        return true;
    reportBuildFailure_(failText, target->log(), fatal);
    return false;
}

void RenderBase::reportBuildFailure_(const char* failText, const QString& log, bool fatal)
{
    // One arg call fills all three places in a single pass, so a percent sign in the log is not
    // taken for a place marker.
    const QString message = QStringLiteral("%1 %2 %3").arg(QLatin1String(failText), QLatin1String(name), log.trimmed());
    if (fatal) {
        // An entry here makes isReady false for the rest of the renderer's life, as entries are
        // never removed; a non-fatal failure adds none.
        buildErrors_ << message;
        qCCritical(viewLog).noquote() << message;
    } else {
        qCWarning(viewLog).noquote() << message;
    }
}

bool RenderBase::bindProgram_()
{
    active_ = isReady() && program->bind();
    return active_;
}

void RenderBase::setBoolCapability_(unsigned capability, bool on)
{
    if (on)
        gl->glEnable(GLenum(capability));
    else
        gl->glDisable(GLenum(capability));
}

QImage RenderBase::pickImage_() const
{
    if (!pickFramebuffer_)
        return QImage();
    // Read byte by byte, red first: the alpha byte is part of the id, so no
    // premultiplied format may touch the colour bytes.
    const bool wasBound = pickFramebuffer_->isBound();
    if (!wasBound)
        pickFramebuffer_->bind();
    const QSize size = pickFramebuffer_->size();
    QImage rows(size, QImage::Format_RGBA8888);
    // Four-byte pixels keep each row a multiple of 4 bytes, so GL's rows land exactly on QImage's:
    // 5 pixels take 20 bytes in both.
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl->glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, rows.bits());
    if (!wasBound)
        pickFramebuffer_->release();
    return rows.mirrored(false, true);
}
