#include "tools/OperationRegistry.h"

#include "tools/AutoModelRepairOp.h"
#include "tools/DigEmptyOp.h"
#include "tools/MeshEditOp.h"
#include "tools/MirrorOp.h"
#include "tools/RotateOp.h"
#include "tools/ScaleOp.h"
#include "tools/SetAsBottomOp.h"
#include "tools/ToolsProxy.h"
#include "tools/TransformOp.h"

#include <functional>

namespace {

using Factory = std::function<ToolsBase*()>;

struct Registration
{
    const char* name;
    Factory create; // null: the operation's own steps are not built yet
};

const std::vector<Registration>& registrations()
{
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
        {"updateRaftShape", nullptr},
        {"setAsBottom", [] { return new SetAsBottomOp(); }},
        {"mirror", [] { return new MirrorOp(); }},
        {"reverseNormal", nullptr},
        {"MeshEdit", [] { return new MeshEditOp(); }},
        {"autoScale", nullptr},
        {"addTag", nullptr},
        {"cut", nullptr},
        {"modelPreView", nullptr},
        {"switchToSupMode", nullptr},
        {"autoSupplement", nullptr},
        {"realTimeSupPnts", nullptr},
        {"selTris_selMissPnts", nullptr},
        {"selTrisMiss", nullptr},
        {"selTrisTess", nullptr},
        {"selTrisDigOut", nullptr},
        {"extractConnTris", nullptr},
        {"autoModelRepair", [] { return new AutoModelRepairOp(); }},
    };
    return table;
}

} // namespace

void registerOperations(ToolsProxy* proxy)
{
    for (const Registration& r : registrations()) {
        // An operation whose steps are not built is the bare base: it refuses
        // every request with a log line, so nothing runs or is recorded.
        ToolsBase* tool = r.create ? r.create() : new ToolsBase(QLatin1String(r.name));
        proxy->registerTool(tool);
    }
}

const QStringList& operationNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const Registration& r : registrations())
            list << QLatin1String(r.name);
        return list;
    }();
    return names;
}
