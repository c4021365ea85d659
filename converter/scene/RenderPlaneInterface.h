#pragma once
// Draws the cut plane; the renderer lives outside the scene graph.

class plane_node;

class RenderPlaneInterface
{
public:
    virtual void begin_render() = 0;
    virtual bool render_node(plane_node& node) = 0;
    virtual void end_render() = 0;

protected:
    ~RenderPlaneInterface() = default;
};
