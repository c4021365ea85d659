#include "tools/OperationRegistry.h"

#include "tools/AutoModelRepairOp.h"
#include "tools/AutoSupplementOp.h"
#include "tools/DigEmptyOp.h"
#include "tools/MeshEditOp.h"
#include "tools/MirrorOp.h"
#include "tools/RealTimeSupPntsOp.h"
#include "tools/RotateOp.h"
#include "tools/ScaleOp.h"
#include "tools/SetAsBottomOp.h"
#include "tools/SwitchToSupModeOp.h"
#include "tools/ToolsBase.h"
#include "tools/ToolsProxy.h"
#include "tools/TransformOp.h"
#include "tools/UpdateRaftShapeOp.h"

#include <QHash>

#include <functional>

namespace {

using Factory = std::function<ToolsBase*()>;

struct Registration
{
    const char* name;
    Factory create; // null: made by the maker that the operation's own folder installs
};

const std::vector<Registration>& registrations()
{
    // Built on first use; its order is the order of registration and of operationNames.
    static const std::vector<Registration> table = {
        {"transform", [] { return new TransformOp(); }},
        {"rotate", [] { return new RotateOp(); }},
        {"scale", [] { return new ScaleOp(); }},
        {"autoLayout", nullptr},
        {"autoLayoutPro", nullptr},
        {"teethLayout", nullptr},
        {"autoLayout_pro", nullptr},
        {"digEmpty", [] { return new DigEmptyOp(); }},
        {"digHole", nullptr},
        {"boolOperation", nullptr},
        {"splitModel", nullptr},
        {"surfaceBlur", nullptr},
        {"symmetrySupport", nullptr},
        {"modelRepair", nullptr},
        {"autoAvoid", nullptr},
        {"toothStuffFull", nullptr},
        {"addBridgeLabel", nullptr},
        {"genTeethLine", nullptr},
        {"reduceFaces", nullptr},
        {"autoOrient", nullptr},
        {"detectSuspend", nullptr},
        {"updateRaftShape", [] { return new UpdateRaftShapeOp(); }},
        {"setAsBottom", [] { return new SetAsBottomOp(); }},
        {"mirror", [] { return new MirrorOp(); }},
        {"reverseNormal", nullptr},
        {"MeshEdit", [] { return new MeshEditOp(); }},
        {"autoScale", nullptr},
        {"addTag", nullptr},
        {"cut", nullptr},
        {"modelPreView", nullptr},
        {"switchToSupMode", [] { return new SwitchToSupModeOp(); }},
        {"autoSupplement", [] { return new AutoSupplementOp(); }},
        {"realTimeSupPnts", [] { return new RealTimeSupPntsOp(); }},
        {"selTris_selMissPnts", nullptr},
        {"selTrisMiss", nullptr},
        {"selTrisTess", nullptr},
        {"selTrisDigOut", nullptr},
        {"extractConnTris", nullptr},
        {"autoModelRepair", [] { return new AutoModelRepairOp(); }},
    };
    return table;
}

// Makers handed in by the folders above, by name.
QHash<QString, OperationMaker>& installedMakers()
{
    // A function-local static is constructed on the first call, so a maker can be stored however
    // early in start-up it arrives.
    static QHash<QString, OperationMaker> makers;
    return makers;
}

// The proxy the operations were registered with, and the bare stand-ins it
// holds for names whose maker had not been handed in.
ToolsProxy* registeredProxy = nullptr;
QHash<QString, ToolsBase*>& standIns()
{
    static QHash<QString, ToolsBase*> tools;
    return tools;
}

} // namespace

void registerOperations(ToolsProxy* proxy)
{
    registeredProxy = proxy;
    for (const Registration& r : registrations()) {
        const QString name = QLatin1String(r.name);
        const OperationMaker installed = installedMakers().value(name, nullptr);
        // An entry's own factory wins over an installed maker.
        ToolsBase* tool = r.create ? r.create() : installed ? installed() : nullptr;
        if (!tool) {
            // Until its folder installs the maker, an operation is the bare
            // base: it refuses every request with a log line, so nothing runs
            // or is recorded.
            tool = new ToolsBase(name);
            // Remembered by name so that a maker arriving later can retire it.
            standIns().insert(name, tool);
        }
        proxy->registerTool(tool);
    }
}

bool installOperationMaker(const QString& name, OperationMaker maker)
{
    // A null maker or a name outside the table changes nothing.
    if (!maker || !operationNames().contains(name))
        return false;
    installedMakers().insert(name, maker);
    if (registeredProxy) {
        registeredProxy->registerTool(maker());
        if (ToolsBase* standIn = standIns().take(name))
            standIn->deleteLater();
    }
    return true;
}

const QStringList& operationNames()
{
    // The list is made once, from the table, so the returned reference can be kept by callers.
    static const QStringList names = [] {
        QStringList list;
        for (const Registration& r : registrations())
            list << QLatin1String(r.name);
        return list;
    }();
    return names;
}
