#pragma once

#include <QMutexLocker>
#include <QThread>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "jobs/GuiThreadCall.h"
#include "jobs/MyThread.h"

// Bakes a live model's rotation and scale into its mesh and returns what
// Model::applyTransform returned. From the job queue's worker the bake is
// done on the GUI thread, where the window reads the model's box and
// vertices, and the worker waits for it (false for a model the user removed
// meanwhile); the GUI thread never waits for a running job. Elsewhere (the
// GUI thread, the support editor inside the render pass, which the GUI thread
// may be waiting for) it is done in place.
inline bool bakeOnGuiThread(Model* model)
{
    if (!qobject_cast<MyThread*>(QThread::currentThread()))
        return model->applyTransform(false, nullptr, nullptr);
    bool baked = false;
    callOnGuiThread([model, &baked] {
        if (!model->_m_deleted && ModelSet::getInstance()->contains(model)) {
            // The render pass reads the mesh and placement being rewritten.
            QMutexLocker frame(&ViewStatePort::renderMutex());
            baked = model->applyTransform(false, nullptr, nullptr);
        }
    });
    return baked;
}
