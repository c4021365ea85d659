#include "settings/ProfilePrintPara.h"

#include <QDebug>
#include <QMutexLocker>

#include "core/NumberText.h"
#include "settings/ConfigSet.h"
#include "settings/MachineParameterProperties.h"
#include "settings/MachineParameterStore.h"

namespace {

// A stored value that is no number reads as 0, as the settings store reads
// it; a value that is there but no number is damage worth a line in the log.
template <typename T, typename Parse>
T numberOrZero(const QString& key, const QString& text, Parse parse)
{
    if (const auto value = parse(text))
        return T(*value);
    if (!text.isEmpty())
        qWarning().noquote() << "print profile value ignored:" << NumberText::notANumber(key, text);
    return T(0);
}

float convertFloat(const QString& key, const QString& text)
{
    return numberOrZero<float>(key, text, NumberText::toFloat);
}

double convertDouble(const QString& key, const QString& text)
{
    return numberOrZero<double>(key, text, NumberText::toDouble);
}

int convertInt(const QString& key, const QString& text)
{
    return numberOrZero<int>(key, text, NumberText::toInt);
}

bool convertIntFlag(const QString& key, const QString& text)
{
    return convertInt(key, text) != 0;
}

bool convertFloatFlag(const QString& key, const QString& text)
{
    return convertFloat(key, text) != 0;
}

QString convertText(const QString&, const QString& text)
{
    return text;
}

// The stored text of one key for the profile.
QString profileValue(ConfigSet* store, const QString& profile, const QString& key)
{
    // A machine-wide key has no profile value: the printer's own value holds.
    if (!MachineParameterProperties::profileParameterKeys().contains(key))
        return MachineParameterStore::read(profile, key, false);
    return store->getMachineConfParaS_Profile(MachineParameterStore::profileKey(profile, key), key);
}

} // namespace

void ProfilePrintPara::loadFromConfig(const QString& profileName)
{
    ConfigSet* store = ConfigSet::getInstance();
    // One consistent record, even when a writer runs meanwhile.
    QMutexLocker lock(&store->mutex);
#define VOLMIRAX_LOAD_FIELD(type, name, conversion)                                                              \
    name = convert##conversion(QStringLiteral(#name), profileValue(store, profileName, QStringLiteral(#name)));
    VOLMIRAX_PROFILE_PRINT_FIELDS(VOLMIRAX_LOAD_FIELD)
#undef VOLMIRAX_LOAD_FIELD
}
