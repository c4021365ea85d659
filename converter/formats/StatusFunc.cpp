#include "formats/StatusFunc.h"

#include <utility>

StatusFunc::Msg::Msg(std::string t) : id(id_of(t)), text(std::move(t)) {}

uint32_t StatusFunc::Msg::id_of(const std::string& text)
{
    uint32_t h = 0x9E3779B9u;
    for (char c : text) {
        h ^= uint32_t(int32_t(static_cast<signed char>(c)));
        h *= 16777619u;
    }
    return h;
}
