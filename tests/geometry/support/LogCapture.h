#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the debug lines written while it lives.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();

    const QStringList& lines() const;
    bool contains(const QString& text) const;

private:
    QtMessageHandler previous_;
};
