/*
 * Finds a profile's print parameters by name, then those of the current profile, and finally a
 * shared empty set.
 */
#include "app/LayerWalkInputs.h"

const ProfilePrintPara& LayerWalkInputs::profile(const QString& name) const
{
    auto it = profiles.constFind(name);
    if (it != profiles.constEnd())
        return *it;
    it = profiles.constFind(currentProfile);
    if (it != profiles.constEnd())
        return *it;
    static const ProfilePrintPara empty{};
    return empty;
}
