#pragma once

#include "view/render/PickIdRender.h"

// "areaSelectPnts": the pick image of points (the suggested support points
// of the area selection): every point's id, its index in the pass plus the
// pick base's triangle base, as its colour, clipped to the visible heights.
// It draws into whichever framebuffer is bound. bind takes the Model* the
// points belong to (null binds nothing); setDat a QOpenGLBuffer* of
// positions; setExtraPara re-reads the pick base.
class AreaSelectPntsRender : public PickIdRender
{
    Q_OBJECT
public:
    AreaSelectPntsRender();

    void init() override;
    void bind(const void* argument) override;
    void setDat(int type, const void* data, int count) override;
    void draw() override;
    void release() override;
    void setExtraPara(const void* para, const QString& name) override;

private:
    int pointSizeLocation_ = -1;
};
