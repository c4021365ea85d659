#pragma once
// Draws the build plate's meshes; the renderer lives outside the scene graph.

class inst_node;

class RenderMachineInterface
{
public:
    virtual void begin_render() = 0;
    virtual bool render_node(inst_node& node) = 0;
    virtual void end_render() = 0;

protected:
    ~RenderMachineInterface() = default;
};
