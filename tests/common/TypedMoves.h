#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include "tools/ToolsProxy.h"

// Types a new place for the shown model on one axis at every turn of the
// event loop once started, between two values, as a user editing the panel
// while a job reads the model. count() tells whether any move came at all.
class TypedMoves
{
public:
    TypedMoves(const QString& axis, double first, double second)
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this, axis, first, second] {
            const double value = ++count_ % 2 ? first : second;
            ToolsProxy::getInstance()->doOperation(QStringLiteral("transform"), axis, QString::number(value), false);
        });
    }

    void start() { timer_.start(); }
    void stop() { timer_.stop(); }
    int count() const { return count_; }

private:
    QTimer timer_;
    int count_ = 0;
};
