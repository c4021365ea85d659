#include "io/TextNumberScanner.h"

#include <QByteArray>

#include <climits>

namespace {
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
    bool ok = false;
    // QByteArray's conversion always uses the C locale.
    const float value = QByteArray::fromRawData(cursor, int(end - cursor)).toFloat(&ok);
    if (!ok)
        return 0.0f;
    cursor = end;
    skipBlanks();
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
