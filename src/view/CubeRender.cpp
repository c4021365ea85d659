/*
 * Draws the cube in one indexed strip, from buffers filled once in initialize. A new image takes
 * two steps: setImage stores it and raises a flag under the mutex, and the next render uploads it
 * where the GL context is current. The matrix comes from resizeGL's fixed projection and the turn
 * that takeSceneTurn copied from the camera, the place on screen from setViewPort. initialize has
 * to run first, since render does nothing without a program.
 */
#include "view/CubeRender.h"

#include <QMutexLocker>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QQuickItem>
#include <QQuickWindow>

#include <cmath>

#include "view/OpenGLEnv.h"
#include "view/ViewLog.h"
#include "view/WindowOpPara.h"

namespace {

constexpr float third = 0.333333f;
constexpr float twoThirds = 0.666666f;

// Per vertex x, y, z, u, v; four vertices per face, faces top, right,
// bottom, left, front, back.
const float cubeVertices[CubeRender::vertexCount * 5] = {
    -1, -1, 1,  0,        0,    1,  -1, 1,  third,     0,    -1, 1,  1,  0,        0.5f, 1,  1,  1,  third,     0.5f,
    1,  -1, 1,  0,        0.5f, 1,  -1, -1, third,     0.5f, 1,  1,  1,  0,        1,    1,  1,  -1, third,     1,
    1,  -1, -1, twoThirds, 0.5f, -1, -1, -1, 1,         0.5f, 1,  1,  -1, twoThirds, 1,    -1, 1,  -1, 1,         1,
    -1, -1, -1, 0.66666f, 0,    -1, -1, 1,  1,         0,    -1, 1,  -1, 0.66666f, 0.5f, -1, 1,  1,  1,         0.5f,
    -1, -1, -1, third,    0,    1,  -1, -1, twoThirds, 0,    -1, -1, 1,  third,    0.5f, 1,  -1, 1,  twoThirds, 0.5f,
    -1, 1,  1,  0.33f,    0.5f, 1,  1,  1,  0.66f,     0.5f, -1, 1,  -1, 0.33f,    1,    1,  1,  -1, 0.66f,     1,
};

// One strip over all faces, with repeated indices between them.
const quint16 cubeIndices[CubeRender::indexCount] = {0,  1,  2,  3,  3,  4,  4,  5,  6,  7,  7,  8,
                                                     8,  9,  10, 11, 11, 12, 12, 13, 14, 15, 15, 16,
                                                     16, 17, 18, 19, 19, 20, 20, 21, 22, 23};

// False as well when no context is current.
bool isOpenGLES()
{
    const QOpenGLContext* context = QOpenGLContext::currentContext();
    return context && context->isOpenGLES();
}

} // namespace

CubeRender::CubeRender(QQuickItem* owner)
    : item_(owner)
{
    for (int face = 0; face < 6; ++face) {
        const float* v = cubeVertices + face * 4 * 5;
        // Splits a face's four strip corners into separate triangles, the second with its first
        // two corners swapped so that both wind the same way. Six faces of six corners give 36
        // points, or 108 floats, in the vertex table's face order.
        const int corners[6] = {0, 1, 2, 2, 1, 3};
        for (int c : corners)
            pickCorners_ << v[c * 5] << v[c * 5 + 1] << v[c * 5 + 2];
    }
}

// The item frees the renderer on the GUI thread once its window is gone;
// the lock orders that after the last pass.
CubeRender::~CubeRender()
{
    QMutexLocker lastPass(&mutex);
    delete texture_;
    delete program_;
    vertices_.destroy();
    indices_.destroy();
}

void CubeRender::enableMultisample_()
{
#ifdef GL_MULTISAMPLE
    // Desktop GL has this switch; core OpenGL ES doesn't, and glEnable would raise an error there.
    if (!isOpenGLES())
        glEnable(GL_MULTISAMPLE);
#endif
}

void CubeRender::buildProgram_()
{
    program_ = new QOpenGLShaderProgram();
    const bool es = isOpenGLES();
    const QString vertex = es ? QStringLiteral(":/shader/vertex_glsl_es.vert") : QStringLiteral(":/shader/vertex_glsl.vert");
    const QString fragment =
        es ? QStringLiteral(":/shader/fragment_glsl_es.frag") : QStringLiteral(":/shader/fragment_glsl.frag");
    // A stage that fails is logged; the cube is then drawn as far as the
    // program allows.
    if (!program_->addShaderFromSourceFile(QOpenGLShader::Vertex, vertex))
        qCWarning(viewLog) << "orientation cube:" << program_->log();
    if (!program_->addShaderFromSourceFile(QOpenGLShader::Fragment, fragment))
        qCWarning(viewLog) << "orientation cube:" << program_->log();
    if (!program_->link())
        qCWarning(viewLog) << "orientation cube:" << program_->log();
    // Only a trial, to log a program that can't be used; render binds it again for each pass.
    if (!program_->bind())
        qCWarning(viewLog) << "orientation cube:" << program_->log();
    program_->release();
}

