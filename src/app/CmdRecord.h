#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "settings/CommandRecorderPort.h"

class QIODevice;

// One recorded user action: a console command name and its argument.
struct CmdRecordItem
{
    QString name;
    QString argument;
    // A following record of the same name may overwrite this one.
    bool mergeable = true;
};

struct CmdRecording
{
    QString name = "record";
    QList<CmdRecordItem> items;
};

// Records user actions as console command lines while a recording runs, so
// that they can be saved as a ".rcd" file and replayed by the console's
// "@runScriptFile". Lives on the GUI thread.
class CmdRecord : public QObject, public CommandRecorderPort
{
    Q_OBJECT
public:
    static CmdRecord* getInstance();

    // Appends the action to the current recording; a run of the same command
    // keeps only its last argument, except key=value arguments of different keys.
    void record(const QString& name, const QString& argument, bool mergeable = true) override;

    // The last recording, or every recording oldest first, one line each;
    // false when there is no recording or the file could not be written.
    [[nodiscard]] bool saveRecordToFile(const QString& path) override;
    [[nodiscard]] bool saveAllRecordsToFile(const QString& path) override;
    // Writes one recording as one command line, ended by a line feed.
    static void writeRecording(QIODevice* device, const CmdRecording& recording);
    static QString commandLine(const CmdRecording& recording);

    bool recording = false;
    QList<CmdRecording> recordings; // the current recording is the last one

public slots:
    // Begins a new recording; an earlier one stays as it is.
    void startRecord();
    // Ends recording and asks where to save the last recording.
    void stopRecord();
    // Drops the last recording and ends recording.
    void cancelRecord();
    // Ends recording and asks where to save all recordings.
    void saveAll();

private:
    CmdRecord() = default;
    [[nodiscard]] bool saveRecordings_(const QString& path, const QList<CmdRecording>& which) const;
};
