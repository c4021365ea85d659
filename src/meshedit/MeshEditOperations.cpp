/*
 * Registers the mesh-edit operations under the names they are requested by, and gives the repair
 * and suggested-points ports their makers. Only function pointers and lambdas without captures are
 * handed over here, so the installation itself constructs no operation; a singleton comes into
 * being when its maker is first called.
 */
#include "meshedit/MeshEditOperations.h"

#include "meshedit/AddTagOp.h"
#include "meshedit/BoolOperationOp.h"
#include "meshedit/DigHoleOp.h"
#include "meshedit/ExtractConnTrisOp.h"
#include "meshedit/ModelReduceFacesOp.h"
#include "meshedit/ModelRepairOp.h"
#include "meshedit/ReverseNormalOp.h"
#include "meshedit/SelMissPntsOp.h"
#include "meshedit/SelMissTrisOp.h"
#include "meshedit/SelTrisDigOutOp.h"
#include "meshedit/SelTrisTessOp.h"
#include "meshedit/SplitModelOp.h"
#include "meshedit/SuggestedPointsSource.h"
#include "meshedit/SurfaceBlurOp.h"
#include "tools/OperationRegistry.h"
#include "ui/RepairFindingsPort.h"

namespace {

// The operation's own getInstance, so that it is made when first needed.
template <typename Operation>
ToolsBase* made()
{
    // Each getInstance returns its own class, so its address alone would not fit one common maker
    // type; the implicit upcast here gives all of them the same signature.
    return Operation::getInstance();
}

} // namespace

void installMeshEditOperations()
{
    // Leads to the same instance as the "modelRepair" maker below, so a click arriving through the
    // port finds the findings that the check stored. The declared return type makes the lambda
    // convert to the port base.
    RepairFindingsPort::installMaker([]() -> RepairFindingsPort* { return ModelRepairOp::getInstance(); });
    installOperationMaker(QStringLiteral("modelRepair"), &made<ModelRepairOp>);
    installOperationMaker(QStringLiteral("boolOperation"), &made<BoolOperationOp>);
    installOperationMaker(QStringLiteral("splitModel"), &made<SplitModelOp>);
    installOperationMaker(QStringLiteral("reverseNormal"), &made<ReverseNormalOp>);
    installOperationMaker(QStringLiteral("reduceFaces"), &made<ModelReduceFacesOp>);
    installOperationMaker(QStringLiteral("surfaceBlur"), &made<SurfaceBlurOp>);
    installOperationMaker(QStringLiteral("extractConnTris"), &made<ExtractConnTrisOp>);
    installOperationMaker(QStringLiteral("selTrisTess"), &made<SelTrisTessOp>);
    installOperationMaker(QStringLiteral("selTrisMiss"), &made<SelMissTrisOp>);
    installOperationMaker(QStringLiteral("selTrisDigOut"), &made<SelTrisDigOutOp>);
    installOperationMaker(QStringLiteral("digHole"), &made<DigHoleOp>);
    installOperationMaker(QStringLiteral("addTag"), &made<AddTagOp>);
    installOperationMaker(QStringLiteral("selTris_selMissPnts"), &made<SelMissPntsOp>);
    // The area selection of the view picks the suggested points it completes.
    SupportPointsPort::installMaker([]() -> SupportPointsPort* { return SuggestedPointsSource::getInstance(); });
}
