#pragma once

#include "view/render/LineRender.h"

// "linePick": the "line" program drawing into the pick framebuffer, sized
// with the current model and the camera distance. bind takes a const float*
// line width or null (6 pixels, smoothed); setDat type 5 only; setExtraPara
// a const bool* that sets useFramebuffer.
class LinePickRender : public LineRender
{
    Q_OBJECT
public:
    LinePickRender();

    void init() override;
    void bind(const void* argument) override;
    void setDat(int type, const void* data, int count) override;
    void release() override;
    void prepareTarget() override;
    QImage image() override;
    void setExtraPara(const void* para, const QString& name) override;
};
