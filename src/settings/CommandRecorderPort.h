#pragma once

#include <QString>

// The recorder of user actions as the layers below the window feed it. The
// recorder (CmdRecord) implements it and is installed at start-up; until then
// nothing is recorded and nothing is saved.
class CommandRecorderPort
{
public:
    static CommandRecorderPort* instance();
    static void install(CommandRecorderPort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(CommandRecorderPort* (*maker)());

    virtual ~CommandRecorderPort();

    // Appends the action to the current recording, when one runs.
    virtual void record(const QString& name, const QString& argument, bool mergeable = true);
    // Write the last recording, or every recording, as a ".rcd" command
    // file (one line per recording); false when nothing was written.
    [[nodiscard]] virtual bool saveRecordToFile(const QString& path);
    [[nodiscard]] virtual bool saveAllRecordsToFile(const QString& path);
};
