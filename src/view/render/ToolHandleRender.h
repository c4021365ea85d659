#pragma once

#include "tools/HandleRenderPort.h"

// The transform tools' handles drawn with the marker renderer ("face"):
// placed at the current model (or the placement given) at a constant size
// on screen, into its pick picture or on screen. Render thread. One per
// process, installed behind HandleRenderPort at start-up.
class ToolHandleRender : public HandleRenderPort
{
public:
    static ToolHandleRender* getInstance();

    QImage drawHandles(const QVector<float>& mesh, const QVector<Handle>& handles, const QVector4D* placement,
                       bool pick) override;

private:
    ToolHandleRender() = default;
};
