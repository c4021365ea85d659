/*
 * Sets up an off-screen OpenGL target for the view tests and supplies the models, cameras and
 * pixel maths they share. GlScene::create makes the context current and copies the target's size
 * into the shared view state, which toPixel later uses to turn world points into pixels. Tests
 * then set a camera, draw, and read the target back with grab or grabBytes. The cameras write to a
 * singleton, so a camera stays in force until another one is set.
 */
#include "GlScene.h"

#include <QDir>
#include <QMutexLocker>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>

#include <algorithm>
#include <cmath>

#include "core/ElementMesh.h"
#include "core/GlReleaseQueue.h"
#include "core/Model.h"
#include "settings/ConfigSet.h"
#include "view/WindowOpPara.h"

namespace {

QSurfaceFormat requestedFormat()
{
    // "compat:2.1" splits into "compat" and "2.1" and asks for version 2.1 in the compatibility
    // profile. Any first word other than "core" selects that profile, and a missing version part
    // falls back to 4.5.
    const QString kind = qEnvironmentVariable("VOLMIRAX_TEST_GL", QStringLiteral("core:4.5"));
    const QStringList parts = kind.split(QLatin1Char(':'));
    const QStringList version = parts.value(1, QStringLiteral("4.5")).split(QLatin1Char('.'));
    QSurfaceFormat format;
    format.setVersion(version.value(0).toInt(), version.value(1).toInt());
    format.setProfile(parts.value(0) == QLatin1String("core") ? QSurfaceFormat::CoreProfile
                                                               : QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    return format;
}

} // namespace

GlScene::GlScene(QSize size)
    : size(size)
{
}

GlScene::~GlScene()
{
    // Freeing GL objects needs a current context. When create never got a valid one, there is
    // nothing to free here.
    if (!context.isValid() || !context.makeCurrent(&surface))
        return;
    // No view draws here: free what the models left for its next frame.
    GlReleaseQueue::drain();
    // Done by hand while the context is known to be current, as the members are destroyed after
    // this body.
    target.reset();
}

bool GlScene::create()
{
    // The surface and the context share one format so that the context can be made current on the
    // surface. The framebuffer comes after that, because creating it needs a current context.
    const QSurfaceFormat format = requestedFormat();
    surface.setFormat(format);
    surface.create();
    context.setFormat(format);
    if (!context.create() || !context.makeCurrent(&surface))
        return false;
    target.reset(new QOpenGLFramebufferObject(size, QOpenGLFramebufferObject::CombinedDepthStencil));
    bindTarget();
    WindowOpPara* view = WindowOpPara::getInstance();
    view->viewportWidth = size.width();
    view->viewportHeight = size.height();
    // With a ratio of 1, window coordinates and target pixels are the same.
    view->devicePixelRatio = 1.0f;
    return target->isValid();
}

// Needed again after a renderer has drawn into a target of its own; it also restores the viewport.
void GlScene::bindTarget()
{
    target->bind();
    context.functions()->glViewport(0, 0, size.width(), size.height());
}

QImage GlScene::grab() const
{
    // RGB32 drops the stored alpha, so pixels compare equal to opaque colours.
    return grabBytes().convertToFormat(QImage::Format_RGB32);
}

QImage GlScene::grabBytes() const
{
    // Four bytes per pixel leave no padding at the row ends, which fits the default pack alignment
    // of glReadPixels.
    QImage rows(size, QImage::Format_RGBA8888);
    target->bind();
    context.functions()->glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                                      rows.bits());
    // OpenGL delivers the bottom row first, so the rows are flipped.
    return rows.mirrored(false, true);
}

namespace scene {

Model* boxModel(const QVector3D& lo, const QVector3D& hi)
{
    auto* model = new Model(QStringLiteral("box"));
    const QVector3D c[8] = {{lo.x(), lo.y(), lo.z()}, {hi.x(), lo.y(), lo.z()},
                            {hi.x(), hi.y(), lo.z()}, {lo.x(), hi.y(), lo.z()},
                            {lo.x(), lo.y(), hi.z()}, {hi.x(), lo.y(), hi.z()},
                            {hi.x(), hi.y(), hi.z()}, {lo.x(), hi.y(), hi.z()}};
    // Indices into the corners above, counterclockwise seen from outside.
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& f : faces)
        model->_m_mesh.addTriangle(c[f[0]], c[f[1]], c[f[2]]);
    // The triangles went straight into the mesh, so the GL buffers have to be marked as out of
    // date.
    model->setBufferDirty(true);
    return model;
}

