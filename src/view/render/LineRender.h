#pragma once

#include "view/render/RenderBase.h"

// "line" (variant -1) and the section-clipped "line_0", "line_1", "line_2"
// (variants 0, 1, 2 clip on y and z, x and z, x and y): coloured line sets
// in world coordinates. bind takes a const float* line width or null (0.1);
// setDat type 5 client floats or type 6 a QOpenGLBuffer*, per vertex
// position and colour; setExtraPara non-null turns depth testing on, null
// off (overlay lines).
class LineRender : public RenderBase
{
    Q_OBJECT
public:
    explicit LineRender(int variant);

    void init() override;
    void bind(const void* argument) override;
    void setDat(int type, const void* data, int count) override;
    void draw() override;
    void release() override;
    void setExtraPara(const void* para, const QString& name) override;
    void setPolygonOffset(float factor, float units) override;

    const int variant;

protected:
    // The program of variant -1, shared with "linePick".
    bool buildProgram_(int variant);
    // Client or buffer data of position + colour per vertex.
    void setLineData_(int type, const void* data, int count);

    int projMatrixLocation_ = -1;
    int mvMatrixLocation_ = -1;
    int visibleMinLocation_ = -1;
    int visibleMaxLocation_ = -1;
};
