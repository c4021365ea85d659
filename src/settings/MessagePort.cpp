#include "settings/MessagePort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<MessagePort> slot;
} // namespace

MessagePort* MessagePort::instance() { return slot.get(); }
void MessagePort::install(MessagePort* port) { slot.install(port); }
void MessagePort::installMaker(MessagePort* (*maker)()) { slot.installMaker(maker); }
MessagePort::~MessagePort() { slot.uninstall(this); }

#include <QDebug>

bool MessagePort::showError(const QString& title, const QString& message)
{
    qWarning().noquote() << title + ":" << message;
    return false;
}

void MessagePort::showUnsupportedSuffix(const QString& suffix)
{
    qWarning().noquote() << "unsupported file suffix:" << suffix;
}

bool MessagePort::showYesNo(const QString& title, const QString& message, Handler, Handler, void*)
{
    qWarning().noquote() << title + " (unanswered):" << message;
    return false;
}

bool MessagePort::showYesNoCancel(const QString& title, const QString& message, Handler, Handler, void*)
{
    qWarning().noquote() << title + " (unanswered):" << message;
    return false;
}

bool MessagePort::askDeleteSupport(Handler, void*)
{
    return false;
}

bool MessagePort::showInfo(const QString& title, const QString& message, Handler, void*)
{
    qInfo().noquote() << title + ":" << message;
    return false;
}

void MessagePort::setBtn1Text(const QString&) {}
