#pragma once
// Draws the scene's model instances; the renderer lives outside the scene
// graph. inst_render draws the dynamic mesh.

class inst_mainnode;
class RenderInstInterface;

class RenderSceneFuncInterface
{
public:
    RenderInstInterface* inst_render = nullptr;

    virtual ~RenderSceneFuncInterface() = default;
    virtual void begin_render() = 0;
    virtual bool render_mainnode(inst_mainnode& instance) = 0;
    virtual void end_render() = 0;
};
