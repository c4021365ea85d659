#include "driver/MachineLcd.h"

using nlohmann::json;

static json colorArray(const float (&color)[3])
{
    return json::array({color[0], color[1], color[2]});
}

std::string MachineLcd::toJsonString() const
{
    json object;
    object["name"] = name;
    object["key_suffix"] = key_suffix;
    object["key_image_format"] = key_image_format;
    object["res_x"] = res_x;
    object["res_y"] = res_y;
    object["xy_pixel"] = xy_pixel;
    object["max_samples"] = max_samples;
    object["property"] = property;
    object["print_xsize"] = print_xsize;
    object["print_ysize"] = print_ysize;
    object["print_zsize"] = print_zsize;
    object["max_file_version"] = max_file_version;
    object["prev_back_color"] = colorArray(prev_back_color);
    object["prev_model_color"] = colorArray(prev_model_color);
    object["prev_supports_color"] = colorArray(prev_supports_color);
    object["prev_image_size"] = json::array({prev_image_size[0], prev_image_size[1]});
    return JsonRecordText::write(object);
}

void MachineLcd::apply_(const json& object)
{
    using JsonRecordText::take;
    take(object, "name", name);
    take(object, "key_suffix", key_suffix);
    take(object, "key_image_format", key_image_format);
    take(object, "res_x", res_x);
    take(object, "res_y", res_y);
    take(object, "xy_pixel", xy_pixel);
    take(object, "max_samples", max_samples);
    take(object, "property", property);
    take(object, "print_xsize", print_xsize);
    take(object, "print_ysize", print_ysize);
    take(object, "print_zsize", print_zsize);
    take(object, "max_file_version", max_file_version);
    JsonRecordText::takeTriple(object, "prev_back_color", prev_back_color);
    JsonRecordText::takeTriple(object, "prev_model_color", prev_model_color);
    JsonRecordText::takeTriple(object, "prev_supports_color", prev_supports_color);
    auto size = object.find("prev_image_size");
    if (size != object.end() && size->is_array()) {
        JsonRecordText::inMember("prev_image_size", [&] {
            for (int i = 0; i < 2; ++i) {
                const std::string index = std::to_string(i);
                const json& side = size->at(size_t(i));
                JsonRecordText::requireFit<int32_t>(index.c_str(), side);
                JsonRecordText::inMember(index, [&] { prev_image_size[i] = side.get<int32_t>(); });
            }
        });
    }
}

JsonRecordText::Result MachineLcd::fromJsonString(const std::string& text)
{
    return JsonRecordText::readRecord(*this, text, [](MachineLcd& row, const json& object) { row.apply_(object); });
}
