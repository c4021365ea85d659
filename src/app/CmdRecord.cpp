/*
 * Collects console commands into a list of recordings and turns them into text lines. startRecord
 * appends an empty recording and sets the flag that record checks; stopRecord and saveAll clear
 * the flag and open a dialog, keeping the recordings so that a save call can still write them.
 * Both save methods go through saveRecordings_.
 */
#include "app/CmdRecord.h"

#include "console/CmdOptionParser.h"
#include "app/AppLog.h"
#include "settings/FileDialogPort.h"

#include <QSaveFile>
#include <QStringList>

CmdRecord* CmdRecord::getInstance()
{
    static CmdRecord* instance = new CmdRecord();
    return instance;
}

namespace {

// Tells whether the new argument may overwrite the last: x=1 then x=2 gives true, x=1 then y=2
// false. If either lacks an equals sign, it may.
bool replacesArgument(const QString& previous, const QString& next)
{
    if (!previous.contains('=') || !next.contains('='))
        return true;
    return previous.split('=').first() == next.split('=').first();
}

} // namespace

void CmdRecord::record(const QString& name, const QString& argument, bool mergeable)
{
    if (!recording || recordings.isEmpty())
        return;
    QList<CmdRecordItem>& items = recordings.last().items;
    // Only the newest item is compared, so x=1, y=2, x=3 stays three items. The flag tested is
    // that of the stored item, not the new call's.
    if (!items.isEmpty() && items.last().mergeable && items.last().name == name
        && replacesArgument(items.last().argument, argument)) {
        items.last().argument = argument;
        return;
    }
    items.append({name, argument, mergeable});
}

void CmdRecord::startRecord()
{
    recordings.append(CmdRecording());
    recording = true;
}

void CmdRecord::stopRecord()
{
    recording = false;
    FileDialogPort::instance()->show(QStringLiteral("save_record_cmd"));
}

void CmdRecord::cancelRecord()
{
    if (!recordings.isEmpty())
        recordings.removeLast();
    recording = false;
}

void CmdRecord::saveAll()
{
    recording = false;
    FileDialogPort::instance()->show(QStringLiteral("save_all_record_cmd"));
}

// --- the ".rcd" file ---------------------------------------------------------

QString CmdRecord::commandLine(const CmdRecording& recording)
{
    QString line;
    for (const CmdRecordItem& item : recording.items) {
        // A command with a value is an "@" option of the console.
        const bool needsAt = !item.argument.isEmpty() && !item.name.startsWith(QLatin1Char('@'));
        // An item named open becomes --@open and its quoted value, or just --open without an
        // argument; a name already starting with @ gets no second one.
        line += (needsAt ? QStringLiteral("--@%1 ") : QStringLiteral("--%1 ")).arg(item.name);
        if (!item.argument.isEmpty())
            line += CmdOptionParser::quoteValue(item.argument) + QLatin1Char(' ');
    }
    return line + QLatin1Char('\n');
}

void CmdRecord::writeRecording(QIODevice* device, const CmdRecording& recording)
{
    device->write(commandLine(recording).toUtf8());
}

bool CmdRecord::saveRecordings_(const QString& path, const QList<CmdRecording>& which) const
{
    // Returns before the file is opened, so an empty list leaves an existing file alone.
    if (which.isEmpty())
        return false;
    // Written aside and put in place only when complete: a failed save
    // leaves an older file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(appLog) << "cannot write the record file" << path << file.errorString();
        return false;
    }
    for (const CmdRecording& one : which)
        writeRecording(&file, one);
    // commit also fails after an earlier write error, so this check covers the writes above too.
    if (!file.commit()) {
        qCWarning(appLog) << "cannot write the record file" << path << file.errorString();
        return false;
    }
    return true;
}

bool CmdRecord::saveRecordToFile(const QString& path)
{
    if (recordings.isEmpty())
        return false;
    return saveRecordings_(path, {recordings.last()});
}

bool CmdRecord::saveAllRecordsToFile(const QString& path)
{
    return saveRecordings_(path, recordings);
}
