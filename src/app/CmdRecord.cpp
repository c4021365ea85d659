#include "app/CmdRecord.h"

#include <QStringList>

CmdRecord* CmdRecord::getInstance()
{
    static CmdRecord* instance = new CmdRecord();
    return instance;
}

namespace {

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

void CmdRecord::cancelRecord()
{
    if (!recordings.isEmpty())
        recordings.removeLast();
    recording = false;
}
