/*
 * Turns the camera tilt, the user's settings and the UI mode into the flags that decide which
 * support parts show. Drawing and picking share one calculation and differ only in whether the
 * user's hide switch counts.
 */
#include "view/render/SupportFilters.h"

#include <cstdlib>

#include "view/WindowOpPara.h"
#include "view/render/RenderViewState.h"

int SupportFilters::bottomViewDistance(float xRot)
{
    // For -190.7 the steps are -190, 190, 10; for 540 they are 180, 180, 0. The inner abs makes
    // both turning directions equal, and the result stays within 0 to 180.
    return std::abs(std::abs(int(xRot) % 360) - 180);
}

namespace {

SupportFilters filtersOfView(bool userHideSwitch)
{
    SupportFilters filters;
    const WindowOpPara* view = WindowOpPara::getInstance();
    // Outside support mode the defaults stand, and passesHiding lets all types through.
    if (!view->isSupportMode)
        return filters;
    const RenderViewState* state = RenderViewState::getInstance();
    const RenderViewState::Settings& settings = state->settings;
    const int d = SupportFilters::bottomViewDistance(state->pose.xRot);
    filters.hideLowerParts =
        (userHideSwitch && settings.hideLowerSupports) || settings.supportHiddenAngle > float(d);
    filters.tipsOnly = !state->fullSupports && view->uiModeSnapshot() == QLatin1String("model");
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
