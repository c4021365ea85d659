/*
 * Supplies default machine, resin and print-time values from the converter's tables and creates
 * codec objects by class name. The first machine row drives the rest: its name selects the slicing
 * defaults and its estimator computes the time.
 */
#include "formats/LumoraDefaults.h"

#include "driver/LumoraMachines.h"
#include "driver/LumoraResins.h"
#include "driver/DynamicFactory.h"
#include "driver/DynamicObject.h"
#include "formats/CalcTimePara.h"
#include "formats/PrevImage.h"
#include "formats/SlicedImage.h"

namespace {

template <class Interface>
std::shared_ptr<Interface> create(const char* class_name)
{
    std::unique_ptr<DynamicObject> object(DynamicFactory::Instance().Create(class_name));
    auto* cast = dynamic_cast<Interface*>(object.get());
    if (!cast) return nullptr;
    // Ownership moves only after the cast succeeded; until then the unique_ptr deletes an object
    // of the wrong kind.
    object.release();
    return std::shared_ptr<Interface>(cast);
}

} // namespace

const MachineLcd& LumoraDefaults::machine()
{
    return LumoraMachineMap.at(0);
}

ResinPara LumoraDefaults::resin()
{
    ResinPara resin;
    resin.property = BasicResinProperty;
    const auto found = LumoraBasicResinMap.find(machine().name);
    // Without an entry for the machine name, slicepara keeps the values a new ResinPara has.
    if (found != LumoraBasicResinMap.end()) resin.slicepara = found->second;
    return resin;
}

std::string LumoraDefaults::suffix_of(const std::string& path)
{
    const std::size_t dot = path.find_last_of('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

uint32_t LumoraDefaults::estimate(const CalcTimePara& para)
{
    const PrintTimeEstimator estimator = machine().print_time_estimator;
    if (!estimator) return 0;
    const int64_t seconds = estimator(para);
    // Results that do not fit the unsigned 32-bit field, such as -1 or 5000000000, become 0
    // instead of wrapping.
    return seconds > 0 && seconds <= int64_t(UINT32_MAX) ? uint32_t(seconds) : 0;
}

std::shared_ptr<SlicedImage> LumoraDefaults::new_layer_image(const char* class_name)
{
    return create<SlicedImage>(class_name);
}

std::shared_ptr<PrevImage> LumoraDefaults::new_preview_image(const char* class_name)
{
    return create<PrevImage>(class_name);
}
