#pragma once
// Draws scene nodes; the renderer lives outside the scene graph.

class inst_node;

class RenderInstInterface
{
public:
    virtual void begin_render() = 0;
    virtual bool render_node(inst_node& node) = 0;
    virtual void end_render() = 0;

protected:
    ~RenderInstInterface() = default;
};
