#pragma once

#include <QThread>

#include "core/GuiRenderLock.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "jobs/GuiThreadCall.h"
#include "jobs/MyThread.h"

// Rewrites a live model where the window reads it: from the job queue's
// worker the change is made on the GUI thread under the render mutex, and the
// worker waits for it (false for a model the user removed meanwhile); the GUI
// thread never waits for a running job. The mutex is taken through
// GuiRenderLock, so that a change which reaches a helper taking it the same
// way (settleEditedPlacement) does not lock it a second time. Elsewhere (the
// GUI thread, the support editor inside the render pass, which the GUI thread
// may be waiting for) it is made in place. change(model) returns what the
// caller is told.
template <typename Change>
bool changeOnGuiThread(Model* model, Change change)
{
    if (!qobject_cast<MyThread*>(QThread::currentThread()))
        return change(model);
    bool result = false;
    callOnGuiThread([model, &change, &result] {
        if (!model->_m_deleted && ModelSet::getInstance()->contains(model)) {
            // The render pass reads the mesh and placement being rewritten.
            GuiRenderLock frame;
            result = change(model);
        }
    });
    return result;
}

// Bakes a live model's rotation and scale into its mesh and returns what
// Model::applyTransform returned, on the GUI thread as above.
inline bool bakeOnGuiThread(Model* model)
{
    return changeOnGuiThread(model, [](Model* m) { return m->applyTransform(false, nullptr, nullptr); });
}
