#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the lines written while it lives, the geometry kernel's debug
// trace among them.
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
