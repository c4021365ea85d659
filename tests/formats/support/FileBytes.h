#pragma once
// The bytes a format test wrote, read back whole.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace FileBytes {

// Empty when the file cannot be read.
inline QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "<missing>" when the file cannot be read, so that comparing it with what
// should have been written says so.
inline QByteArray contentOrMissing(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace FileBytes
