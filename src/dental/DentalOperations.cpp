/*
 * Pairs operation names with functions that fetch the operations, so the registry is handed
 * function pointers here and not objects.
 */
#include "dental/DentalOperations.h"

#include "dental/AddBridgeLabelOp.h"
#include "dental/GenTeethLineOp.h"
#include "dental/StuffFullOp.h"
#include "dental/TeethLayoutOp.h"
#include "tools/OperationRegistry.h"

namespace {

// Gives each getInstance() the same signature by converting its result to ToolsBase*.
template <typename Operation>
ToolsBase* made()
{
    return Operation::getInstance();
}

} // namespace

void installDentalOperations()
{
    installOperationMaker(QStringLiteral("teethLayout"), &made<TeethLayoutOp>);
    installOperationMaker(QStringLiteral("toothStuffFull"), &made<StuffFullOp>);
    installOperationMaker(QStringLiteral("addBridgeLabel"), &made<AddBridgeLabelOp>);
    installOperationMaker(QStringLiteral("genTeethLine"), &made<GenTeethLineOp>);
}
