#pragma once

// Rules of multi-profile slicing for the slicer's tests.

#include "slicer/MultiProfileItem.h"

namespace ProfileRows {

// A model-mode rule: `profile` for the named models, for what of them
// `type` covers (see MultiProfileItem::typeIndex).
inline MultiProfileItem modelRow(int type, const QString& profile, const QStringList& models)
{
    MultiProfileItem row;
    row.typeIndex = type;
    row.profileName = profile;
    row.modelName = models;
    return row;
}

} // namespace ProfileRows
