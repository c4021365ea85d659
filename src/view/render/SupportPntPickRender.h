#pragma once

#include "view/render/RenderBase.h"

// "supportPntPick": the pick image of the support-point sprites, every
// point in its pick colour from CursorPickRequest::pointBuffers. draw does
// the whole pass into whichever framebuffer is bound.
class SupportPntPickRender : public RenderBase
{
    Q_OBJECT
public:
    SupportPntPickRender();

    void init() override;
    void draw() override;

private:
    int matMvpLocation_ = -1;
    int pointSizeLocation_ = -1;
};
