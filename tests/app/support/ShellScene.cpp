#include "app/support/ShellScene.h"

#include "core/ElementMesh.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "tools/ToolsProxy.h"

namespace shellScene {

Model* addBox(const QVector3D& size, float x, float y)
{
    const QVector3D lo = -size / 2;
    const QVector3D hi = size / 2;
    const QVector3D c[8] = {{lo.x(), lo.y(), lo.z()}, {hi.x(), lo.y(), lo.z()}, {hi.x(), hi.y(), lo.z()},
                            {lo.x(), hi.y(), lo.z()}, {lo.x(), lo.y(), hi.z()}, {hi.x(), lo.y(), hi.z()},
                            {hi.x(), hi.y(), hi.z()}, {lo.x(), hi.y(), hi.z()}};
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    auto* model = new Model("box.stl");
    for (const auto& f : faces)
        model->_m_mesh.addTriangle(c[f[0]], c[f[1]], c[f[2]]);
    model->finishMeshUpdate(false, false);
    model->saveLoadedSize();
    model->_m_position.setX(x);
    model->_m_position.setY(y);
    ModelSet::getInstance()->addModel(model);
    return model;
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
    record.text = type + '|' + value;
    return true;
}

void RecordingOp::redo(OperationRecord& record)
{
    requests.append(record.text);
}
