#include "formats/HeaderNumbers.h"

#include "core/NumberText.h"

#include <limits>

QString HeaderNumbers::text_(const char* key, const char* fallback) const
{
    return header_.value(QLatin1String(key), QLatin1String(fallback));
}

template <typename T, typename Parse>
T HeaderNumbers::parse_(const char* key, const QString& text, Parse parse)
{
    return fields_.read<T>(QLatin1String(key), text, parse);
}

float HeaderNumbers::toFloat(const char* key, const char* fallback)
{
    return parse_<float>(key, text_(key, fallback), NumberText::toFloat);
}

float HeaderNumbers::toFloatWithUnit(const char* key, const char* unit)
{
    return parse_<float>(key, text_(key, "0").remove(QLatin1String(unit)), NumberText::toFloat);
}

int HeaderNumbers::toInt(const char* key, const char* fallback)
{
    return parse_<int>(key, text_(key, fallback), NumberText::toInt);
}

uint HeaderNumbers::toUInt(const char* key, const char* fallback)
{
    return parse_<uint>(key, text_(key, fallback), [](const QString& text) -> std::optional<quint64> {
        const auto value = NumberText::toULongLong(text);
        if (!value || *value > quint64(std::numeric_limits<uint>::max()))
            return std::nullopt;
        return value;
    });
}
