#include "driver/CreateInstance.h"

#include "driver/AsciiCase.h"

#include "driver/LumoraMachines.h"
#include "formats/FactoryCast.h"
#include "formats/PrevImage.h"
#include "formats/SlicedImage.h"
#include "formats/model_file_interface.h"
#include "formats/sliced_file_interface.h"

#include <algorithm>

const std::map<std::string, std::string> gkeyname_classname_map = {
    {"qfs", "qfs_file_base"},
    {"qf0", "qfs_file_base"},
    {"lumora", "lumora_file_base"},
    {"lumoras", "lumoras_file_base"},
    {"qfsImg", "qfs_file_base"},
    {"qf0Img", "qfs_file_base"},
    {"qfzImg", "qfs_file_base"},
    {"lumoraImg", "lumora_file_base"},
    {"lumorasImg", "lumoras_file_base"},
    {"gfImg", "vexil_gf_file"},
    {"gf", "vexil_gf_file"},
};

const std::map<std::string, std::string> gkeysuffix_modelfile_map = {
    {"stl", "stl_file_base"},
    {"obj", "obj_file_base"},
    {"off", "off_file_base"},
    {"ply", "ply_file_base"},
};

namespace {

template <typename Property>
void describe(Property& property, const generate_imageinfo& info)
{
    property.width = info.width;
    property.height = info.height;
    property.line_bytes = info.line_bytes;
}

} // namespace

std::shared_ptr<sliced_file_interface> CreateInstance::newSlicedFile(const std::string& key)
{
    auto found = gkeyname_classname_map.find(key);
    if (found == gkeyname_classname_map.end())
        return nullptr;
    return createAs<sliced_file_interface>(found->second);
}

std::shared_ptr<SlicedImage> CreateInstance::newSlicedImage(const generate_imageinfo& info)
{
    auto image = createAs<SlicedImage>(info.class_name);
    if (image)
        describe(image->property, info);
    return image;
}

std::shared_ptr<PrevImage> CreateInstance::newPrevImage(const generate_imageinfo& info)
{
    auto preview = createAs<PrevImage>(info.class_name);
    if (preview)
        describe(preview->property, info);
    return preview;
}

std::shared_ptr<model_file_interface> CreateInstance::newModelFile(const std::string& suffix)
{
    auto found = gkeysuffix_modelfile_map.find(asciiLower(suffix));
    if (found == gkeysuffix_modelfile_map.end())
        return nullptr;
    return createAs<model_file_interface>(found->second);
}

std::string CreateInstance::getSupportModelSuffixList()
{
    std::string list;
    for (const auto& entry : gkeysuffix_modelfile_map)
        list += (list.empty() ? "" : " ") + entry.first;
    return list;
}

std::string CreateInstance::getSupportSlicedSuffixList()
{
    std::string list = "qfc ";
    for (int i = 0; i < LumoraMachineMap.size(); ++i) {
        std::string suffixes = LumoraMachineMap.at(i).key_suffix;
        suffixes.erase(std::remove(suffixes.begin(), suffixes.end(), ','), suffixes.end());
        list += (i == 0 ? "" : " ") + suffixes;
    }
    return list;
}
