#include "support/SupportEnginePrepareJob.h"

#include <utility>

#include "core/SupportSetPort.h"
#include "support/SupportEngine.h"
#include "support/SupportGroup.h"

SupportEnginePrepareJob::SupportEnginePrepareJob(int id) : modelId(id)
{
    name = QStringLiteral("supportPrepare");
    // The completion slot of the run already reset the progress line.
    reportProgress = false;
    SupportGroup* group = SupportSetPort::instance()->findSupportGroup(modelId);
    if (group && group->engine) {
        markedEngine = group->engine;
        markedEngine->beginQueuedPreparation();
    }
}

void SupportEnginePrepareJob::exec()
{
    // Let go on every way out; a frame then frees what was deleted meanwhile.
    const ModelSetHold held = std::move(sceneHold_);
    // The group may have gone with its model since the job was queued.
    SupportGroup* group = SupportSetPort::instance()->findSupportGroup(modelId);
    if (!group || !group->engine)
        return;
    SupportEngine* engine = group->engine;
    engine->prepared = false;
    engine->ready = false;
    engine->preprocess(modelId, nullptr);
    if (engine == markedEngine)
        engine->finishQueuedPreparation();
}
