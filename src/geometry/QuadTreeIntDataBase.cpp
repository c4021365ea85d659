/*
 * Contains just the defaulted destructor of the integer tree's item base.
 */
#include "geometry/QuadTreeIntDataBase.h"

QuadTreeIntDataBase::~QuadTreeIntDataBase() = default;
