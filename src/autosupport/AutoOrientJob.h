#pragma once

#include <QQuaternion>
#include <QVector3D>

#include "jobs/OneShotJob.h"

class AutoOrientOp;
class ElementMesh;
class Model;

// Turns one model on the worker thread (see AutoOrientOp). The follow-up
// requests go to the GUI thread, where the operations live.
class AutoOrientJob : public OneShotJob
{
    Q_OBJECT
public:
    AutoOrientJob(AutoOrientOp* op, int undoStep);

    void exec() override;

    // The turn that stands the chosen box diagonal of the mesh upright; the
    // box is the mesh's own.
    static QQuaternion chooseRotation(ElementMesh& mesh, const QVector3D& boxMin, const QVector3D& boxMax);
    void orient();

    AutoOrientOp* operation;
    Model* model = nullptr;
    int undoStep;

protected:
    void applyOutcome() override;
};
