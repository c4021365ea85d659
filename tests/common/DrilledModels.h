#pragma once

#include "core/Model.h"
#include "core/ModelSet.h"
#include "geometry/ModelStruct.h"

// Shells of the kernel's welded structure of a model; -1 when an edge is
// not on exactly two faces.
inline int weldedShellCount(Model* m)
{
    ModelStruct s(0.002f);
    s.model = m;
    s.build();
    for (const auto& e : s.edges)
        if (e.second->tris.size() != 2)
            return -1;
    s.labelComponents();
    return s.componentCount;
}

// The live plug a drilled hole left beside the model, or null.
inline Model* livePlugOf(Model* m)
{
    for (Model* other : ModelSet::getInstance()->models())
        if (other != m && !other->_m_deleted && other->_m_name == m->_m_name + QStringLiteral("_plug"))
            return other;
    return nullptr;
}
