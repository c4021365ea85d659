#pragma once

#include "common/TestRegistry.h"

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector3D>

#include <functional>
#include <memory>
#include <vector>

class Model;
class QOpenGLFramebufferObject;

// A real OpenGL context for the view tests, current on an off-screen
// surface, with a colour and depth target the renderers draw into. The
// context kind comes from VOLMIRAX_TEST_GL ("core:4.5" by default,
// "compat:2.1" and the like), so one test binary can run on every shader
// path (the driver's version is pinned with MESA_GL_VERSION_OVERRIDE).
class GlScene
{
public:
    explicit GlScene(QSize size = QSize(400, 300));
    ~GlScene();

    // Makes the context current and the view state match the target.
    bool create();
    void bindTarget();
    // The target, top row first.
    QImage grab() const;
    // The target's bytes as stored (Format_RGBA8888), for pick ids.
    QImage grabBytes() const;

    QSize size;
    QOffscreenSurface surface;
    QOpenGLContext context;
    std::unique_ptr<QOpenGLFramebufferObject> target;
};

// Scene building, cameras and pixel maths shared by the view tests.
namespace scene {

// A box of 12 outward triangles; the caller owns the model.
Model* boxModel(const QVector3D& min, const QVector3D& max);
// A flat grid of columns x rows cells at height z, two triangles per cell
// (row by row, each cell's lower-right triangle first), facing up.
Model* gridModel(float x0, float y0, float cell, int columns, int rows, float z);
// The centre of triangle `index` of gridModel's numbering.
QVector3D gridTriangleCentre(float x0, float y0, float cell, int columns, int index, float z);

// The factory view of the program: turned (-70, 0, 15) degrees, 370 mm
// away, panned 50 mm, in perspective.
void presetCamera();
// Orthographic, straight down on the platform, halfWidth millimetres
// from the centre to the left and right edges.
void topCamera(float halfWidth);
// Window pixel (top row 0) of a world point under the current camera.
QPointF toPixel(const QVector3D& world);
// The pixel box the model's bounding-box corners project to.
QRect projectedBox(const std::vector<QVector3D>& corners);
// The bounding box of the pixels that differ from the background.
QRect coveredBox(const QImage& image, QRgb background);

// Saves the picture under VOLMIRAX_TEST_SNAPSHOT_DIR when it is set, or
// lets `save` write that file.
void saveSnapshot(const QImage& image, const QString& name,
                  const std::function<void(const QString&)>& save = {});
// Removes a global setting (the settings file shipped sets some).
void removeGlobalSetting(const QString& key);

} // namespace scene

// main() of a view test: settings in a temporary home, no shader disk
// cache (every run compiles), a GUI application for the platform's GL.
#define VOLMIRAX_GL_TEST_MAIN(TestClass)                               \
    static int testMain##TestClass(int argc, char** argv)              \
    {                                                                  \
        QTemporaryDir home;                                            \
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());              \
        qputenv("XDG_CACHE_HOME", home.path().toUtf8());               \
        QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache); \
        QGuiApplication app(argc, argv);                               \
        TestClass test;                                                \
        return QTest::qExec(&test, argc, argv);                        \
    }                                                                  \
    VOLMIRAX_TEST_ENTRY(testMain##TestClass)
