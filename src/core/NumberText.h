#pragma once

#include <QString>

#include <optional>

// Numbers read from text that came from outside the program: a slice file's
// header, a model or settings file, a printer's reply. QString's own
// conversions give 0 for text that is no number, which a reader would take
// for a real 0; these give nothing instead, so that the reader can name the
// field. Infinities and NaN count as no number: no field holds them.
class NumberText
{
public:
    static std::optional<float> toFloat(const QString& text);
    static std::optional<double> toDouble(const QString& text);
    static std::optional<int> toInt(const QString& text);
    static std::optional<qint64> toLongLong(const QString& text);
    static std::optional<quint64> toULongLong(const QString& text);

    // The message part that names the field and what it held:
    // `"layerHeight" is not a number ("abc")`.
    static QString notANumber(const QString& field, const QString& text);
};
