#include "slicer/SliceContour.h"

SliceContour::SliceContour(int32_t kindMarker_, int32_t value_) : kindMarker(kindMarker_), value(value_) {}
