/*
 * Puts box models into the scene and empties it again for tests, and provides an operation that
 * registers itself with ToolsProxy on construction and logs what it is asked to do.
 */
#include "app/support/ShellScene.h"

#include "common/ModelBuilding.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "tools/ToolsProxy.h"

namespace shellScene {

Model* addBox(const QVector3D& size, float x, float y)
{
    return scenemodels::addBox(size, x, y);
}

void clear()
{
    ModelSet* models = ModelSet::getInstance();
    for (Model* model : models->models()) {
        models->removeModel(model);
        delete model;
    }
}

} // namespace shellScene

RecordingOp::RecordingOp(const QString& name) : ToolsBase(name)
{
    ToolsProxy::getInstance()->registerTool(this);
}

bool RecordingOp::gatherOperation(OperationRecord& record, QString type, QString value)
{
    // The text travels in the record: gatherOperation packs it, and redo adds it to requests when
    // the operation runs.
    record.text = type + '|' + value;
    return true;
}

void RecordingOp::redo(OperationRecord& record)
{
    requests.append(record.text);
}
