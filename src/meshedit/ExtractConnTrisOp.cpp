#include "meshedit/ExtractConnTrisOp.h"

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
    record.model = ViewStatePort::instance()->currentModel;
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
