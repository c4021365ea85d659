/*
 * Imports a printer settings file into the current printer. run() loads the file, drops keys that
 * do not suit a printer of another type, in the "add_new_profile" mode turns the content into
 * named profiles, then merges it under the store's mutex and signals the change. Dropping comes
 * before regrouping, so the new profiles are built from the remaining keys. Regrouping already
 * adds imported names to the profileModel of CurrentMachinePara, before the merge is done.
 */
#include "settings/MachineConfigImport.h"

#include <QFileInfo>
#include <QMutexLocker>

#include "settings/ConfigSet.h"
#include "settings/Configuration.h"
#include "settings/CurrentMachinePara.h"
#include "settings/MachineParameterStore.h"
#include "settings/NameSanitizer.h"

namespace {

// Dropped at a type mismatch whatever the current printer shows; machineType is among them, so the
// other printer's type does not reach the merge.
const char* const kAlwaysExcluded[] = {
    "machineType", "__inherit", "machineWidth", "machineDepth", "machineHeight", "bLockXYSizeRatio",
    "resolutionX", "resolutionY", "bShrinkageXYRatio", "projectType", "fillPattern", "fillPatternModel",
    "fillDensity", "gcodeEditable", "gcodeEditVisible", "resinModel", "readFileFormat", "writeFileFormat",
    "zipExportFormat", "defaultSlicerExport", "netSendFileFormat", "supportLang", "bPluginSupport", "bNetSending",
};

void appendAll(QStringList& list, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        list.append(QString::fromLatin1(key));
}

} // namespace

QStringList MachineConfigImport::excludedKeys()
{
    const CurrentMachinePara* m = CurrentMachinePara::getInstance();
    QStringList keys;
    for (const char* key : kAlwaysExcluded)
        keys.append(QString::fromLatin1(key));
    if (!m->isTwoPartEnable)
        appendAll(keys, {"speedDistanceVisible", "bottomLayerLiftHeight2", "normalLayerLiftHeight2",
                         "bottomLayerDropHeight2", "normalLayerDropHeight2", "bottomLayerLiftSpeed2",
                         "normalLayerLiftSpeed2", "bottomLayerDropSpeed2", "normalLayerDropSpeed2"});
    if (!m->bPWMVisible)
        appendAll(keys, {"normalLightIntensityPWM", "bottomLightIntensityPWM", "bPWMVisible"});
    // Hidden anti-aliasing also drops the grey level, level and blur keys, even where their own
    // flags are set. With it visible and only bImageBlurVisible false, bImageBlur goes but
    // minGreyLevel stays.
    const bool antiAliasHidden = !m->bAntiAliasingVisible;
    if (antiAliasHidden)
        appendAll(keys, {"bAntiAliasing", "bAntiAliasingVisible"});
    if (antiAliasHidden || !m->bMinGreyLevelVisible)
        appendAll(keys, {"minGreyLevel"});
    if (antiAliasHidden || !m->bAntiAliasLevelEditable)
        appendAll(keys, {"antiAliasLevel", "bAntiAliasingVisible", "bAntiAliasLevelEditable"});
    if (antiAliasHidden || !m->bImageBlurVisible)
        appendAll(keys, {"bImageBlur", "bAntiAliasingVisible", "bImageBlurVisible"});
    if (antiAliasHidden || !m->bImageBlurPixelEditable)
        appendAll(keys, {"imageBlurPixel", "bAntiAliasingVisible", "bImageBlurPixelEditable"});
    if (!m->bInnerOutterCircleOffsetVisible)
        appendAll(keys, {"innerCircleOffset", "outterCircleOffset", "circleParityDifference",
                         "bInnerOutterCircleOffsetEnable", "bottomInnerCircleOffset",
                         "bInnerOutterCircleOffsetVisible", "bottomOutterCircleOffset"});
    keys.removeDuplicates();
    return keys;
}

// Cuts at the first dot, not the last, then strips the marks around the name:
// "_Fast_50um_profile.v2.cfg" becomes "_Fast_50um_profile", "Fast_50um_profile", "Fast_50um" and,
// before cleaning, "Fast-50um".
QString MachineConfigImport::profileNameFromFile(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    name.truncate(name.indexOf('.') < 0 ? name.size() : name.indexOf('.'));
    if (name.startsWith('_'))
        name.remove(0, 1);
    if (name.endsWith(QLatin1String("_profile")))
        name.chop(8);
    // "@" must go because "@@" separates the name from the key in a profile key.
    name.replace('_', '-').replace('@', '-').replace('#', '-');
    name = NameSanitizer::clean(name);
    return name.isEmpty() ? QStringLiteral("userNewProfile") : name;
}

