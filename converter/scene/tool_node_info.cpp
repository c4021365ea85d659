/*
 * Copies and matches the basic tool records.
 */
#include "scene/tool_node_info.h"

std::shared_ptr<tool_node_info> tool_node_info::clone()
{
    return std::make_shared<tool_node_info>(*this);
}

bool tool_node_info::compare(std::shared_ptr<tool_node_info> other, bool partial) const
{
    if (main_id != other->main_id || type_name != other->type_name) return false;
    // Not symmetric: "arm_top" matches "top", but not the reverse. An empty other name matches.
    return !partial || name.find(other->name) != std::string::npos;
}
