#pragma once

// Scene set-up and job waits for the tests of the plate-level operations.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "common/PatientWaits.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SupportSetPort.h"
#include "jobs/JobSequence.h"
#include "OverhangModels.h"

namespace SceneJobs {

// Until the queue is idle and no follow-up request posted meanwhile has
// queued more work. False when it does not settle within the bound.
inline bool settle(int timeoutMs = kPatientWaitMs)
{
    QElapsedTimer clock;
    clock.start();
    int idleRounds = 0;
    while (clock.elapsed() < timeoutMs) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        idleRounds = JobSequence::getInstance()->isIdle() ? idleRounds + 1 : 0;
        if (idleRounds >= 10) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return true;
        }
        QThread::msleep(2);
    }
    return false;
}

inline Model* addToScene(const MeshGenerators::TriangleList& triangles, const QVector3D& position)
{
    Model* model = OverhangModels::makeModel(triangles);
    model->_m_position = position;
    ModelSet::getInstance()->addModel(model);
    return model;
}

inline void clearScene()
{
    settle();
    ModelSet* scene = ModelSet::getInstance();
    for (Model* model : scene->models()) {
        // Ids are reused: a group left behind would serve the next model.
        SupportSetPort::instance()->deleteSupportGroupsOf(model->_m_id);
        scene->removeModel(model);
        delete model;
    }
}

} // namespace SceneJobs
