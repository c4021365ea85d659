#include "converter/support/RecordingRenderers.h"

#include "scene/inst_mainnode.h"
#include "scene/inst_node.h"

namespace {

std::string node_call(const inst_node& node)
{
    return "node:" + std::to_string(node.pick_id);
}

} // namespace

void RecordingInstRenderer::begin_render() { calls.push_back("begin"); }
bool RecordingInstRenderer::render_node(inst_node& node)
{
    calls.push_back(node_call(node));
    return true;
}
void RecordingInstRenderer::end_render() { calls.push_back("end"); }

void RecordingMachineRenderer::begin_render() { calls.push_back("begin"); }
bool RecordingMachineRenderer::render_node(inst_node& node)
{
    calls.push_back(node_call(node));
    return true;
}
void RecordingMachineRenderer::end_render() { calls.push_back("end"); }

void RecordingPlaneRenderer::begin_render() { calls.push_back("begin"); }
bool RecordingPlaneRenderer::render_node(plane_node&)
{
    calls.push_back("node");
    return true;
}
void RecordingPlaneRenderer::end_render() { calls.push_back("end"); }

void RecordingPolyLineRenderer::begin_render() { calls.push_back("begin"); }
bool RecordingPolyLineRenderer::render_polyline(polyline_node&)
{
    calls.push_back("node");
    return true;
}
void RecordingPolyLineRenderer::end_render() { calls.push_back("end"); }

void RecordingSceneRenderer::begin_render() { calls.push_back("begin"); }
bool RecordingSceneRenderer::render_mainnode(inst_mainnode& instance)
{
    calls.push_back("main:" + std::to_string(instance.main_node ? instance.main_node->pick_id : -1));
    return true;
}
void RecordingSceneRenderer::end_render() { calls.push_back("end"); }
