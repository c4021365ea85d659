#pragma once
// What the grey-keeping layer encodings give back for a rendered grey,
// as figures worked out by hand and as the rules every figure follows.

#include <QString>

#include <cstdint>

namespace StoredGreys {

// The plain generation keeps lit (above 127) or not; phz and fdg keep one
// of 125 level codes, read back as code x 255 / 124 (integer division);
// the other grey generations keep seven bits and read back even.
struct Figure
{
    uint16_t grey;
    uint8_t plain, levels, even;
};
constexpr Figure figures[] = {
    {0, 0, 0, 0},       {1, 0, 0, 0},       {2, 0, 0, 2},       {3, 0, 2, 2},       {4, 0, 2, 4},
    {60, 0, 59, 60},    {61, 0, 59, 60},    {62, 0, 61, 62},    {63, 0, 61, 62},    {127, 0, 125, 126},
    {128, 1, 127, 128}, {129, 1, 127, 128}, {185, 1, 183, 184}, {200, 1, 199, 200}, {253, 1, 252, 252},
    {254, 1, 252, 254}, {255, 1, 255, 254},
};

inline bool isLevel(int value)
{
    for (int code = 0; code <= 124; ++code)
        if (code * 255 / 124 == value)
            return true;
    return false;
}

// Whether `got` is what the generation of `suffix` gives back for grey g
// (the plain generation as 0 or 1): the figure above where there is one,
// else what every figure must be.
inline bool storedAsExpected(uint16_t g, uint8_t got, const QString& suffix)
{
    const bool plain = suffix == QLatin1String("zeldlp");
    const bool levels = suffix == QLatin1String("phz") || suffix == QLatin1String("fdg");
    for (const Figure& f : figures)
        if (f.grey == g)
            return got == (plain ? f.plain : levels ? f.levels : f.even);
    if (plain)
        return got == (g > 127 ? 1 : 0);
    if (levels)
        return got <= g && g - got <= 3 && isLevel(got);
    return got % 2 == 0 && (got == g || got + 1 == g);
}

} // namespace StoredGreys
