/*
 * Maps the resin and slicing parameters to a JSON object with three sections and back. Writing
 * builds each section with its own function; reading hands each section that is present to the
 * matching apply function, which changes the caller's structure in place. The four lift stages are
 * handled by index, through a key table and a pointer table that run in parallel.
 */
#include "driver/ResinPara.h"

#include <utility>

using nlohmann::json;
using JsonRecordText::take;

namespace {

const char* const stageKeys[4] = {"bott_0", "bott_1", "normal_0", "normal_1"};

// i must be 0 to 3, as nothing checks it. The pointer leads into extra itself, so writing through
// it changes the caller's record and it is valid only as long as extra is.
MultiStatePara* stages(MachineSliceExternPara& extra, int i)
{
    auto& s = extra.multi_state_paras;
    MultiStatePara* all[4] = {&s.bott_0, &s.bott_1, &s.normal_0, &s.normal_1};
    return all[i];
}

json propertyJson(const ResinProperty& p)
{
    return json{{"name", p.name},     {"type", p.type},         {"code", p.code},
                {"price", p.price},   {"currency", p.currency}, {"volume", p.volume}};
}

json sliceJson(const MachineSlicePara& s)
{
    return json{{"zthick", s.zthick},
                {"exposure_time", s.exposure_time},
                {"off_time", s.off_time},
                {"bott_time", s.bott_time},
                {"bott_layers", s.bott_layers},
                {"zup_height", s.zup_height},
                {"zup_speed", s.zup_speed},
                {"zdown_speed", s.zdown_speed},
                {"anti_count", s.anti_count},
                {"use_indivi_layerpara", s.use_indivi_layerpara},
                {"use_random_erode", s.use_random_erode},
                {"gray_level", s.gray_level},
                {"blur_level", s.blur_level}};
}

// Taken by value because stages() needs a non-const record; the copy lets a const caller use it.
json extraJson(MachineSliceExternPara e)
{
    json stageObjects = json::object();
    for (int i = 0; i < 4; ++i) {
        const MultiStatePara& stage = *stages(e, i);
        stageObjects[stageKeys[i]] = json{{"height", stage.height}, {"up_speed", stage.up_speed},
                                          {"down_speed", stage.down_speed}};
    }
    return json{{"transition_layercount", e.transition_layercount},
                {"transition_type", e.transition_type},
                {"multi_state_used", e.multi_state_used},
                {"multi_state_paras", stageObjects}};
}

void applyProperty(const json& o, ResinProperty& p)
{
    take(o, "name", p.name);
    take(o, "type", p.type);
    take(o, "code", p.code);
    take(o, "price", p.price);
    take(o, "currency", p.currency);
    take(o, "volume", p.volume);
}

void applySlice(const json& o, MachineSlicePara& s)
{
    take(o, "zthick", s.zthick);
    take(o, "exposure_time", s.exposure_time);
    take(o, "off_time", s.off_time);
    take(o, "bott_time", s.bott_time);
    take(o, "bott_layers", s.bott_layers);
    take(o, "zup_height", s.zup_height);
    take(o, "zup_speed", s.zup_speed);
    take(o, "zdown_speed", s.zdown_speed);
    take(o, "anti_count", s.anti_count);
    take(o, "use_indivi_layerpara", s.use_indivi_layerpara);
    take(o, "use_random_erode", s.use_random_erode);
    take(o, "gray_level", s.gray_level);
    take(o, "blur_level", s.blur_level);
}

// A stage changes only as a whole, and only when its object names a height.
void applyStage(const json& o, MultiStatePara& stage)
{
    // Without a height the stage keeps its present values, even if the object names speeds.
    if (!o.is_object() || !o.contains("height"))
        return;
    const std::pair<const char*, float*> fields[] = {
        {"height", &stage.height}, {"up_speed", &stage.up_speed}, {"down_speed", &stage.down_speed}};
    // at() throws when a key is missing, so a stage that names a height must name both speeds too.
    // The init captures copy key and field because C++17 lambdas cannot capture structured
    // bindings directly.
    for (const auto& [key, field] : fields)
        JsonRecordText::inMember(key, [&o, key = key, field = field] { *field = o.at(key).get<float>(); });
}

void applyExtra(const json& o, MachineSliceExternPara& e)
{
    take(o, "transition_layercount", e.transition_layercount);
    take(o, "transition_type", e.transition_type);
    take(o, "multi_state_used", e.multi_state_used);
    // The three plain members are already taken by now, so a missing or non-object stage group
    // leaves only the stages as they were.
    auto paras = o.find("multi_state_paras");
    if (paras == o.end() || !paras->is_object())
        return;
    // The inMember calls nest as the text does: the group, then the stage, then the field inside
    // applyStage.
    JsonRecordText::inMember("multi_state_paras", [&] {
        for (int i = 0; i < 4; ++i) {
            auto stage = paras->find(stageKeys[i]);
            if (stage != paras->end())
                JsonRecordText::inMember(stageKeys[i], [&] { applyStage(*stage, *stages(e, i)); });
        }
    });
}

// Part is deduced from both the field and the function, so a section paired with the wrong apply
// function does not compile. A section that is absent or not an object is skipped and its fields
// keep their values.
template <typename Part>
void applyObject(const json& o, const char* key, Part& part, void (*apply)(const json&, Part&))
{
    auto found = o.find(key);
    if (found != o.end() && found->is_object())
        JsonRecordText::inMember(key, [&] { apply(*found, part); });
}

} // namespace

std::string ResinPara::toJsonString() const
{
    json object{{"property", propertyJson(property)},
                {"slicepara", sliceJson(slicepara)},
                {"slice_extpara", extraJson(slice_extpara)}};
    return JsonRecordText::write(object);
}

void ResinPara::apply_(const json& object)
{
    applyObject(object, "property", property, &applyProperty);
    applyObject(object, "slicepara", slicepara, &applySlice);
    applyObject(object, "slice_extpara", slice_extpara, &applyExtra);
}

JsonRecordText::Result ResinPara::fromJsonString(const std::string& text)
{
    return JsonRecordText::readRecord(*this, text, [](ResinPara& record, const json& object) { record.apply_(object); });
}
