#pragma once

#include <QString>
#include <QStringList>

// Reads and writes the current printer's parameters in the settings store.
// A per-profile parameter lives under its profile key and, mirroring the
// current profile, under its plain key; a machine-wide one only under its
// plain key, so no profile ever takes it over.
class MachineParameterStore
{
public:
    static QString profileKey(const QString& profile, const QString& key);

    // The value for the profile. A per-profile value missing from the
    // profile is seeded from the printer's inherited value; the plain key
    // is brought in step. "not initial" without a current printer.
    static QString read(const QString& profile, const QString& key, bool perProfile);
    // The profile's list, else the printer's, else "undefined", split at ",".
    static QStringList readList(const QString& profile, const QString& key);
    static bool readGlobalFlag(const QString& key);

    // Stores the text as given, with command recording.
    static void write(const QString& profile, const QString& key, const QString& value, bool perProfile);
};
