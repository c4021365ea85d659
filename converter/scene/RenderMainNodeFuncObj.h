#pragma once
// The two renderers a model instance draws with; either may be null.

class RenderInstInterface;

struct RenderMainNodeFuncObj
{
    RenderInstInterface* inst_render = nullptr; // main node and sub-nodes
    RenderInstInterface* supp_render = nullptr; // supports
};
