#pragma once

#include <QImage>
#include <QPointF>
#include <QQuickView>
#include <QString>
#include <QVector3D>

#include <memory>

class MainWindow;
class MeasurePainter;
class SelectPainter;
class Model;
class OpenGLItem;
class QTemporaryDir;

// A real Qt Quick window holding the 3D view item (and the orientation cube
// in its corner), as the main window hosts them, for tests that drive it
// with mouse, wheel and key events and look at its screenshots.
class ViewWindow
{
public:
    ViewWindow();
    ~ViewWindow();

    // Registers the module's types and singletons (once), shows the window
    // and waits for the first painted frame. False when that never comes.
    bool open(const QSize& size = QSize(800, 600));

    // Asks for a frame and waits until it has been shown.
    bool nextFrame();
    // A screenshot of the window as it shows now.
    QImage grab();

    // The window point (logical pixels) of a world point under the view's
    // current camera, in the view's pixel convention (the mouse handlers'
    // and the pick's).
    QPointF toWindow(const QVector3D& world) const;

    // The camera straight down on the platform, orthographic, with the
    // view's half-width in millimetres.
    static void topCamera(float halfWidth);
    // The program's default camera.
    static void defaultCamera();
    // Empties the scene (models freed by the next frame).
    void clearScene();

    // Event helpers on the window (logical window coordinates).
    void hover(const QPointF& at);
    void press(const QPointF& at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void drag(const QPointF& to, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void release(const QPointF& at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void doubleClick(const QPointF& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void wheel(const QPointF& at, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButtons buttons = Qt::NoButton);

    QQuickView view;
    MainWindow* scene = nullptr;
    OpenGLItem* cube = nullptr;
    SelectPainter* selector = nullptr;
    MeasurePainter* measurer = nullptr;

private:
    std::unique_ptr<QTemporaryDir> folder_;
    Qt::MouseButtons held_ = Qt::NoButton;
};

// Scene helpers of the window tests.
namespace windowScene {

// A box model added to the scene, its bottom on the plate, centred at (x, y).
Model* addBox(float x, float y, float size, float height);
// Counts the pixels of the image whose colour differs from `colour` by more
// than `tolerance` in some channel, within the rectangle.
int pixelsUnlike(const QImage& image, QRgb colour, int tolerance, const QRect& within);
// The bounding box of the pixels in which two images differ.
QRect changedBox(const QImage& before, const QImage& after, int tolerance);

} // namespace windowScene
