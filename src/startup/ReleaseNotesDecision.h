#pragma once

#include <QObject>
#include <QString>

#include "app/UpdateDialogPort.h"

class CheckUpdate;
class ConfigSet;
class PcInfo;

// The update check's dialog for the shell: whether it opens once the main
// window has loaded (while the web services are on: for a newer release when
// the user checks at start, and once with the notes of a version run for the
// first time, when it has notes), and the command that shows or hides it.
class ReleaseNotesDecision : public QObject, public UpdateDialogPort
{
    Q_OBJECT
public:
    // The version as "lastVersion" stores it.
    static constexpr const char* runningVersion = "v1.9.5";

    ReleaseNotesDecision(PcInfo* machine, CheckUpdate* update, ConfigSet* store, QObject* parent = nullptr);

    void decide();
    void toggleUpdateDialog() override;

private:
    PcInfo* machine_;
    CheckUpdate* update_;
    ConfigSet* store_;
};
