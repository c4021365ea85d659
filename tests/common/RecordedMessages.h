#pragma once

#include <QString>
#include <QStringList>

#include "settings/MessagePort.h"

// Installed in place of the window's message box for as long as it lives:
// keeps every error and information text ("title: message") instead of
// showing it.
class RecordedMessages : public MessagePort
{
public:
    RecordedMessages() { MessagePort::install(this); }
    ~RecordedMessages() override { MessagePort::install(nullptr); }
    bool showError(const QString& title, const QString& message) override
    {
        errors << title + ": " + message;
        return true;
    }
    bool showInfo(const QString& title, const QString& message, Handler, void*) override
    {
        infos << title + ": " + message;
        return true;
    }
    QStringList errors;
    QStringList infos;
};
