#pragma once
// Renderers of the scene graph that only record what they were asked to draw.

#include "scene/RenderInstInterface.h"
#include "scene/RenderMachineInterface.h"
#include "scene/RenderPlaneInterface.h"
#include "scene/RenderPolyLineInterface.h"
#include "scene/RenderSceneFuncInterface.h"

#include <string>
#include <vector>

// Calls as text: "begin", "end" and "node:<pick id>" (or "node" where the
// drawn object has no pick id).
struct RenderLog
{
    std::vector<std::string> calls;
};

class RecordingInstRenderer final : public RenderInstInterface, public RenderLog
{
public:
    void begin_render() override;
    bool render_node(inst_node& node) override;
    void end_render() override;
};

class RecordingMachineRenderer final : public RenderMachineInterface, public RenderLog
{
public:
    void begin_render() override;
    bool render_node(inst_node& node) override;
    void end_render() override;
};

class RecordingPlaneRenderer final : public RenderPlaneInterface, public RenderLog
{
public:
    void begin_render() override;
    bool render_node(plane_node& node) override;
    void end_render() override;
};

class RecordingPolyLineRenderer final : public RenderPolyLineInterface, public RenderLog
{
public:
    void begin_render() override;
    bool render_polyline(polyline_node& node) override;
    void end_render() override;
};

// Records "main:<main node pick id>" per instance.
class RecordingSceneRenderer final : public RenderSceneFuncInterface, public RenderLog
{
public:
    void begin_render() override;
    bool render_mainnode(inst_mainnode& instance) override;
    void end_render() override;
};
