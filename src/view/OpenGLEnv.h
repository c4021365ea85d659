#pragma once

#include "core/RenderFeatures.h"

// The process-wide GL environment of the renderers: what the context allows
// (shared with the mesh code through RenderFeatures, where it installs
// itself). Created on first use, which must happen in the render thread with
// the view's context current.
class OpenGLEnv : public RenderFeatures
{
public:
    static OpenGLEnv* getInstance();

private:
    OpenGLEnv();
};
