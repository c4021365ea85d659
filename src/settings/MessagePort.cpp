#include "settings/MessagePort.h"

#include "platform/PortSlot.h"
#include "settings/SettingsLog.h"

namespace {
PortSlot<MessagePort> messagePortSlot;
} // namespace

MessagePort* MessagePort::instance() { return messagePortSlot.get(); }
void MessagePort::install(MessagePort* port) { messagePortSlot.install(port); }
void MessagePort::installMaker(MessagePort* (*maker)()) { messagePortSlot.installMaker(maker); }
MessagePort::~MessagePort() { messagePortSlot.uninstall(this); }


bool MessagePort::showError(const QString& title, const QString& message)
{
    qCWarning(settingsLog).noquote() << title + ":" << message;
    return false;
}

void MessagePort::showUnsupportedSuffix(const QString& suffix)
{
    qCWarning(settingsLog).noquote() << "unsupported file suffix:" << suffix;
}

void MessagePort::showNoPluginInFolder()
{
    qCWarning(settingsLog).noquote() << "the folder does not contain plugins";
}

bool MessagePort::showQuestion(const QString& title, const QString& message, Handler, void*)
{
    qCWarning(settingsLog).noquote() << title + " (unanswered):" << message;
    return false;
}

bool MessagePort::showYesNo(const QString& title, const QString& message, Handler, Handler, void*)
{
    qCWarning(settingsLog).noquote() << title + " (unanswered):" << message;
    return false;
}

bool MessagePort::showYesNo(const QString& title, const QString& message, Handler, Handler, Handler, void*)
{
    qCWarning(settingsLog).noquote() << title + " (unanswered):" << message;
    return false;
}

bool MessagePort::showYesNoCancel(const QString& title, const QString& message, Handler, Handler, void*)
{
    qCWarning(settingsLog).noquote() << title + " (unanswered):" << message;
    return false;
}

bool MessagePort::showInfo(const QString& title, const QString& message, Handler, void*)
{
    qCInfo(settingsLog).noquote() << title + ":" << message;
    return false;
}

bool MessagePort::askDeleteSupport(Handler, void*)
{
    return false;
}

bool MessagePort::askQuit(Handler, void*)
{
    return false;
}

bool MessagePort::askFactorySetting(Handler, void*)
{
    return false;
}

bool MessagePort::askOutOfBounds(Handler, void*)
{
    return false;
}

void MessagePort::setBtn1Text(const QString&) {}
void MessagePort::setBtn2Text(const QString&) {}
void MessagePort::setBtn3Text(const QString&) {}
