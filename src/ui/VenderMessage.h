#pragma once

#include <QObject>
#include <QString>

#include "settings/MessagePort.h"

// The questions of the plug-in installer, on top of the message box. A
// QObject only so that its texts have their own translation context.
class VenderMessage : public QObject
{
    Q_OBJECT
public:
    using Handler = MessagePort::Handler;

    // A new plug-in covers printers of an installed one: keep the installed
    // one (accept) or use the new one (reject)?
    static bool askPluginRepeat(Handler keep, Handler useNew, Handler close, void* userValue);
    // Give up applying the new plug-in?
    static bool askGiveUpPlugin(Handler yes, Handler no, Handler close, void* userValue);
    static bool showMessage(const QString& title, const QString& text);
};
