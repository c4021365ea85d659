#pragma once

#include <QHash>
#include <QString>

#include "core/NumberFields.h"

// The numbers of a slice file's text header, a key map read from the file.
// A key the file lacks gives the format's default; a key whose value is no
// number gives 0 and is kept as the first bad key, so that the reader
// refuses the file naming it rather than taking the value for a real 0.
class HeaderNumbers
{
public:
    explicit HeaderNumbers(const QHash<QString, QString>& header) : header_(header) {}

    float toFloat(const char* key, const char* fallback = "0");
    // The value with a unit written behind the number ("12.5ml") removed.
    float toFloatWithUnit(const char* key, const char* unit);
    int toInt(const char* key, const char* fallback = "0");
    uint toUInt(const char* key, const char* fallback = "0");

    bool allNumbers() const { return fields_.allNumbers(); }
    // `"layerHeight" is not a number ("abc")` for the first bad key; empty
    // while every value read was a number.
    const QString& firstBadValue() const { return fields_.firstBad(); }

private:
    QString text_(const char* key, const char* fallback) const;
    template <typename T, typename Parse>
    T parse_(const char* key, const QString& text, Parse parse);

    const QHash<QString, QString>& header_;
    NumberFields fields_;
};
