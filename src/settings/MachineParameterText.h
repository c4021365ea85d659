#pragma once

#include <QString>

// How machine parameters cross between their stored text and their typed
// fields. Text that does not parse reads as 0 (false for flags).
class MachineParameterText
{
public:
    // "%1" formatting: general format, six significant digits.
    static QString numberText(double value);
    static QString flagText(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

    static double toDouble(const QString& text) { return text.toDouble(); }
    static float toFloat(const QString& text) { return text.toFloat(); }
    static float toDoubleAsFloat(const QString& text) { return static_cast<float>(text.toDouble()); }
    static int toInt(const QString& text) { return text.toInt(); }
    // A base-10 integer other than 0; "true" or "1.0" are false.
    static bool toFlag(const QString& text) { return text.toInt() != 0; }

    // The same for the value stored under key in a printer's or profile's
    // settings, which come from files: a value that is there but does not
    // parse still reads as 0, and the log names it (and the file, when given).
    static double readDouble(const QString& key, const QString& text, const QString& file = QString());
    static float readFloat(const QString& key, const QString& text, const QString& file = QString());
    static float readDoubleAsFloat(const QString& key, const QString& text);
    static int readInt(const QString& key, const QString& text, const QString& file = QString());
    static bool readFlag(const QString& key, const QString& text) { return readInt(key, text) != 0; }

    // Parses the text into the field; true when the field changed (NaN never equals).
    static bool assignNumber(double& field, const QString& text);
    static bool assignNumber(float& field, const QString& text);

    // A G-code text as stored (quoted, line feeds as "\n") and back.
    static QString gcodeForStore(const QString& text);
    static QString gcodeFromStored(QString text);
};
