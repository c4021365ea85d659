/*
 * Ties each operation name to a function that fetches that operation's instance. Only function
 * pointers are handed over; getInstance is not called here.
 */
#include "layout/LayoutOperations.h"

#include "layout/AutoLayoutFreeOp.h"
#include "layout/AutoLayoutOp.h"
#include "layout/AutoLayoutProOp.h"
#include "layout/AutoScaleOp.h"
#include "layout/CutOp.h"
#include "layout/ModelPreViewOp.h"
#include "tools/OperationRegistry.h"

namespace {

// The operation's own getInstance, so that it is made when first needed.
template <typename Operation>
ToolsBase* made()
{
    return Operation::getInstance();
}

} // namespace

void installLayoutOperations()
{
    // The names do not mirror the classes: autoLayout gives AutoLayoutFreeOp and autoLayout_pro
    // gives AutoLayoutOp. Only the underscore and the capital P tell autoLayout_pro from
    // autoLayoutPro.
    installOperationMaker(QStringLiteral("autoLayout"), &made<AutoLayoutFreeOp>);
    installOperationMaker(QStringLiteral("autoLayout_pro"), &made<AutoLayoutOp>);
    installOperationMaker(QStringLiteral("autoLayoutPro"), &made<AutoLayoutProOp>);
    installOperationMaker(QStringLiteral("autoScale"), &made<AutoScaleOp>);
    installOperationMaker(QStringLiteral("cut"), &made<CutOp>);
    installOperationMaker(QStringLiteral("modelPreView"), &made<ModelPreViewOp>);
}
