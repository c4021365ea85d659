#pragma once

#include <QJsonObject>
#include <QString>

// Reads a JSON object from a file; with create set, a missing file is first
// created holding an empty object. False (out unchanged) when no object was read.
[[nodiscard]] bool readJsonFileAt(const QString& path, QJsonObject& out, bool create);

// Walks dotted member names ("a.b.c"; empty parts are skipped) down from root.
// False when a member is missing or no object; out then holds the object reached.
bool jsonObjectAtPath(const QJsonObject& root, const QString& path, QJsonObject& out);

// Writes the object in indented form through a temporary file. An empty
// object writes nothing and gives false.
[[nodiscard]] bool writeJsonFile(const QString& path, const QJsonObject& object);

// Sets the member at the dotted path to value. Intermediate members must
// exist (a non-object one becomes an object); nothing changes on false.
bool setJsonValueAtPath(QJsonObject& root, const QString& path, const QJsonObject& value);
