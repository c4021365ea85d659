/*
 * Fills a ProfilePrintPara from the settings store. For each row of the field table the stored
 * text is fetched by profileValue, then turned into the field's type by the converter the row
 * names, all under the store's mutex.
 */
#include "settings/ProfilePrintPara.h"

#include <QMutexLocker>

#include "settings/ConfigSet.h"
#include "settings/MachineParameterProperties.h"
#include "settings/MachineParameterStore.h"
#include "settings/MachineParameterText.h"

namespace {

// The converters share one signature, so the load macro can choose between them by name alone.
float convertFloat(const QString& key, const QString& text)
{
    return MachineParameterText::readFloat(key, text);
}

double convertDouble(const QString& key, const QString& text)
{
    return MachineParameterText::readDouble(key, text);
}

int convertInt(const QString& key, const QString& text)
{
    return MachineParameterText::readInt(key, text);
}

bool convertIntFlag(const QString& key, const QString& text)
{
    return MachineParameterText::readFlag(key, text);
}

bool convertFloatFlag(const QString& key, const QString& text)
{
    // Any number other than zero is true, so a stored "0.5" counts as set.
    return MachineParameterText::readFloat(key, text) != 0;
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
// The row (bool, isZIDUV, FloatFlag) becomes isZIDUV = convertFloatFlag("isZIDUV", ...). The key
// is the field's own name, so both change together.
#define VOLMIRAX_LOAD_FIELD(type, name, conversion)                                                              \
    name = convert##conversion(QStringLiteral(#name), profileValue(store, profileName, QStringLiteral(#name)));
    VOLMIRAX_PROFILE_PRINT_FIELDS(VOLMIRAX_LOAD_FIELD)
#undef VOLMIRAX_LOAD_FIELD
}