void CubeRender::uploadTexture_(const QImage& image)
{
    // Null at the first upload, where delete does nothing.
    delete texture_;
    texture_ = new QOpenGLTexture(QOpenGLTexture::Target2D);
    // QImage stores its top row first while GL counts texture rows from the bottom, hence the
    // flip.
    if (!image.isNull())
        texture_->setData(image.mirrored(), QOpenGLTexture::GenerateMipMaps);
    // The faces are drawn a tenth of their picture's size: without the
    // mipmaps' averaging the labels break up into loose pixels.
    texture_->setMinificationFilter(QOpenGLTexture::LinearMipMapLinear);
    texture_->setMagnificationFilter(QOpenGLTexture::Linear);
    texture_->setWrapMode(QOpenGLTexture::Repeat);
}

void CubeRender::initialize(const QImage& image)
{
    // Resolves the GL functions for the current context; no gl call of this class may come before
    // it.
    initializeOpenGLFunctions();
    buildProgram_();
    glDepthFunc(GL_LESS);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    enableMultisample_();
    {
        QMutexLocker lock(&mutex);
        // This image is uploaded just below, so the flag is cleared to spare the first render a
        // second upload.
        image_ = image;
        imageChanged_ = false;
    }
    uploadTexture_(image);
    vertices_.create();
    vertices_.bind();
    vertices_.allocate(cubeVertices, int(sizeof(cubeVertices)));
    vertices_.release();
    indices_.create();
    indices_.bind();
    indices_.allocate(cubeIndices, int(sizeof(cubeIndices)));
    indices_.release();
}

void CubeRender::setImage(const QImage& image)
{
    // No GL call here: the caller is on the GUI thread, and the upload waits for render.
    QMutexLocker lock(&mutex);
    image_ = image;
    imageChanged_ = true;
}

QImage CubeRender::currentImage() const
{
    QMutexLocker lock(&mutex);
    return image_;
}

void CubeRender::resizeGL(int, int, int, int)
{
    // The parameters go unused. The projection is a fixed box 3.4 units wide and high, so the cube
    // keeps its proportions only in a square viewport.
    projection_.setToIdentity();
    projection_.ortho(-1.7f, 1.7f, -1.7f, 1.7f, 1.0f, 6.0f);
}

void CubeRender::setViewPort(int x, int y, int w, int h)
{
    const float r = item_ ? item_->property("screenRatio").toFloat() : 1.0f;
    const float windowHeight = window_ ? float(window_->height()) : 0.0f;
    const int width = int(w * r);
    const int height = int(h * r);
    // GL measures y from the window's bottom edge, the item from the top. With a window height of
    // 600, y 20, h 100 and a ratio of 2, the lower edge lies at 1200 - 200 - 40 = 960.
    viewport_ = QRect(int(x * r), int(windowHeight * r - height - y * r), width, height);
}

void CubeRender::takeSceneTurn()
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    sceneTurn_.setToIdentity();
    // Each call multiplies from the right, so a vertex is turned about z, then y, then x, around
    // the cube's own centre, and only then moved 5 units away from the eye. Translating last in
    // the code would swing the cube around the eye instead.
    sceneTurn_.translate(0, 0, -5);
    sceneTurn_.rotate(view->xRot, 1, 0, 0);
    sceneTurn_.rotate(view->yRot, 0, 1, 0);
    sceneTurn_.rotate(view->zRot, 0, 0, 1);
}

void CubeRender::render()
{
    // Held to the end of the pass, so the image can't be swapped nor the renderer destroyed while
    // it draws.
    QMutexLocker lock(&mutex);
    if (!program_ || !enabled)
        return;
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    enableMultisample_();
    // A cube is convex: with its back faces culled, no visible face covers another, and depth
    // isn't needed.
    glDisable(GL_DEPTH_TEST);
    if (imageChanged_) {
        uploadTexture_(image_);
        imageChanged_ = false;
    }
    OpenGLEnv::getInstance()->bindVertexArray();
    texture_->bind(0);
    program_->bind();
    vertices_.bind();
    indices_.bind();
    glViewport(viewport_.x(), viewport_.y(), viewport_.width(), viewport_.height());
    program_->setUniformValue("mvp", projection_ * sceneTurn_);
    // The texture unit, which must match the one given to bind above.
    program_->setUniformValue("texture", 0);
    program_->enableAttributeArray(0);
    program_->enableAttributeArray(2);
    // A vertex takes 20 bytes: three floats of position at offset 0, two of texture coordinates at
    // offset 12.
    program_->setAttributeBuffer(0, GL_FLOAT, 0, 3, 5 * int(sizeof(float)));
    program_->setAttributeBuffer(2, GL_FLOAT, 3 * int(sizeof(float)), 2, 5 * int(sizeof(float)));
    // Six faces of four indices and two repeats at each of the five joins make 34. The repeats
    // yield triangles without area, and because each face starts at an even place in the strip,
    // its winding stays right for culling.
    glDrawElements(GL_TRIANGLE_STRIP, indexCount, GL_UNSIGNED_SHORT, nullptr);
    program_->disableAttributeArray(0);
    program_->disableAttributeArray(2);
    indices_.release();
    vertices_.release();
    program_->release();
    texture_->release(0);
    // The state handed on to what is drawn next: blending on, culling and depth test off.
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
}
