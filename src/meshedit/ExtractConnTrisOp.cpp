#include "meshedit/ExtractConnTrisOp.h"

#include "core/GuiRenderLock.h"
#include "core/Model.h"
#include "core/ViewStatePort.h"
#include "meshedit/ExtractConnTrisJob.h"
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
    const ViewStatePort* view = ViewStatePort::instance();
    record.model = view->currentModel;
    // The piece is the one under the pointer now: the job runs later, and the
    // render pass may have picked elsewhere by then (it writes the hover
    // fields under the render mutex).
    GuiRenderLock frame;
    const bool overTarget = view->hoveredModel && view->hoveredModel == record.model;
    record.extraValue.integer = overTarget ? view->hoveredFaceIndex : -1;
    return true;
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
    ToolsProxy* tools = ToolsProxy::getInstance();
    if (preparedSerial != pressed->_m_serial)
        tools->doOperation(name, QString(), QString(), true);
    tools->doOperation(name, QString(), QString(), true);
}
