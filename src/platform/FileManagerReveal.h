#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Shows a file in the desktop's file manager: through the file manager's
// D-Bus interface (org.freedesktop.FileManager1, ShowItems) when one is on
// the session bus, otherwise by opening the file's folder with xdg-open.
// Programs are started with an argument list, never through a shell, so no
// character of the path can change what runs.
class FileManagerReveal
{
public:
    // Starts a program detached; true when it started.
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;

    static constexpr const char* serviceName = "org.freedesktop.FileManager1";
    static constexpr const char* objectPath = "/org/freedesktop/FileManager1";

    // The session bus and a detached process start.
    FileManagerReveal();
    // busConnection: the name of an open D-Bus connection (empty: the session bus).
    FileManagerReveal(const QString& busConnection, Launcher launcher);

    // path must name an existing file; true when a file manager was asked
    // or a program was started.
    bool reveal(const QString& path) const;

    // When set, reveal hands the file to it instead: the window's tests
    // click links without starting a file manager.
    static std::function<bool(const QString& path)> standIn;

private:
    bool fileManagerOnBus_() const;
    bool showItem_(const QString& path) const;

    QString busConnection_;
    Launcher launcher_;
};
