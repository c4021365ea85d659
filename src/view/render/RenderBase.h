#pragma once

#include <QImage>
#include <QObject>
#include <QOpenGLShader>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

class Model;
class OpenGLEnv;
class QOpenGLBuffer;
class QOpenGLFramebufferObject;
class QOpenGLFunctions;
class QOpenGLShaderProgram;
class SupportPart;

// Base of every renderer of the 3D view. A renderer owns its GLSL
// program(s), the GL state recipe of its kind of geometry and the per-frame
// uniforms it needs. Passes drive it, on the render thread with the view's
// context current: optionally prepareTarget, then bind, one or more
// setDat + draw pairs, and release.
//
// What bind and setExtraPara take depends on the renderer (a Model*, a line
// width, a placement...; see each class). Data types of setDat: 0 client
// positions, 1 client interleaved attributes, 2 buffer of positions,
// 3 buffer of interleaved attributes, 4 a MeshElement drawn indexed; the
// count is a number of floats, of indices for type 4.
//
// A renderer whose program did not build reports why (buildErrors) and
// draws nothing rather than whatever a broken program would leave.
class RenderBase : public QObject
{
    Q_OBJECT
public:
    RenderBase();
    ~RenderBase() override;

    virtual void init();
    virtual void bind(const void* argument);
    virtual void setDat(int type, const void* data, int count);
    virtual void draw();
    virtual void release();
    virtual void prepareTarget();
    virtual QImage image();
    virtual void setExtraPara(const void* para, const QString& name);
    virtual void savePickImage(const QString& path);
    virtual void setPolygonOffset(float factor, float units);

    // Attributes 0 .. n-1 on (n is 1 to 3); forgets the bound buffers.
    void enableAttributes(int n);
    // Makes the pick framebuffer match the viewport and binds it.
    void ensurePickFramebuffer();
    QOpenGLFramebufferObject* pickFramebuffer() const { return pickFramebuffer_; }
    void releaseFramebufferIfBound();

    void setDatCommon(int type, const void* data, int count);
    void drawCommon();
    void releaseCommon();

    // Draws every element of the model's main mesh (after bind with the same
    // model), uploading dirty elements first; a pick draw advances the pick
    // base by each element's index count.
    void drawModel(Model* model, bool pick);
    // The same for the elements of one support part.
    void drawSupportPart(SupportPart* part, bool pick);

    // The program linked: the renderer draws.
    bool isReady() const;
    // Why the renderer cannot draw; empty while it can.
    const QStringList& buildErrors() const { return buildErrors_; }

    const char* name = "none__";
    QOpenGLFunctions* gl = nullptr;
    QSize pickSize{-1, -1};
    bool useFramebuffer = false;
    int attributeCount = 0;
    int dataType = 0;
    int count = 0;
    QOpenGLShaderProgram* program = nullptr;
    QVector<QOpenGLBuffer*> boundBuffers;

protected:
    // A drawn element's own colour, for the renderers that honour it.
    virtual void applyElementColour(const QVector3D& colour);

    // Program building: each shader text is mapped for the probed version.
    // A failure logs failText, the renderer's name and the program log.
    // The renderer owns what newProgram_ gives (deleting one early is fine).
    QOpenGLShaderProgram* newProgram_();
    bool addShader_(QOpenGLShaderProgram* target, QOpenGLShader::ShaderType type,
                    const char* source, const char* failText, bool fatal = true);
    bool link_(QOpenGLShaderProgram* target, const char* failText, bool fatal = true);
    // Logs a build failure; with fatal set the renderer is left without a
    // working program and says so in buildErrors.
    void reportBuildFailure_(const char* failText, const QString& log, bool fatal);

    // Binds the program when it linked; false (and nothing drawn until the
    // next bind) when it did not.
    bool bindProgram_();
    // Client-side data are streamed into a buffer of the renderer's own, as
    // core-profile contexts have no client arrays. Leaves it bound.
    void bindClientData_(const void* data, int bytes);
    void setAttribute_(int location, int floats, int strideBytes, int offsetBytes);
    void setBoolCapability_(unsigned capability, bool on);
    // Narrows the attributes to a mesh element's two; returns the count of
    // the bind, which the caller restores.
    int meshAttributes_();
    // The pick framebuffer's pixels, top row first, in Format_RGBA8888 byte
    // order (ids are read with PickId::at); null without a framebuffer.
    QImage pickImage_() const;

    OpenGLEnv* env_ = nullptr;
    // The last bind found a working program.
    bool active_ = false;
    QOpenGLFramebufferObject* pickFramebuffer_ = nullptr;

private:
    QOpenGLBuffer* clientData_ = nullptr;
    QStringList buildErrors_;
    // Parent of every program built, so each is freed with the renderer
    // however its build ended.
    QObject programOwner_;
};
