/*
 * Creates the single shared state and fills the parts that need computing or copying. copyPrinter
 * takes the values from the current machine, so later changes there show in printer only after the
 * next copy.
 */
#include "view/render/RenderViewState.h"

#include "settings/CurrentMachinePara.h"
#include "view/WindowOpPara.h"

RenderViewState* RenderViewState::getInstance()
{
    static RenderViewState* instance = new RenderViewState();
    return instance;
}

int RenderViewState::effectiveWindowWidth() const
{
    if (windowWidth > 0)
        return windowWidth;
    const WindowOpPara* view = WindowOpPara::getInstance();
    const float ratio = view->devicePixelRatio > 0.0f ? view->devicePixelRatio : 1.0f;
    // A viewport of 1920 at ratio 1.5 gives 1280. The result is at least 1, so it can be divided
    // by even when the viewport is empty.
    const int width = int(view->viewportWidth / ratio);
    return width > 0 ? width : 1;
}

void RenderViewState::copyPrinter()
{
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    printer.width = machine->machineWidth;
    printer.depth = machine->machineDepth;
    printer.height = machine->machineHeight;
    printer.areaOffsets = machine->bBuildAreaOffsetEnable;
    printer.offsetLeft = machine->buildAreaOffsetLeft;
    printer.offsetRight = machine->buildAreaOffsetRight;
    printer.offsetTop = machine->buildAreaOffsetTop;
    printer.offsetBottom = machine->buildAreaOffsetBottom;
    printer.layerHeight = machine->layerHeight;
    printer.resolutionX = machine->resolutionX;
    printer.resolutionY = machine->resolutionY;
    printer.machineType = machine->machineType;
}
