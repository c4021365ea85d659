#pragma once

#include <QHash>
#include <QString>

#include <functional>

// Runs a one-line text command through the handler named by its first word
// and returns the handler's text answer. The one built-in handler, "wmic",
// runs the command line as a process and returns its output cleaned down to
// one line. Used by one thread at a time.
class CmdRunAnalysis
{
public:
    // Takes the whole command text.
    using Handler = std::function<QString(const QString&)>;

    // How long a query process may run before it is stopped.
    static constexpr int kQueryTimeoutMs = 30000;

    CmdRunAnalysis();

    // Replaces a handler of the same name.
    void registerCommand(const QString& name, Handler handler);
    // The handler's answer; empty when no handler has the command's name.
    QString run(const QString& command) const;

    // Starts the command (split like a shell-less command line), waits for it
    // at most queryTimeoutMs and returns its standard output without the
    // heading named by the command's last word, line breaks and hyphens.
    QString runSystemQuery(const QString& command) const;
    // That cleaning, applied to a process output.
    static QString cleanQueryOutput(const QString& command, QString output);

    int queryTimeoutMs = kQueryTimeoutMs;

private:
    QHash<QString, Handler> handlers;
};
