/*
 * Holds the one shared instance, created on the first call.
 */
#include "view/render/PlatformExtents.h"

PlatformExtents& PlatformExtents::current()
{
    static PlatformExtents extents;
    return extents;
}
