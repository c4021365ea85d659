#pragma once

#include <QJsonObject>
#include <QString>

// Small readers of the web services' answers.
namespace WebServiceJson {

// The value at a dotted path as text ("" for none; numbers in general
// format with six significant digits).
QString lookupJsonPath(const QJsonObject& object, const QString& path);
// "vX.Y.Z" as X * 1000000 + Y * 1000 + Z; 0 without the leading v.
int parseVersionNumber(const QString& version);
// The local date of a time stamp, "yyyy-MM-dd".
QString dateTextFromSeconds(quint64 seconds);

} // namespace WebServiceJson
