#include "platform/FileManagerReveal.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {
bool startDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

QDBusConnection busNamed(const QString& name)
{
    return name.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(name);
}
} // namespace

FileManagerReveal::FileManagerReveal() : FileManagerReveal(QString(), &startDetached) {}

FileManagerReveal::FileManagerReveal(const QString& busConnection, Launcher launcher)
    : busConnection_(busConnection), launcher_(std::move(launcher))
{
}

std::function<bool(const QString& path)> FileManagerReveal::standIn;

bool FileManagerReveal::reveal(const QString& path) const
{
    const QFileInfo file(path);
    if (!file.isFile())
        return false;
    if (standIn)
        return standIn(file.absoluteFilePath());
    if (fileManagerOnBus_() && showItem_(file.absoluteFilePath()))
        return true;
    return launcher_ && launcher_(QStringLiteral("xdg-open"), {file.absolutePath()});
}

// A file manager that is running, or one the bus starts on demand.
bool FileManagerReveal::fileManagerOnBus_() const
{
    const QDBusConnection bus = busNamed(busConnection_);
    if (!bus.isConnected())
        return false;
    const QString name = QString::fromLatin1(serviceName);
    QDBusConnectionInterface* busInterface = bus.interface();
    if (busInterface && busInterface->isServiceRegistered(name).value())
        return true;
    const QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames"));
    const QDBusReply<QStringList> activatable = bus.call(ask);
    return activatable.isValid() && activatable.value().contains(name);
}

// Asked without waiting for the answer: a file manager started on demand may
// take its time, and nothing here depends on it.
bool FileManagerReveal::showItem_(const QString& path) const
{
    QDBusMessage show = QDBusMessage::createMethodCall(QString::fromLatin1(serviceName), QString::fromLatin1(objectPath),
                                                       QString::fromLatin1(serviceName), QStringLiteral("ShowItems"));
    show << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    return busNamed(busConnection_).send(show);
}