void MachineConfigImport::removeKeys_(Configuration& imported, const QStringList& keys)
{
    // keys() returns a separate list, so removing entries does not disturb the loop.
    for (const QString& key : imported.values.keys()) {
        if (keys.contains(Configuration::compareKey(key)))
            imported.values.remove(key);
    }
}

QString MachineConfigImport::uniqueImportName_(const QString& name, const QMap<QString, Group>& groups)
{
    // Unique among the printer's profiles and, so that no group of the file
    // is overwritten, among the file's other groups too.
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    const int kept = m->profileModel.size();
    QString unique = m->getUniqueProfileName(name, -1);
    // A candidate that clashes with a group of the file goes into profileModel for a while, so
    // that the next call passes over it.
    while (unique != name && groups.contains(unique)) {
        m->profileModel.append(unique);
        unique = m->getUniqueProfileName(name, -1);
    }
    // Drops the trial names again; the caller appends the chosen one.
    m->profileModel = m->profileModel.mid(0, kept);
    return unique;
}

void MachineConfigImport::regroupAsProfiles_(Configuration& imported, const QString& path)
{
    QMap<QString, Group> groups; // the unnamed group holds the plain keys
    for (auto it = imported.values.constBegin(); it != imported.values.constEnd(); ++it) {
        if (!it.key().startsWith(QLatin1String("@@"))) {
            groups[QString()].insert(it.key(), it.value());
            continue;
        }
        // "@@Fast@@layerHeight" splits into an empty part, "Fast" and "layerHeight"; the empty
        // first part is why three are expected.
        const QStringList parts = it.key().split(QLatin1String("@@"), Qt::KeepEmptyParts);
        // A malformed profile key names no profile and is dropped.
        if (parts.size() == 3)
            groups[parts.at(1)].insert(parts.at(2), it.value());
    }
    const QStringList names = groups.keys();
    // A file with plain keys only becomes one profile named after the file. The plain keys also
    // stay in the unnamed group, where currProfile then points to the new profile.
    if (names == QStringList{QString()}) {
        const QString name = profileNameFromFile(path);
        groups[name] = groups.value(QString());
        groups[QString()].insert("currProfile", name);
    }

    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    for (const QString& name : names) {
        if (name.isEmpty())
            continue;
        QString cleaned = NameSanitizer::clean(name);
        if (cleaned.isEmpty())
            cleaned = QStringLiteral("userNewProfile");
        const QString unique = uniqueImportName_(cleaned, groups);
        if (unique != name) {
            groups[unique] = groups.take(name);
            // currProfile must follow the rename, or it would still hold the name the group had in
            // the file.
            if (groups.value(QString()).value("currProfile") == name)
                groups[QString()].insert("currProfile", unique);
        }
        m->profileModel.append(unique);
    }

    // The content is all in groups by now; the old keys must go, or a renamed profile would appear
    // under both names.
    imported.values.clear();
    for (auto group = groups.constBegin(); group != groups.constEnd(); ++group) {
        for (auto it = group.value().constBegin(); it != group.value().constEnd(); ++it) {
            const QString key =
                group.key().isEmpty() ? it.key() : MachineParameterStore::profileKey(group.key(), it.key());
            imported.values.insert(key, it.value());
        }
    }
}

MachineConfigImport::Result MachineConfigImport::run(const QString& path, const QHash<QString, int>* keyFilter,
                                                     const QString& mode)
{
    ConfigSet* store = ConfigSet::getInstance();
    Configuration imported;
    imported.load(path, &store->factoryMachineConfs, "machineType", false, false);
    Configuration* machine = store->currentMachineConf;
    if (!machine)
        return NoPrinter;

    // A file without a machineType counts as matching, so nothing is dropped from it.
    const QString importedType = imported.values.value("machineType");
    const bool mismatch = !importedType.isEmpty() && importedType != machine->values.value("machineType");
    if (mismatch)
        removeKeys_(imported, excludedKeys());
    if (mode == "add_new_profile")
        regroupAsProfiles_(imported, path);
    // The file's current profile becomes a key part: it must name a profile cleanly.
    auto current = imported.values.find("currProfile");
    // Cleaning waits until after regrouping, which compares currProfile with the file's raw
    // profile names.
    if (current != imported.values.end())
        current.value() = NameSanitizer::clean(current.value());

    {
        QMutexLocker lock(&store->mutex);
        machine->mergeFrom(&imported, true, keyFilter, true, false);
    }
    // Emitted after the lock is released, so directly connected slots do not run with the mutex
    // held by this call.
    emit store->changeMachineSig();
    // TypeMismatch still means that the remaining keys were handed to the merge.
    return mismatch ? TypeMismatch : Merged;
}
