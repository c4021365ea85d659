#pragma once

#include <QByteArray>

// MQTT topic names and filters: "+" stands for one level, "#" (last) for
// any number of levels; topics beginning with "$" are not matched by a
// wildcard in the first level.
class MqttTopicFilter
{
public:
    static bool isValidTopic(const QByteArray& topic);
    static bool isValidFilter(const QByteArray& filter);
    static bool matches(const QByteArray& filter, const QByteArray& topic);
};
