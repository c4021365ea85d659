#include "platform/ProcessList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString ProcessList::executableNameOf_(const QString& processFolder)
{
    // The link names the file that was started; processes of other users
    // hide it, so their first argument is taken instead.
    const QString target = QFileInfo(processFolder + QStringLiteral("/exe")).symLinkTarget();
    if (!target.isEmpty())
        return QFileInfo(target).fileName();
    QFile cmdline(processFolder + QStringLiteral("/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray arguments = cmdline.read(4096);
    const QByteArray first = arguments.left(arguments.indexOf('\0'));
    return QFileInfo(QString::fromLocal8Bit(first)).fileName();
}

QStringList ProcessList::idsOfProgram(const QString& exeFileName, bool* available)
{
    QStringList ids;
    QDir proc(QStringLiteral("/proc"));
    const bool readable = proc.exists() && QFileInfo::exists(QStringLiteral("/proc/self"));
    if (available)
        *available = readable;
    if (!readable)
        return ids;
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        entry.toLongLong(&isNumber);
        if (!isNumber)
            continue;
        const QString name = executableNameOf_(proc.filePath(entry));
        if (!name.isEmpty() && name.compare(exeFileName, Qt::CaseInsensitive) == 0)
            ids.append(entry);
    }
    return ids;
}
