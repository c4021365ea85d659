/*
 * Ties four operation names to functions that fetch the matching singleton.
 */
#include "autosupport/AutoSupportToolOperations.h"

#include "autosupport/AutoAvoidOp.h"
#include "autosupport/AutoOrientOp.h"
#include "autosupport/DetectSuspendOp.h"
#include "autosupport/SymmetrySupportOp.h"
#include "tools/OperationRegistry.h"

namespace {

// Gives the operation classes plain functions of one common type. Installing only takes their
// addresses, so no operation is created before its maker is called.
template <typename Operation>
ToolsBase* made()
{
    return Operation::getInstance();
}

} // namespace

void installAutoSupportToolOperations()
{
    installOperationMaker(QStringLiteral("detectSuspend"), &made<DetectSuspendOp>);
    installOperationMaker(QStringLiteral("autoOrient"), &made<AutoOrientOp>);
    installOperationMaker(QStringLiteral("autoAvoid"), &made<AutoAvoidOp>);
    installOperationMaker(QStringLiteral("symmetrySupport"), &made<SymmetrySupportOp>);
}
