#pragma once
// A cross brace between two support trunks; only ever made by copying one.

#include "scene/support_node.h"
#include "scene/tool_supcross_info.h"

class supp_crossnode : public support_node
{
public:
    tool_supcross_info cross_info;

    supp_crossnode(const supp_crossnode& other);
    ~supp_crossnode() override = default;

    std::shared_ptr<tool_node_info> get_toolnode_info() override;
};
