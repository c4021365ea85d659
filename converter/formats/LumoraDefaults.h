#pragma once
// What the lumora and lumoras files take from the converter's first printer
// model row, and small helpers both formats share.

#include "driver/MachineLcd.h"
#include "driver/ResinPara.h"

#include <cstdint>
#include <memory>
#include <string>

class SlicedImage;
class PrevImage;

class LumoraDefaults {
public:
    static const MachineLcd& machine();
    // The basic resin with the first row's slicing defaults.
    static ResinPara resin();
    // Text after the last "." of the path, or the whole path without one.
    static std::string suffix_of(const std::string& path);
    static int32_t line_bytes(int32_t width) { return (width + 3) / 4 * 4; }
    // Estimated print time of the first row's estimator, 0 without one.
    static uint32_t estimate(const struct CalcTimePara& para);
    // Codec objects made by class name through the factory; empty when the
    // name is unknown or of another kind.
    static std::shared_ptr<SlicedImage> new_layer_image(const char* class_name);
    static std::shared_ptr<PrevImage> new_preview_image(const char* class_name);
};
