#include "settings/MachineParameterText.h"

namespace {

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
