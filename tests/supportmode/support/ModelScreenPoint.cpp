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
