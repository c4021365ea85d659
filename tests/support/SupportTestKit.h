#pragma once

// Small helpers shared by the support tests: a message box that records what
// it was asked to show, and a clean scene.

#include <QMutexLocker>
#include <QString>
#include <QStringList>

#include "common/ProgramUnderTest.h"
#include "common/RecordedMessages.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "settings/MessagePort.h"
#include "support/SupportGroup.h"
#include "supportmode/SupportSet.h"

namespace SupportTestKit {

using ::RecordedMessages;

// Lets the job queue finish what a test started (a volume measure queued by
// the status bar, say), its completions, which arrive as events on this
// thread, included: the scene is cleared only after they have run.
inline void waitForIdleJobs(int timeoutMs = kPatientWaitMs)
{
    ProgramUnderTest::waitIdle(timeoutMs);
}

// Removes every model and support group from the scene.
inline void clearScene()
{
    // Models are freed only once no job reads them, as the program frees
    // the ones it deleted.
    waitForIdleJobs();
    ModelSet* models = ModelSet::getInstance();
    for (Model* model : models->models()) {
        models->removeModel(model);
        delete model;
    }
    // Off the list under its lock first, as the program does: a job that
    // reads a group by id holds that lock.
    SupportSet* supports = SupportSet::getInstance();
    QList<SupportGroup*> groups;
    {
        QMutexLocker lock(&supports->groupListMutex);
        groups.swap(supports->supportGroups);
    }
    qDeleteAll(groups);
}

} // namespace SupportTestKit
