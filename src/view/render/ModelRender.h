#pragma once

#include "view/render/ModelShadedRender.h"

// "model": a model as the user sees it, lit in its display colour, with the
// warnings of the print (outside the volume, overhangs, first layer),
// clipped to the visible box and darkened in the cut band. bind takes the
// Model* or null; setExtraPara a const QVector3D* colour that replaces the
// model colour and switches the overhang tint off.
class ModelRender : public ModelShadedRender
{
    Q_OBJECT
public:
    ModelRender();

    void bind(const void* argument) override;
    void prepareTarget() override;
    void setExtraPara(const void* para, const QString& name) override;

    // Depth writes and alpha from the see-through switches, for passes that
    // flip them between bind and draw.
    void applyTransparency();

protected:
    Sources sources() const override { return modelSources; }
    void applyElementColour(const QVector3D& colour) override;

private:
    QVector3D boundColour_;
    bool colourOverridden_ = false;
};
