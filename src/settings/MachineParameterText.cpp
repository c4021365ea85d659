#include "settings/MachineParameterText.h"

#include "core/NumberText.h"
#include "settings/SettingsLog.h"

namespace {

template <typename T, typename Parse>
T readOrZero(const QString& key, const QString& text, Parse parse, const QString& file = QString())
{
    if (const auto value = parse(text))
        return T(*value);
    // An empty value is one the settings do not hold.
    if (!text.isEmpty()) {
        const QString where = file.isEmpty() ? QString() : QStringLiteral(" in \"%1\"").arg(file);
        qCWarning(settingsLog).noquote() << "settings value read as 0:" << NumberText::notANumber(key, text) + where;
    }
    return T(0);
}

template <typename T>
bool assignParsed(T& field, T parsed)
{
    // Written as a negated equality so that a NaN on either side counts as a change.
    if (!(parsed == field)) {
        field = parsed;
        return true;
    }
    return false;
}

} // namespace

double MachineParameterText::readDouble(const QString& key, const QString& text, const QString& file)
{
    return readOrZero<double>(key, text, NumberText::toDouble, file);
}

float MachineParameterText::readFloat(const QString& key, const QString& text, const QString& file)
{
    return readOrZero<float>(key, text, NumberText::toFloat, file);
}

float MachineParameterText::readDoubleAsFloat(const QString& key, const QString& text)
{
    return float(readDouble(key, text));
}

int MachineParameterText::readInt(const QString& key, const QString& text, const QString& file)
{
    return readOrZero<int>(key, text, NumberText::toInt, file);
}

QString MachineParameterText::numberText(double value)
{
    return QString("%1").arg(value);
}

bool MachineParameterText::assignNumber(double& field, const QString& text)
{
    return assignParsed(field, toDouble(text));
}

bool MachineParameterText::assignNumber(float& field, const QString& text)
{
    return assignParsed(field, toFloat(text));
}

QString MachineParameterText::gcodeForStore(const QString& text)
{
    QString stored = text;
    stored.replace('\n', QLatin1String("\\n"));
    return '"' + stored + '"';
}

QString MachineParameterText::gcodeFromStored(QString text)
{
    text.remove('"');
    text.remove('\r');
    text.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return text;
}
