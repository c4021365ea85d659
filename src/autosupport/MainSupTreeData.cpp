/*
 * Defines the overriding destructor out of line, with default behaviour.
 */
#include "autosupport/MainSupTreeData.h"

MainSupTreeData::~MainSupTreeData() = default;
