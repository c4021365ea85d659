#include "view/render/SupportFilters.h"

#include <cstdlib>

#include "settings/GlobalParaPort.h"
#include "view/WindowOpPara.h"
#include "view/render/RenderViewState.h"

int SupportFilters::bottomViewDistance(float xRot)
{
    return std::abs(std::abs(int(xRot) % 360) - 180);
}

namespace {

SupportFilters filtersOfView(bool userHideSwitch)
{
    SupportFilters filters;
    const WindowOpPara* view = WindowOpPara::getInstance();
    if (!view->isSupportMode)
        return filters;
    const GlobalParaPort* settings = GlobalParaPort::instance();
    const int d = SupportFilters::bottomViewDistance(RenderViewState::getInstance()->pose.xRot);
    filters.hideLowerParts = (userHideSwitch && settings->getHideMidAndBottomSupportFlag()) ||
                             settings->getSupportHiddenAngle() > float(d);
    filters.tipsOnly = !view->bShowFullSupport && view->uiModeSnapshot() == QLatin1String("model");
    filters.cameraBelow = d < 90;
    return filters;
}

} // namespace

SupportFilters SupportFilters::forDrawing()
{
    return filtersOfView(true);
}

SupportFilters SupportFilters::forPicking()
{
    return filtersOfView(false);
}
