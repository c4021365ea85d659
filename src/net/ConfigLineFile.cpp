/*
 * Converts between a list of key and value pairs and a scrambled UTF-8 file. The same scrambling
 * call serves both directions, so it has to undo itself.
 */
#include "net/ConfigLineFile.h"

#include "platform/ConfigScrambler.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

ConfigLineFile::Lines ConfigLineFile::read(const QString& path)
{
    QFile file(path);
    Lines lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    QByteArray bytes = file.readAll();
    scrambleConfigBytes(bytes);
    for (const QString& line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        const int colon = line.indexOf(QLatin1Char(':'));
        // Above 0 rather than 0 or more, so a line with an empty key is dropped too; "a:b:c" gives
        // key "a" and value "b:c".
        if (colon > 0)
            lines.append({line.left(colon), line.mid(colon + 1)});
    }
    return lines;
}

bool ConfigLineFile::write(const QString& path, const Lines& lines)
{
    QString text;
    for (const auto& line : lines)
        text += line.first + QLatin1Char(':') + line.second + QLatin1Char('\n');
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Set before any content is written, so the text is never readable by others.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray bytes = text.toUtf8();
    scrambleConfigBytes(bytes);
    return file.write(bytes) == bytes.size() && file.commit();
}

// The first match wins when a key is repeated.
QString ConfigLineFile::value(const Lines& lines, const QString& key)
{
    for (const auto& line : lines)
        if (line.first == key)
            return line.second;
    return QString();
}
