#pragma once

#include "view/render/RenderBase.h"

// "badEdge": defective edges of a model as translucent red lines over
// everything. bind takes the Model* the lines belong to (or null); setDat a
// QOpenGLBuffer* of positions (the type is ignored), count in floats.
class BadEdgeRender : public RenderBase
{
    Q_OBJECT
public:
    BadEdgeRender();

    void init() override;
    void bind(const void* argument) override;
    void setDat(int type, const void* data, int count) override;
    void draw() override;
    void release() override;
    void prepareTarget() override;

protected:
    virtual const char* fragmentShader() const;
    virtual unsigned primitive() const;
    virtual void lookUpUniforms_() {}

    int matMvpLocation_ = -1;
};
