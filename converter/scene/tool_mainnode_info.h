#pragma once
// Record of a removed model instance, ordered by pick id and then text.

#include <cstdint>
#include <string>
#include <tuple>

struct tool_mainnode_info
{
    int32_t pick_id = -1; // the main node's pick id, -1 without one
    std::string id_text;

    friend bool operator<(const tool_mainnode_info& a, const tool_mainnode_info& b)
    {
        return std::tie(a.pick_id, a.id_text) < std::tie(b.pick_id, b.id_text);
    }
};
