#pragma once

#include "driver/JsonRecordText.h"

#include <cstdint>
#include <string>

struct CalcTimePara;

// Estimated print time in whole seconds from the print parameters.
using PrintTimeEstimator = int64_t (*)(const CalcTimePara&);

// One printer model: what its files look like and how long it prints. Passes
// between a reader and a writer as its JSON text (the machine text); the
// estimator is not part of that text.
struct MachineLcd
{
    std::string name;
    std::string key_suffix;       // "qfs, lumora, lumoras"
    std::string key_image_format; // layer codec class name
    int32_t res_x = 0;
    int32_t res_y = 0;
    float xy_pixel = 0;           // micrometres
    int32_t max_samples = 0;
    uint32_t property = 0;
    float print_xsize = 0;
    float print_ysize = 0;
    float print_zsize = 0;
    uint32_t max_file_version = 0; // major in bits 8-15, minor in bits 0-7
    float prev_back_color[3] = {0, 0, 0};
    float prev_model_color[3] = {0, 0, 0};
    float prev_supports_color[3] = {0, 0, 0};
    int32_t prev_image_size[2] = {0, 0};
    PrintTimeEstimator print_time_estimator = nullptr;

    // How messages about its JSON text name the text.
    static constexpr const char* textName = "machine text";

    std::string toJsonString() const;
    // Members present in the text replace their fields; the estimator stays.
    [[nodiscard]] JsonRecordText::Result fromJsonString(const std::string& text);

private:
    void apply_(const nlohmann::json& object);
};
