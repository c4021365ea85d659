#include "meshedit/ExtractConnTrisOp.h"

#include <QMutexLocker>

#include "core/GuiRenderLock.h"
#include "core/MeshElement.h"
#include "core/Model.h"
#include "core/ViewStatePort.h"
#include "meshedit/ExtractConnTrisJob.h"
#include "scene/AreaSelectData.h"
#include "scene/WindowOpHub.h"
#include "tools/OperationHelpers.h"
#include "tools/ToolsProxy.h"

ExtractConnTrisOp* ExtractConnTrisOp::getInstance()
{
    static ExtractConnTrisOp* instance = new ExtractConnTrisOp();
    return instance;
}

ExtractConnTrisOp::ExtractConnTrisOp() : MeshEditOperation(QStringLiteral("extractConnTris"))
{
    connect(WindowOpHub::getInstance(), &WindowOpHub::mouseLeftPress_Sig, this,
            &ExtractConnTrisOp::onMouseLeftPress);
}

bool ExtractConnTrisOp::gatherOperation(OperationRecord& record, QString type, QString value)
{
    if (type == QLatin1String("pick")) {
        // Arming the pick is no edit: nothing to record.
        picking = value == QLatin1String("1");
        return false;
    }
    record.model = ViewStatePort::instance()->currentModel;
    // The piece is the one under the pointer now: the job runs later, and the
    // render pass may have picked elsewhere by then.
    record.extraValue.integer = pressedSlot_ != noPress ? pressedSlot_ : pickedSlot_(record.model);
    return true;
}

int ExtractConnTrisOp::pickedSlot_(Model* model)
{
    const ViewStatePort* view = ViewStatePort::instance();
    int slot = -1;
    {
        // The render pass writes the hover fields under the render mutex.
        GuiRenderLock frame;
        if (model && view->hoveredModel == model)
            slot = view->hoveredFaceIndex;
    }
    AreaSelectData* selection = AreaSelectData::getInstance();
    if (slot < 0 || selection->currentModel != model)
        return slot;
    // The pick saw the mesh with the selection's highlight, whose triangles
    // sit in elements of their own; the highlight leaves the mesh before the
    // piece is split off, and the triangle under the pointer is found again
    // there by its corners.
    constexpr int removed = int(MeshElement::removedFlag >> 28);
    QVector3D picked[3];
    QVector3D normal;
    int flags = 0;
    {
        QMutexLocker lock(&model->_m_mutex);
        if (slot >= int(model->_m_mesh.triangleCount()))
            return -1;
        model->_m_mesh.triangleAt(slot, picked, &normal, &flags);
    }
    if (flags == removed)
        return -1;
    selection->reset();
    QMutexLocker lock(&model->_m_mutex);
    const int count = int(model->_m_mesh.triangleCount());
    for (int i = 0; i < count; ++i) {
        QVector3D c[3];
        model->_m_mesh.triangleAt(i, c, &normal, &flags);
        if (flags != removed && c[0] == picked[0] && c[1] == picked[1] && c[2] == picked[2])
            return i;
    }
    return -1;
}

void ExtractConnTrisOp::redo(OperationRecord& record)
{
    if (!isFirstRun()) {
        replayRun(record);
        return;
    }
    if (!isLiveModel(record.model))
        return;
    const bool prepare = preparedSerial != record.model->_m_serial;
    preparedSerial = record.model->_m_serial;
    openRun(record);
    queueJob(new ExtractConnTrisJob(this, record, prepare));
}

void ExtractConnTrisOp::onMouseLeftPress(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    const WindowOpHub* view = WindowOpHub::getInstance();
    if (!picking || button != Qt::LeftButton || modifiers != Qt::NoModifier || view->isSupportMode)
        return;
    // The view has made the pressed model the current one.
    Model* pressed = view->hoveredModel;
    if (!view->isHoverModel || !pressed || pressed != view->currentModel)
        return;
    // Taken once: the first request lets go of the area selection, whose
    // highlight the pick saw.
    pressedSlot_ = pickedSlot_(pressed);
    ToolsProxy* tools = ToolsProxy::getInstance();
    if (preparedSerial != pressed->_m_serial)
        tools->doOperation(name, QString(), QString(), true);
    tools->doOperation(name, QString(), QString(), true);
    pressedSlot_ = noPress;
}
