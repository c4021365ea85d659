#include "net/MqttTopicFilter.h"

#include <QList>

bool MqttTopicFilter::isValidTopic(const QByteArray& topic)
{
    return !topic.isEmpty() && !topic.contains('+') && !topic.contains('#');
}

bool MqttTopicFilter::isValidFilter(const QByteArray& filter)
{
    if (filter.isEmpty())
        return false;
    const QList<QByteArray> levels = filter.split('/');
    for (int i = 0; i < levels.size(); ++i) {
        const QByteArray& level = levels.at(i);
        if (level.contains('#') && (level != "#" || i != levels.size() - 1))
            return false;
        if (level.contains('+') && level != "+")
            return false;
    }
    return true;
}

bool MqttTopicFilter::matches(const QByteArray& filter, const QByteArray& topic)
{
    const QList<QByteArray> want = filter.split('/');
    const QList<QByteArray> have = topic.split('/');
    if (topic.startsWith('$') && (want.first() == "+" || want.first() == "#"))
        return false;
    for (int i = 0; i < want.size(); ++i) {
        if (want.at(i) == "#")
            return true;
        if (i >= have.size())
            return false;
        if (want.at(i) != "+" && want.at(i) != have.at(i))
            return false;
    }
    return want.size() == have.size();
}
