#pragma once

#include "driver/JsonRecordText.h"

#include <cstdint>
#include <string>

// The resin.
struct ResinProperty
{
    std::string name;
    std::string type;
    std::string code;
    std::string currency;
    float price = 0;  // of one bottle
    float volume = 0; // content of one bottle
};

// Slicing parameters; lengths in mm, times in s, speeds in mm/s.
struct MachineSlicePara
{
    float zthick = 0;
    float exposure_time = 0;
    float off_time = 0;
    float bott_time = 0;
    uint32_t bott_layers = 0;
    float zup_height = 0;
    float zup_speed = 0;
    float zdown_speed = 0;
    int32_t anti_count = 0;
    int32_t use_indivi_layerpara = 0;
    int32_t use_random_erode = 0;
    int32_t gray_level = 0;
    int32_t blur_level = 0;
};

// One stage of a two-stage lift and retract.
struct MultiStatePara
{
    float height = 0;
    float up_speed = 0;
    float down_speed = 0;
};

struct MachineSliceExternPara
{
    int32_t transition_layercount = 0;
    int32_t transition_type = 0;
    int32_t multi_state_used = 0;
    struct
    {
        MultiStatePara bott_0;
        MultiStatePara bott_1;
        MultiStatePara normal_0;
        MultiStatePara normal_1;
    } multi_state_paras;
};

// Resin and slicing parameters, passed from reader to writer as the
// sliced-parameters text.
struct ResinPara
{
    ResinProperty property;
    MachineSlicePara slicepara;
    MachineSliceExternPara slice_extpara;

    // How messages about its JSON text name the text.
    static constexpr const char* textName = "sliced-parameters text";

    std::string toJsonString() const;
    [[nodiscard]] JsonRecordText::Result fromJsonString(const std::string& text);

private:
    void apply_(const nlohmann::json& object);
};
