#pragma once

#include <QImage>

#include "view/render/RenderBase.h"

// "supportPnt": support points as screen-aligned sprites of 20 pixels, for
// every model with buffers in CursorPickRequest::pointBuffers. draw does the
// whole pass; bind and setDat are not used.
class SupportPntRender : public RenderBase
{
    Q_OBJECT
public:
    SupportPntRender();
    ~SupportPntRender() override;

    void init() override;
    void draw() override;
    void prepareTarget() override;

    // The sprite: a light disc with a soft rim on transparent ground.
    static QImage makeSprite();

    QImage sprite;
    unsigned texture = 0;

private:
    void uploadSprite_();

    int matMvpLocation_ = -1;
    int samplerLocation_ = -1;
    int pointSizeLocation_ = -1;
};
