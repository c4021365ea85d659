#pragma once

#include "view/render/RenderBase.h"

// "SlicerData": flat per-vertex colours (position, normal and colour per
// corner, the normal unused). bind takes the Model* or null.
class SlicerDataRender : public RenderBase
{
    Q_OBJECT
public:
    SlicerDataRender();

    void init() override;
    void bind(const void* argument) override;
    void setDat(int type, const void* data, int count) override;
    void draw() override;
    void release() override;
    void setExtraPara(const void* para, const QString& name) override;

private:
    int projMatrixLocation_ = -1;
    int mvMatrixLocation_ = -1;
    int modelMatrixLocation_ = -1;
};
