/*
 * Copies a support together with its cross data and creates a cross-type tool record on first
 * request.
 */
#include "scene/supp_crossnode.h"

supp_crossnode::supp_crossnode(const supp_crossnode& other)
    : support_node(other)
    , cross_info(other.cross_info)
{
}

std::shared_ptr<tool_node_info> supp_crossnode::get_toolnode_info()
{
    if (toolnode_info) return toolnode_info;
    return adopt_record_(std::make_shared<tool_supcross_info>());
}
