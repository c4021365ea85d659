#include "driver/MachineLayersPara.h"

#include <string>

using nlohmann::json;
using JsonRecordText::take;

static MachineLayersPara::LayerPara layerFromJson(const json& element)
{
    MachineLayersPara::LayerPara row;
    if (!element.is_object())
        return row;
    take(element, "layer_index", row.layer_index);
    take(element, "zup_height", row.zup_height);
    take(element, "zup_speed", row.zup_speed);
    take(element, "exposure_time", row.exposure_time);
    take(element, "layer_thickness", row.layer_thickness);
    take(element, "layer_minheight", row.layer_minheight);
    return row;
}

std::string MachineLayersPara::toJsonString() const
{
    json rows; // null when there are no rows
    for (const LayerPara& row : paras) {
        rows.push_back(json{{"layer_index", row.layer_index},
                            {"zup_height", row.zup_height},
                            {"zup_speed", row.zup_speed},
                            {"exposure_time", row.exposure_time},
                            {"layer_thickness", row.layer_thickness},
                            {"layer_minheight", row.layer_minheight}});
    }
    return JsonRecordText::write(json{{"count", count}, {"paras", rows}});
}

void MachineLayersPara::apply_(const json& object)
{
    take(object, "count", count);
    auto found = object.find("paras");
    if (found == object.end())
        return;
    paras.clear();
    JsonRecordText::inMember("paras", [&] {
        if (found->is_array()) {
            for (size_t i = 0; i < found->size(); ++i)
                JsonRecordText::inMember(std::to_string(i), [&] { paras.push_back(layerFromJson(found->at(i))); });
        } else if (found->is_object()) {
            // The member values in key order.
            for (const auto& member : found->items())
                JsonRecordText::inMember(member.key(), [&] { paras.push_back(layerFromJson(member.value())); });
        } else if (!found->is_null()) {
            paras.push_back(layerFromJson(*found));
        }
    });
}

JsonRecordText::Result MachineLayersPara::fromJsonString(const std::string& text)
{
    return JsonRecordText::readRecord(*this, text,
                                      [](MachineLayersPara& record, const json& object) { record.apply_(object); });
}
