#pragma once

#include <QString>

// Reads the numbers of one text from outside the program field by field
// and keeps the first field whose text is no number, so that the reader can
// refuse the text naming it.
class NumberFields
{
public:
    // The number parse finds in the text, or 0 when it finds none.
    template <typename T, typename Parse>
    T read(const QString& field, const QString& text, Parse parse)
    {
        if (const auto value = parse(text))
            return T(*value);
        noteBad_(field, text);
        return T(0);
    }

    bool allNumbers() const { return firstBad_.isEmpty(); }
    // `"layerHeight" is not a number ("abc")` for the first bad field;
    // empty while every field read was a number.
    const QString& firstBad() const { return firstBad_; }

private:
    void noteBad_(const QString& field, const QString& text);

    QString firstBad_;
};
