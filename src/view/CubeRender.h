#pragma once

#include <QImage>
#include <QMatrix4x4>
#include <QMutex>
#include <QObject>
#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QRect>
#include <QVector>

#include <atomic>

class QOpenGLShaderProgram;
class QOpenGLTexture;
class QQuickItem;
class QQuickWindow;

// Draws the orientation cube of the 3D view with raw OpenGL into the
// window's framebuffer, after the scene pass: a cube textured with a face
// atlas, turned like the scene. Render thread, under `mutex` for the whole
// pass, except the image swap, which the GUI thread does under `mutex` when
// the hovered face changes.
class CubeRender : public QObject, protected QOpenGLFunctions
{
    Q_OBJECT
public:
    explicit CubeRender(QQuickItem* owner);
    ~CubeRender() override;

    // Sets the GL state the cube needs and uploads its geometry and image.
    void initialize(const QImage& image);
    void setWindow(QQuickWindow* window) { window_ = window; }
    // GUI thread: the atlas to show from the next frame on.
    void setImage(const QImage& image);
    QImage currentImage() const;

    // The 12 triangles of the faces (A, B, C) and (C, B, D) in face order,
    // three floats per corner, for the face test.
    const QVector<float>& pickCorners() const { return pickCorners_; }
    const QMatrix4x4& projection() const { return projection_; }
    QRect viewport() const { return viewport_; }

    // Copied from the item's isCanRender at every synchronisation: render
    // draws nothing while it is clear.
    std::atomic<bool> enabled{false};

    static constexpr int vertexCount = 24;
    static constexpr int indexCount = 34;

public slots:
    void render();
    void resizeGL(int x = 0, int y = 0, int w = 0, int h = 0);
    // Item position and size in logical pixels; r is the item's screenRatio.
    void setViewPort(int x, int y, int w, int h);
    // Takes the scene camera's turn for the next frames. At the item's
    // synchronisation, while the GUI thread (which turns the camera) waits.
    void takeSceneTurn();

private:
    void buildProgram_();
    void enableMultisample_();
    void uploadTexture_(const QImage& image);

    QQuickItem* item_;
    QQuickWindow* window_ = nullptr;
    QOpenGLBuffer vertices_{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer indices_{QOpenGLBuffer::IndexBuffer};
    QOpenGLShaderProgram* program_ = nullptr;
    QOpenGLTexture* texture_ = nullptr;
    QMatrix4x4 projection_;
    mutable QMutex mutex;
    QImage image_;
    bool imageChanged_ = false;
    QVector<float> pickCorners_;
    QRect viewport_;
    QMatrix4x4 sceneTurn_;
};
