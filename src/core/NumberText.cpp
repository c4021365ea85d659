/*
 * Each conversion runs QString's own parser and passes the value with its success flag to checked,
 * which turns a failure into nullopt. Text with trailing letters, such as "12abc", fails as a
 * whole.
 */
#include "core/NumberText.h"

#include <cmath>

namespace {

template <typename T>
std::optional<T> checked(T value, bool ok)
{
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<float> NumberText::toFloat(const QString& text)
{
    bool ok = false;
    const float value = text.toFloat(&ok);
    // Qt reads "inf" and "nan" with ok set to true, so the finite test is what refuses them.
    return checked(value, ok && std::isfinite(value));
}

std::optional<double> NumberText::toDouble(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return checked(value, ok && std::isfinite(value));
}

std::optional<int> NumberText::toInt(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return checked(value, ok);
}

std::optional<qint64> NumberText::toLongLong(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return checked(value, ok);
}

std::optional<quint64> NumberText::toULongLong(const QString& text)
{
    bool ok = false;
    const quint64 value = text.toULongLong(&ok);
    return checked(value, ok);
}

QString NumberText::notANumber(const QString& field, const QString& text)
{
    // A damaged file can hold a whole line of garbage in one value.
    const int shown = 40;
    const QString value = text.size() > shown ? text.left(shown) + QStringLiteral("...") : text;
    // The two-argument arg fills both places in one pass, so a "%2" inside the field name stays as
    // it is.
    return QStringLiteral("\"%1\" is not a number (\"%2\")").arg(field, value);
}
