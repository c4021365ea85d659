/*
 * Extends support records with a trunk pair that is copied and compared too.
 */
#include "scene/tool_supcross_info.h"

std::shared_ptr<tool_node_info> tool_supcross_info::clone()
{
    return std::make_shared<tool_supcross_info>(*this);
}

bool tool_supcross_info::compare(std::shared_ptr<tool_node_info> other, bool partial) const
{
    if (!tool_suppnode_info::compare(other, partial)) return false;
    const auto* o = dynamic_cast<const tool_supcross_info*>(other.get());
    // Order counts: the pair {1, 2} does not equal {2, 1}.
    return o && o->trunk_ids[0] == trunk_ids[0] && o->trunk_ids[1] == trunk_ids[1];
}

void tool_supcross_info::set_trunk_idpair(int a, int b)
{
    trunk_ids[0] = a;
    trunk_ids[1] = b;
}
