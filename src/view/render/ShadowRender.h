#pragma once

#include "view/render/RenderBase.h"

// "shadow": a model flattened onto the platform as a translucent grey
// shadow, twice as dark for the current model. bind takes the Model*; with
// null it logs and draws nothing until the next bind.
class ShadowRender : public RenderBase
{
    Q_OBJECT
public:
    ShadowRender();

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
    int normalMatrixLocation_ = -1;
    int shadowColorLocation_ = -1;
};
