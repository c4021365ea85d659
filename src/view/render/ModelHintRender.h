#pragma once

#include "view/render/RenderBase.h"

// "modelHint": guide marks and hints of the tools, as points, lines or
// triangles, optionally coloured per vertex and optionally over everything.
// The caller binds the program itself (bindProgram, releaseProgram around
// bind ... release); bind takes the Model* the marks belong to; setDat a
// QOpenGLBuffer* (the type is ignored) of positions, or of position and
// colour with hasColour.
class ModelHintRender : public RenderBase
{
    Q_OBJECT
public:
    ModelHintRender();

    void init() override;
    void bind(const void* argument) override;
    void setDat(int type, const void* data, int count) override;
    void draw() override;
    void release() override;

    void bindProgram();
    void releaseProgram();
    void setHasColour(bool on) { hasColour = on; }
    // 1 points, 2 lines, 3 triangles; anything else draws nothing.
    void setPrimitive(int kind) { primitive = quint8(kind); }
    void setOverlay(bool on) { overlay = on; }

    quint8 primitive = 0;
    bool overlay = false;
    bool hasColour = false;

private:
    int matMvpLocation_ = -1;
};
