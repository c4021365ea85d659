#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "settings/CommandRecorderPort.h"

// One recorded user action: a console command name and its argument.
struct CmdRecordItem
{
    QString name;
    QString argument;
    bool mergeable = true;
};

struct CmdRecording
{
    QString name = "record";
    QList<CmdRecordItem> items;
};

// Records user actions as console command lines while a recording runs, so
// that they can be replayed later. Lives on the GUI thread.
class CmdRecord : public QObject, public CommandRecorderPort
{
    Q_OBJECT
public:
    static CmdRecord* getInstance();

    // Appends the action to the current recording; a run of the same command
    // keeps only its last argument, except key=value arguments of different keys.
    void record(const QString& name, const QString& argument, bool mergeable = true) override;

    bool recording = false;
    QList<CmdRecording> recordings; // the current recording is the last one

public slots:
    void startRecord();
    void cancelRecord();

private:
    CmdRecord() = default;
};
