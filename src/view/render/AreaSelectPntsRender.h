#pragma once

#include "view/render/RenderBase.h"
#include "view/render/VertexIdFeed.h"

// "areaSelectPnts": the pick image of points (the suggested support points
// of the area selection): every point's id, its index in the pass plus the
// pick base's triangle base, as its colour, clipped to the visible heights.
// It draws into whichever framebuffer is bound. bind takes the Model* the
// points belong to (null binds nothing); setDat a QOpenGLBuffer* of
// positions; setExtraPara re-reads the pick base.
class AreaSelectPntsRender : public RenderBase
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
    void uploadPickBase_();

    int projMatrixLocation_ = -1;
    int mvMatrixLocation_ = -1;
    int modelMatrixLocation_ = -1;
    int pickingVertexBaseIdLocation_ = -1;
    int topVisibleHeightLocation_ = -1;
    int bottomVisibleHeightLocation_ = -1;
    int pointSizeLocation_ = -1;
    bool vertexIdHalves_ = false;
    VertexIdFeed vertexIds_;
};
