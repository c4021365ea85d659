#pragma once
// Tool record of a cross brace: a support record plus the two trunks it joins.

#include "scene/tool_suppnode_info.h"

#include <cstdint>

class tool_supcross_info : public tool_suppnode_info
{
public:
    int32_t trunk_ids[2] = {-1, -1};

    ~tool_supcross_info() override = default;
    std::shared_ptr<tool_node_info> clone() override;
    bool compare(std::shared_ptr<tool_node_info> other, bool partial) const override;
    void set_trunk_idpair(int a, int b) override;
};
