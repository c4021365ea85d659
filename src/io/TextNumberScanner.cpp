#include "io/TextNumberScanner.h"

#include <QByteArray>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {
// Powers of ten that a double holds exactly.
const double exactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
const int largestExactPower = 22;
const uint64_t largestExactInteger = uint64_t(1) << 53;
const int mostSignificantDigits = 19;
const int mostExponentDigits = 4;

bool isDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits from p on into the mantissa; false when there are none or more
// significant ones than it holds. `scale` counts those after the point.
bool readDigits(const char*& p, const char* end, uint64_t& mantissa, int& significant, int* scale)
{
    if (p == end || !isDecimalDigit(*p))
        return false;
    for (; p != end && isDecimalDigit(*p); ++p) {
        if (scale)
            --*scale;
        if (mantissa == 0 && *p == '0')
            continue;
        if (++significant > mostSignificantDigits)
            return false;
        mantissa = mantissa * 10 + uint64_t(*p - '0');
    }
    return true;
}

bool readExponent(const char*& p, const char* end, int& exponent)
{
    if (p == end || (*p != 'e' && *p != 'E'))
        return true;
    ++p;
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+'))
        ++p;
    int digits = 0;
    int value = 0;
    for (; p != end && isDecimalDigit(*p); ++p) {
        if (++digits > mostExponentDigits)
            return false;
        value = value * 10 + (*p - '0');
    }
    exponent = negative ? -value : value;
    return digits > 0;
}

// The common numbers of mesh files, [-]digits[.digits][e[+-]digits], whose
// digits and power of ten a double holds exactly: then one multiplication
// or division rounds just as the full conversion does, in a fraction of
// its time. False for anything else, which the full conversion reads.
bool readPlainDecimal(const char* begin, const char* end, float* out)
{
    const char* p = begin;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    uint64_t mantissa = 0;
    int significant = 0;
    int scale = 0;
    if (!readDigits(p, end, mantissa, significant, nullptr))
        return false;
    if (p != end && *p == '.') {
        ++p;
        if (!readDigits(p, end, mantissa, significant, &scale))
            return false;
    }
    int exponent = 0;
    if (!readExponent(p, end, exponent) || p != end || mantissa > largestExactInteger)
        return false;
    const int power = exponent + scale;
    if (power > largestExactPower || power < -largestExactPower)
        return false;
    double value = double(mantissa);
    value = power >= 0 ? value * exactPowersOfTen[power] : value / exactPowersOfTen[-power];
    // What the float conversion refuses goes the full way, to be refused there.
    if (value > double(FLT_MAX) || (value != 0.0 && float(value) == 0.0f))
        return false;
    *out = negative ? -float(value) : float(value);
    return true;
}

bool isSpaceOrTab(char c)
{
    return c == ' ' || c == '\t';
}

bool endsToken(char c)
{
    return c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
} // namespace

void TextNumberScanner::skipBlanks()
{
    while (isSpaceOrTab(*cursor))
        ++cursor;
}

float TextNumberScanner::readFloat()
{
    const char* end = cursor;
    while (!endsToken(*end))
        ++end;
    float value = 0.0f;
    if (!readPlainDecimal(cursor, end, &value)) {
        bool ok = false;
        // QByteArray's conversion always uses the C locale.
        value = QByteArray::fromRawData(cursor, int(end - cursor)).toFloat(&ok);
        if (!ok)
            return 0.0f;
    }
    cursor = end;
    skipBlanks();
    return value;
}

float TextNumberScanner::readCoordinate()
{
    const char* before = cursor;
    const float value = readFloat();
    if (cursor == before && !endsToken(*cursor))
        return std::numeric_limits<float>::quiet_NaN();
    return value;
}

bool TextNumberScanner::readDecimal(int64_t* value)
{
    const char* p = cursor;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return false;
    int64_t magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        magnitude = magnitude > (INT64_MAX - 9) / 10 ? INT64_MAX : magnitude * 10 + (*p - '0');
    cursor = p;
    *value = negative ? -magnitude : magnitude;
    return true;
}

bool TextNumberScanner::skipPastNextBlank()
{
    while (*cursor != '\0' && !isSpaceOrTab(*cursor))
        ++cursor;
    if (*cursor == '\0')
        return false;
    ++cursor;
    return true;
}
