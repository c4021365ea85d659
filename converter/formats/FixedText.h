#pragma once

#include <algorithm>
#include <cstring>
#include <string>

// Text fields of a fixed width: zero-filled behind the text, ending in a zero
// byte only when the text is shorter than the field.
inline void setFixedText(char* field, size_t width, const std::string& text)
{
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

inline std::string fixedText(const char* field, size_t width)
{
    const char* end = std::find(field, field + width, '\0');
    return std::string(field, end);
}
