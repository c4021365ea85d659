#pragma once

#include <cstdint>
#include <string>

// Inputs of a print-time estimator, in the units of the resin record:
// seconds, millimetres, millimetres per second.
struct CalcTimePara
{
    float bott_layers = 0;  // may be fractional
    float bott_time = 0;
    uint32_t layer_count = 0;
    float exposure_time = 0;
    float off_time = 0;
    float layer_thickness = 0;
    float zup_height = 0;
    float zup_speed = 0;
    float zdown_speed = 0;
    int32_t multi_state_used = 0;
    int32_t transition_layercount = 0;
    float bott_0_height = 0;
    float bott_1_height = 0;
    float bott_0_up_speed = 0;
    float bott_1_up_speed = 0;
    float bott_0_down_speed = 0;
    float bott_1_down_speed = 0;
    float normal_0_height = 0;
    float normal_1_height = 0;
    float normal_0_up_speed = 0;
    float normal_1_up_speed = 0;
    float normal_0_down_speed = 0;
    float normal_1_down_speed = 0;
    std::string machine_name;
};
