#include "support/SupportEnginePrepareJob.h"

#include "core/SupportSetPort.h"
#include "support/SupportEngine.h"
#include "support/SupportGroup.h"

SupportEnginePrepareJob::SupportEnginePrepareJob(int id) : modelId(id)
{
    name = QStringLiteral("supportPrepare");
    // The completion slot of the run already reset the progress line.
    reportProgress = false;
}

void SupportEnginePrepareJob::exec()
{
    // The group may have gone with its model since the job was queued.
    SupportGroup* group = SupportSetPort::instance()->findSupportGroup(modelId);
    if (!group || !group->engine)
        return;
    group->engine->prepared = false;
    group->engine->ready = false;
    group->engine->preprocess(modelId, nullptr);
}
