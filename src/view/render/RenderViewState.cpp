#include "view/render/RenderViewState.h"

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
    const int width = int(view->viewportWidth / ratio);
    return width > 0 ? width : 1;
}
