/*
 * Defines the sample's virtual destructor out of line, in one place.
 */
#include "autosupport/DetermSupPntTreeData.h"

DetermSupPntTreeData::~DetermSupPntTreeData() = default;