Model* gridModel(float x0, float y0, float cell, int columns, int rows, float z)
{
    auto* model = new Model(QStringLiteral("grid"));
    // gridTriangleCentre relies on this order: cell r * columns + c holds triangles 2 * cell and 2
    // * cell + 1.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QVector3D p00(x0 + c * cell, y0 + r * cell, z);
            const QVector3D p10 = p00 + QVector3D(cell, 0, 0);
            const QVector3D p11 = p00 + QVector3D(cell, cell, 0);
            const QVector3D p01 = p00 + QVector3D(0, cell, 0);
            model->_m_mesh.addTriangle(p00, p10, p11);
            model->_m_mesh.addTriangle(p00, p11, p01);
        }
    }
    model->setBufferDirty(true);
    return model;
}

QVector3D gridTriangleCentre(float x0, float y0, float cell, int columns, int index, float z)
{
    // For a grid from (-40, -24) with cells of 8 and 10 columns, index 77 is in cell 38, column 8,
    // row 3. That cell starts at (24, 0), and the odd index picks the upper-left half, centred at
    // (26.67, 5.33).
    const int cellIndex = index / 2;
    const QVector3D p00(x0 + (cellIndex % columns) * cell, y0 + (cellIndex / columns) * cell, z);
    // Centroids of the two halves of the cell.
    return index % 2 == 0 ? p00 + QVector3D(2 * cell / 3, cell / 3, 0) : p00 + QVector3D(cell / 3, 2 * cell / 3, 0);
}

void presetCamera()
{
    // Sets each value instead of trusting what an earlier test left in the shared state. The
    // matrix update comes last so that it sees all of them.
    WindowOpPara* view = WindowOpPara::getInstance();
    view->xRot = -70.0f;
    view->yRot = 0.0f;
    view->zRot = 15.0f;
    view->panX = 0.0f;
    view->panY = -50.0f;
    view->viewDistance = -370.0f;
    view->centreOffset = QVector3D();
    view->perspectiveFlag = true;
    view->updateViewMatrix(false);
}

void topCamera(float halfWidth)
{
    WindowOpPara* view = WindowOpPara::getInstance();
    view->xRot = 0.0f;
    view->yRot = 0.0f;
    view->zRot = 0.0f;
    view->panX = 0.0f;
    view->panY = 0.0f;
    // The distance doubles as the scale here: on a target 400 pixels wide, a half width of 50
    // gives 400 / 100 = 4 pixels per millimetre.
    view->viewDistance = -halfWidth;
    view->centreOffset = QVector3D();
    view->perspectiveFlag = false;
    view->updateViewMatrix(false);
}

QPointF toPixel(const QVector3D& world)
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    // Mapping a point divides by w, which gives -1 to 1 across the window. With topCamera(50) on
    // 400 x 300, the point (20, 10, 0) maps to x 0.4 and y 0.267, which is pixel (280, 110).
    const QVector3D ndc = view->viewProjectionMatrix.map(world);
    return QPointF((ndc.x() + 1.0) / 2.0 * view->viewportWidth, (1.0 - ndc.y()) / 2.0 * view->viewportHeight);
}

QRect projectedBox(const std::vector<QVector3D>& corners)
{
    // The first corner replaces all four limits. QRect includes its last pixel, hence the -1
    // below: a span from 80 to 320 covers pixels 80 to 319.
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    for (const QVector3D& corner : corners) {
        const QPointF p = toPixel(corner);
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    // Pixels whose centres lie inside the projected span.
    return QRect(QPoint(int(std::lround(left)), int(std::lround(top))),
                 QPoint(int(std::lround(right)) - 1, int(std::lround(bottom)) - 1));
}

QRect coveredBox(const QImage& image, QRgb background)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        // Reading a row as QRgb needs an image with 32 bits per pixel, such as the one grab
        // returns.
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is left out of the comparison. If no pixel differs, the box stays null and its
            // isValid is false.
            if ((row[x] & 0xFFFFFF) != (background & 0xFFFFFF))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

void saveSnapshot(const QImage& image, const QString& name, const std::function<void(const QString&)>& save)
{
    const QString folder = qEnvironmentVariable("VOLMIRAX_TEST_SNAPSHOT_DIR");
    // Without the variable the tests leave no pictures behind.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (save)
        save(path);
    else
        image.save(path);
}

void removeGlobalSetting(const QString& key)
{
    ConfigSet* store = ConfigSet::getInstance();
    // The store is shared, so its mutex is held until the function returns.
    QMutexLocker lock(&store->mutex);
    store->globalConf.values.remove(key);
}

} // namespace scene
