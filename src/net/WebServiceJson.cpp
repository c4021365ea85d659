#include "net/WebServiceJson.h"

#include <QDateTime>
#include <QJsonArray>
#include <QStringList>

namespace WebServiceJson {

QString lookupJsonPath(const QJsonObject& object, const QString& path)
{
    const QStringList segments = path.split(QLatin1Char('.'));
    QJsonObject current = object;
    for (int i = 0; i + 1 < segments.size(); ++i) {
        if (!current.contains(segments.at(i)))
            continue;
        const QJsonValue value = current.value(segments.at(i));
        if (value.isObject()) {
            current = value.toObject();
        } else if (value.isArray()) {
            for (const QJsonValue& element : value.toArray()) {
                if (element.isObject() && element.toObject().contains(segments.at(i + 1))) {
                    current = element.toObject();
                    break;
                }
            }
        }
    }
    const QJsonValue last = current.value(segments.last());
    if (last.isString())
        return last.toString();
    if (last.isDouble())
        return QString::number(last.toDouble(), 'g', 6);
    return QString();
}

int parseVersionNumber(const QString& version)
{
    if (!version.startsWith(QLatin1Char('v')) && !version.startsWith(QLatin1Char('V')))
        return 0;
    const QStringList parts = version.mid(1).split(QLatin1Char('.'));
    int result = 0;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int part = i < parts.size() ? parts.at(i).toInt(&ok) : 0;
        result = result * 1000 + (ok ? part : 0);
    }
    return result;
}

QString dateTextFromSeconds(quint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(qint64(seconds)).toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace WebServiceJson
