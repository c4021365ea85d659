#pragma once

#include "view/render/RenderBase.h"

// "pointsSimple": plain grey points of 5 pixels. bind takes the Model* the
// points belong to (or null); setDat a QOpenGLBuffer* of positions.
class PointsSimpleRender : public RenderBase
{
    Q_OBJECT
public:
    PointsSimpleRender();

    void init() override;
    void bind(const void* argument) override;
    void setDat(int type, const void* data, int count) override;
    void draw() override;
    void release() override;
    void prepareTarget() override;

private:
    int matVpLocation_ = -1;
    int pointSizeLocation_ = -1;
};
