#pragma once
// Tool record of a support: adds a placement matrix and two structure ids.

#include "scene/tool_node_info.h"

#include <cstdint>

class tool_suppnode_info : public tool_node_info
{
public:
    float matrix[16];
    int32_t struct_ids[2] = {0, 0};

    tool_suppnode_info();
    tool_suppnode_info(const tool_suppnode_info& other);
    tool_suppnode_info& operator=(const tool_suppnode_info& other);
    ~tool_suppnode_info() override = default;

    std::shared_ptr<tool_node_info> clone() override;
    // The base comparison, then the other must be a support record with
    // equal structure ids.
    bool compare(std::shared_ptr<tool_node_info> other, bool partial) const override;
    void set_structid(int a, int b) override;
    const float* get_matrix_4x4() const override { return matrix; }
    void reset_matrix_4x4() override;
    void set_matrix_4x4(float* m) override;
};
