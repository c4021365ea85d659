#pragma once

#include "driver/JsonRecordText.h"

#include <cstdint>
#include <string>
#include <vector>

// Per-layer parameters, passed from reader to writer as the layer-parameters
// text. The count is the reader's and is never compared with the rows.
struct MachineLayersPara
{
    struct LayerPara
    {
        int32_t layer_index = 0;
        float zup_height = 0;
        float zup_speed = 0;
        float exposure_time = 0;
        float layer_thickness = 0;
        float layer_minheight = 0;
    };

    int32_t count = 0;
    std::vector<LayerPara> paras;

    // How messages about its JSON text name the text.
    static constexpr const char* textName = "layer-parameters text";

    std::string toJsonString() const;
    [[nodiscard]] JsonRecordText::Result fromJsonString(const std::string& text);

private:
    void apply_(const nlohmann::json& object);
};
