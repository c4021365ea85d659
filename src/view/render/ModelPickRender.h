#pragma once

#include "view/render/PickIdRender.h"

// "modelPick": the triangle-id image of models and support parts, drawn
// into the pick framebuffer: every triangle's id (its index in the pass,
// see PickId) as its colour, clipped to the visible heights, back faces
// culled. bind takes the Model* (null binds nothing); draw with drawModel or
// drawSupportPart and the pick flag set; setExtraPara re-reads the pick base
// (its argument is ignored).
class ModelPickRender : public PickIdRender
{
    Q_OBJECT
public:
    ModelPickRender();

    void init() override;
    void bind(const void* argument) override;
    void setDat(int type, const void* data, int count) override;
    void draw() override;
    void release() override;
    void prepareTarget() override;
    QImage image() override;
    void setExtraPara(const void* para, const QString& name) override;
    void savePickImage(const QString& path) override;
};
