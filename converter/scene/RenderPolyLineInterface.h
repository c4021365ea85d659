#pragma once
// Draws polylines; the renderer lives outside the scene graph.

class polyline_node;

class RenderPolyLineInterface
{
public:
    virtual void begin_render() = 0;
    virtual bool render_polyline(polyline_node& node) = 0;
    virtual void end_render() = 0;

protected:
    ~RenderPolyLineInterface() = default;
};
