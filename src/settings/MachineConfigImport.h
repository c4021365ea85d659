#pragma once

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

class Configuration;

// Merges a ".cfg" settings file into the current printer: whole settings,
// support presets or, in the profile mode, profiles added under names that
// do not collide with the printer's. A file of another printer type brings
// only its print options, not what describes the machine.
class MachineConfigImport
{
public:
    enum Result { NoPrinter, Merged, TypeMismatch };

    // keyFilter: the keys taken (all when null); mode "add_new_profile"
    // adds the file's profiles. Emits the store's changeMachineSig after
    // merging, so the current printer is read again.
    static Result run(const QString& path, const QHash<QString, int>* keyFilter, const QString& mode);

    // The keys a file of another printer type must not change.
    static QStringList excludedKeys();
    // The profile name for a file of plain keys: "_Resin_A_profile.cfg" gives "Resin-A".
    static QString profileNameFromFile(const QString& path);

private:
    using Group = QMap<QString, QString>;
    static void removeKeys_(Configuration& imported, const QStringList& keys);
    static void regroupAsProfiles_(Configuration& imported, const QString& path);
    static QString uniqueImportName_(const QString& name, const QMap<QString, Group>& groups);
};
