/*
 * Defines the virtual destructor through which the tree deletes derived items.
 */
#include "geometry/QuadTreeDataBase.h"

QuadTreeDataBase::~QuadTreeDataBase() = default;
