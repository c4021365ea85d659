#include "ModelScreenPoint.h"

#include <QMatrix4x4>
#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>

#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "view/WindowOpPara.h"

#include <algorithm>
#include <cmath>

QPoint modelScreenPoint(const ProgramUnderTest& program, Model* model, const QVector3D& local)
{
    QMatrix4x4 placement;
    QVector3D scene;
    {
        QMutexLocker lock(&model->_m_mutex);
        model->getModelMatrix(placement);
        scene = placement.map(local);
    }
    const QVector3D ndc = WindowOpPara::getInstance()->viewProjectionMatrix.map(scene);
    QQuickItem* sceneView = program.item("sceneView");
    const QPointF inView((ndc.x() + 1.0) * 0.5 * sceneView->width(), (1.0 - ndc.y()) * 0.5 * sceneView->height());
    return sceneView->mapToScene(inView).toPoint();
}

bool zoomViewTowards(ProgramUnderTest& program, Model* model, const QVector3D& local, int notches)
{
    for (int notch = 0; notch < notches; ++notch) {
        const QPoint at = modelScreenPoint(program, model, local);
        QTest::mouseMove(program.window(), at);
        QWheelEvent wheel(at, program.window()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(program.window(), &wheel);
        // Drawn before the next notch is aimed from the new camera.
        if (!program.frames(1))
            return false;
    }
    return program.waitViewAtRest();
}

namespace {
// The longest a model millimetre at the point shows on screen, along the
// three axes.
double millimetreOnScreen(const ProgramUnderTest& program, Model* model, const QVector3D& local)
{
    const QPoint at = modelScreenPoint(program, model, local);
    double longest = 0.0;
    for (const QVector3D& step : {QVector3D(1, 0, 0), QVector3D(0, 1, 0), QVector3D(0, 0, 1)}) {
        const QPoint to = modelScreenPoint(program, model, local + step);
        longest = std::max(longest, std::hypot(double(to.x() - at.x()), double(to.y() - at.y())));
    }
    return longest;
}
} // namespace

bool zoomViewUntilMillimetreSpans(ProgramUnderTest& program, Model* model, const QVector3D& local, int pixels)
{
    // A notch moves the camera by a fixed step, so the distance shrinks by
    // whole steps: a bound on the tries ends a zoom that never gets there.
    for (int notch = 0; notch < 60; ++notch) {
        if (millimetreOnScreen(program, model, local) >= pixels)
            return true;
        if (!zoomViewTowards(program, model, local, 1))
            return false;
    }
    return false;
}
