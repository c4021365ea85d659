#include "meshedit/AddTagOp.h"

#include <QMutexLocker>

#include "core/GuiRenderLock.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SimpleVertexBackup.h"
#include "core/ViewStatePort.h"
#include "geometry/TrisBoolOp.h"
#include "meshedit/BoolResultPlacement.h"
#include "meshedit/MeshEditLog.h"
#include "meshedit/MeshSnapshot.h"
#include "picture/PictureLayerListModel.h"
#include "picture/TagMeshBuilder.h"
#include "scene/WindowOpHub.h"
#include "slicer/ToolDialogsPort.h"
#include "tools/ToolsProxy.h"

AddTagOp* AddTagOp::getInstance()
{
    static AddTagOp* instance = new AddTagOp();
    return instance;
}

AddTagOp::AddTagOp() : ToolsBase(QStringLiteral("addTag"))
{
    connect(ViewStatePort::instance(), &ViewStatePort::windowsSizeChangeSig, this, &ToolsBase::onWindowsChanged);
    connect(WindowOpHub::getInstance(), &WindowOpHub::mouseLeftPress_Sig, this, &AddTagOp::onMouseLeftPress);
}

void AddTagOp::onMouseLeftPress(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    const ViewStatePort* view = ViewStatePort::instance();
    if (modifiers != Qt::NoModifier || button != Qt::LeftButton)
        return;
    if (!ToolDialogsPort::instance()->getDialogAddTagVisible()
        || PictureLayerListModel::getInstance()->isGenerateModelInPlatform)
        return;
    if (!view->isHoverModel || !view->hoveredModel)
        return;
    ToolsProxy::getInstance()->doOperation(QStringLiteral("addTag"), QString(), QString(), true);
}

bool AddTagOp::gatherOperation(OperationRecord& record, QString type, QString)
{
    type = type.toLower();
    record.type = operationType;
    record.model = ViewStatePort::instance()->currentModel;
    record.bindModelSerials();
    record.extraFlag = ToolDialogsPort::instance()->getAddTagConvexFlag();
    record.extraValue.integer = 0;
    return true;
}

void AddTagOp::redo(OperationRecord& record)
{
    Model* model = record.liveModel();
    if (!model)
        return;
    if (record.extraValue.integer == 0) {
        record.extraValue.integer = nextTagId_++;
        TagMeshBuilder::getInstance()->buildTagMesh(builtTags_[record.extraValue.integer]);
    }
    const QVector<QVector3D>& corners = builtTags_.value(record.extraValue.integer);

    Model tag{QString()};
    const QVector3D origin(model->_m_position.x(), model->_m_position.y(), model->_m_position.z() + model->_m_lift);
    for (int i = 0; i + 2 < corners.size(); i += 3)
        tag._m_mesh.addTriangle(corners[i] + origin, corners[i + 1] + origin, corners[i + 2] + origin);
    tag._m_mesh.finishBuilding();
    tag.updateBoundingBox();

    auto before = std::make_shared<MeshSnapshot>();
    before->take(model);
    tagModel_(model, tag, record.extraFlag != 0, *before);
    snapshots_.insert(record.extraValue.integer, before);
    emit ViewStatePort::instance()->updateRequestSig();
}

// The frames draw the model from the render thread while its mesh and
// placement change here: all of it under the render mutex, which the view's
// press handler that runs the tag may hold already.
void AddTagOp::tagModel_(Model* model, Model& tag, bool raised, const MeshSnapshot& before)
{
    GuiRenderLock frame;
    TrisBoolOp boolean;
    boolean.secondPlaced = true;
    // The boolean recentres the mesh about the tagged model's box, which a
    // raised tag on a side grows: without moving it back the model would
    // step sideways on the plate, away from where the tag was put. Its
    // corners are noted baked, as the boolean takes them.
    model->applyTransform(false, nullptr, nullptr);
    BoolResultPlacement placement;
    placement.takeSources(model, &tag);
    const TrisBoolOp::Outcome outcome = boolean.run(model, &tag, raised ? TrisBoolOp::Union : TrisBoolOp::Difference);
    if (outcome == TrisBoolOp::Outcome::Combined && !placement.restore(model))
        qCWarning(meshEditLog, "tag: the model's place over the plate could not be found; it stays centred");
    if (outcome != TrisBoolOp::Outcome::Combined) {
        // An unclosed result is not handed over: the model stays as it was.
        before.restoreInto(model);
        ViewStatePort::instance()->setProgressText(
            tr("The tag could not be joined to the model with a closed surface: nothing was changed."));
    }
    {
        QMutexLocker lock(&model->_m_mutex);
        // Undo goes through the snapshot, which also brings back the placement.
        if (!model->_m_boolBackups.isEmpty())
            delete model->_m_boolBackups.takeLast();
        model->resetSlicePreprocess(true);
    }
}

void AddTagOp::undo(OperationRecord& record)
{
    Model* model = record.liveModel();
    const std::shared_ptr<MeshSnapshot> before = snapshots_.take(record.extraValue.integer);
    if (model && before) {
        GuiRenderLock frame;
        before->restoreInto(model);
    }
    emit ViewStatePort::instance()->updateRequestSig();
}
