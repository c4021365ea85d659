/*
 * Fills the converter's software record and renders software and model records as JSON text. Text
 * moves through fixed-size character fields, so one helper bounds what is written into them and
 * another bounds what is read back.
 */
#include "driver/SoftwareRecords.h"

#include "driver/JsonRecordText.h"

#include <cstring>

namespace {

#ifdef __APPLE__
const char* const operatingSystem = "macos-x64";
#else
const char* const operatingSystem = "linux-x64";
#endif

// Copies at most size - 1 characters, so the field keeps a zero behind them.
template <size_t size>
void setText(char (&field)[size], const char* text)
{
    // strncpy never touches the last byte, so this clearing supplies the final zero when the text
    // fills the field: 8 bytes hold at most 7 characters.
    std::memset(field, 0, size);
    std::strncpy(field, text, size - 1);
}

// A stored field need not end in a zero byte: it ends at its first zero or
// at its last byte.
template <size_t size>
std::string fieldText(const char (&field)[size])
{
    return std::string(field, strnlen(field, size));
}

nlohmann::json corner(const float (&xyz)[3])
{
    return nlohmann::json::array({double(xyz[0]), double(xyz[1]), double(xyz[2])});
}

} // namespace

generate_softwareinfo getDefaultSoftwareInfo()
{
    generate_softwareinfo info;
    setText(info.mark, "KESTRANO_PLUGIN");
    setText(info.version, "2.2.15");
    setText(info.os, operatingSystem);
    setText(info.opengl, "3.3-CoreProfile");
    info.byte_size = int32_t(info.getByteSize());
    return info;
}

std::string softinfo_to_jsonstr(const generate_softwareinfo& info)
{
    // byte_size is left out of the text.
    return JsonRecordText::write(nlohmann::json{{"mark", fieldText(info.mark)},
                                                {"version", fieldText(info.version)},
                                                {"os", fieldText(info.os)},
                                                {"opengl", fieldText(info.opengl)}});
}

std::string modelinfo_to_jsonstr(const generate_slicedmodel_info& info)
{
    // The support flag is written as 1 for any non-zero value and as 2 for zero, so a reader must
    // not test it as a boolean.
    return JsonRecordText::write(nlohmann::json{{"maxbound", corner(info.maxbound)},
                                                {"minbound", corner(info.minbound)},
                                                {"support_density", double(info.support_density)},
                                                {"support_enabled", info.support_enabled != 0 ? 1 : 2}});
}
