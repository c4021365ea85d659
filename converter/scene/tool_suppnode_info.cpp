/*
 * Gives support records their matrix and structure ids, including copying and matching; the matrix
 * takes no part in the comparison.
 */
#include "scene/tool_suppnode_info.h"

#include "scene/SceneMatrix.h"

tool_suppnode_info::tool_suppnode_info()
{
    // The array has no default values, so it must be filled here.
    SceneMatrix::identity(matrix);
}

tool_suppnode_info::tool_suppnode_info(const tool_suppnode_info& other)
    : tool_node_info(other)
{
    *this = other;
}

tool_suppnode_info& tool_suppnode_info::operator=(const tool_suppnode_info& other)
{
    tool_node_info::operator=(other);
    // The source comes first and the destination second.
    SceneMatrix::copy(other.matrix, matrix);
    struct_ids[0] = other.struct_ids[0];
    struct_ids[1] = other.struct_ids[1];
    return *this;
}

std::shared_ptr<tool_node_info> tool_suppnode_info::clone()
{
    return std::make_shared<tool_suppnode_info>(*this);
}

bool tool_suppnode_info::compare(std::shared_ptr<tool_node_info> other, bool partial) const
{
    if (!tool_node_info::compare(other, partial)) return false;
    // The cast gives null for a plain base record, which then compares as different even when its
    // names match.
    const auto* o = dynamic_cast<const tool_suppnode_info*>(other.get());
    return o && o->struct_ids[0] == struct_ids[0] && o->struct_ids[1] == struct_ids[1];
}

void tool_suppnode_info::set_structid(int a, int b)
{
    struct_ids[0] = a;
    struct_ids[1] = b;
}

void tool_suppnode_info::reset_matrix_4x4()
{
    SceneMatrix::identity(matrix);
}

void tool_suppnode_info::set_matrix_4x4(float* m)
{
    SceneMatrix::copy(m, matrix);
}
