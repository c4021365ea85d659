#pragma once

#include <QMetaType>

#include <vector>

#include "core/Vec2i.h"

// Integer outlines as test data (Qt declares vectors of them itself). The
// folder's test sources are compiled together, so they share this one
// declaration.
Q_DECLARE_METATYPE(std::vector<Vec2i>)
