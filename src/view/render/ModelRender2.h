#pragma once

#include "view/render/ModelShadedRender.h"

// "model2": "model" with per-vertex colours (position, normal and colour
// per corner) and without the volume and overhang tints; a corner colour of
// black shows the model colour. On the geometry path the model colour is
// always used. bind and setExtraPara as "model".
class ModelRender2 : public ModelShadedRender
{
    Q_OBJECT
public:
    ModelRender2();

    void bind(const void* argument) override;
    void prepareTarget() override;
    void setExtraPara(const void* para, const QString& name) override;

protected:
    Sources sources() const override;
    int attributes() const override { return 3; }
};
