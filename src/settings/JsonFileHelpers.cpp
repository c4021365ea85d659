/*
 * Reads, writes and edits JSON objects held as Qt values. Reading a path copies one level after
 * another into the result, while setting one copies the members down the path, changes the
 * innermost and puts the copies back on the way up. Failure is reported by false alone, with no
 * reason given.
 */
#include "settings/JsonFileHelpers.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <QStringList>

bool readJsonFileAt(const QString& path, QJsonObject& out, bool create)
{
    if (create && !QFile::exists(path)) {
        // This handle closes at the end of the block, which flushes the empty object before the
        // file is opened again for reading.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(QJsonObject()).toJson(QJsonDocument::Indented));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // A file holding valid JSON such as [1] fails here too, before out is touched.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    out = document.object();
    return true;
}

bool jsonObjectAtPath(const QJsonObject& root, const QString& path, QJsonObject& out)
{
    out = root;
    for (const QString& part : path.split('.', Qt::KeepEmptyParts)) {
        if (part.isEmpty())
            continue;
        const QJsonValue member = out.value(part);
        if (!member.isObject())
            return false;
        out = member.toObject();
    }
    return true;
}

bool writeJsonFile(const QString& path, const QJsonObject& object)
{
    if (object.isEmpty())
        return false;
    const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Indented);
    // Leaving the chain below early discards the temporary file, so the old content of path stays.
    QSaveFile file(path);
    // commit() does not see a failure of its own last flush: flush first.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.flush() && file.commit();
}

bool setJsonValueAtPath(QJsonObject& root, const QString& path, const QJsonObject& value)
{
    const QStringList parts = path.split('.', Qt::KeepEmptyParts);
    if (parts.size() == 1) {
        root.insert(parts.first(), value);
        return true;
    }
    if (!root.contains(parts.first()))
        return false;
    // toObject() gives a copy, so the changed member must be inserted again below; for "a.b.c" the
    // copy of b goes back into a, then a into root.
    QJsonObject member = root.value(parts.first()).toObject();
    if (!setJsonValueAtPath(member, parts.mid(1).join('.'), value))
        return false;
    root.insert(parts.first(), member);
    return true;
}
