#include "formats/SliceFileHelpers.h"

#include "driver/LumoraResins.h"
#include "driver/MachineLayersPara.h"

std::string fileSuffix(const std::string& path)
{
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

MachineSlicePara resinDefaultsOf(const std::string& machineName)
{
    const auto found = LumoraBasicResinMap.find(machineName);
    return found == LumoraBasicResinMap.end() ? MachineSlicePara() : found->second;
}

std::shared_ptr<ResinPara> freshResin(const std::string& machineName)
{
    auto resin = std::make_shared<ResinPara>();
    resin->property = BasicResinProperty;
    resin->slicepara = resinDefaultsOf(machineName);
    return resin;
}

std::string layerCountProblem(int64_t count)
{
    if (count >= 0 && count <= kMaxLayerCount)
        return std::string();
    return "the " + std::string(MachineLayersPara::textName) + " cannot be used: its member \"count\" is " +
           std::to_string(count) + ", a file holds 0 to " + std::to_string(kMaxLayerCount) + " layers";
}
