#pragma once

#include "view/render/ModelShadedRender.h"

// "modelPlatform": a simply lit model (no print warnings, clipping or cut
// band) that vanishes when the platform is seen from below. bind takes the
// Model* or null; setExtraPara a const QVector3D* colour.
class ModelPlatformRender : public ModelShadedRender
{
    Q_OBJECT
public:
    ModelPlatformRender();

    void bind(const void* argument) override;
    void prepareTarget() override;
    void setExtraPara(const void* para, const QString& name) override;

protected:
    Sources sources() const override;
};
