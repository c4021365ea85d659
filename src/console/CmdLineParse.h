#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <functional>

#include "console/CmdOptionParser.h"

class QTcpSocket;
struct FileRequestOutcome;

// The command console: drives the program without the mouse through a fixed
// table of named commands (open, transform, slice, save, settings, counts),
// run from a token list, from script files such as the recorder's ".rcd"
// files, or from a client of a TCP port on this machine. Nothing in the
// program creates it; an embedding calls getInstance and drives it.
//
// The port is closed until "@setSocketPort" opens it, and then listens on the
// loopback address only. Each connection must first send, as one line, the
// token that opening the port showed to the user; until then it receives
// nothing and runs nothing, and a wrong token closes it. Commands run on the
// thread that made the console (the GUI thread); commands that wait for the
// job queue keep that thread's events flowing and give up after
// waitTimeoutMs, skipping the rest of their command line.
class CmdLineParse : public QThread
{
    Q_OBJECT
public:
    // A command's work; it takes the command's value.
    using Handler = std::function<void(const QString& value)>;

    static constexpr int kWaitTimeoutMs = 10 * 60 * 1000;
    static constexpr int kPollIntervalMs = 100;
    // A client line longer than this without a line feed closes the client.
    static constexpr int kMaxClientLineBytes = 1 << 20;
    // A client that has not shown the token by then is closed; before it
    // has, its line may not be much longer than a token.
    static constexpr int kTokenWaitMs = 2000;
    static constexpr int kMaxTokenLineBytes = 256;
    // Clients that have shown the token, at once; more are refused.
    static constexpr int kMaxConnections = 8;
    // Connections still waiting for their token, at once: a new one takes
    // the place of the oldest, so connections that never show a token
    // cannot shut out a client that does.
    static constexpr int kMaxWaitingConnections = 4;

    static CmdLineParse* getInstance();
    ~CmdLineParse() override;

    // Registers the handler and its option (help text, value name, default).
    void addCommand(const QString& name, Handler handler, const QString& valueName, const QString& description,
                    const QString& defaultValue = QString());
    // Runs one command line already cut into tokens. A line that arrives
    // while another runs (during one of its waits) runs after it.
    void exec(const QStringList& tokens);
    // Runs every line of a script file in order.
    void runScriptFile(const QString& path);

    // The token a client must send first; empty while the port is closed.
    QString socketToken() const { return token; }
    // The log file "@setLogFile" chose; empty when none was chosen.
    static QString consoleLogPath();
    // Installed by "@setLogFile" and "@setSocketPort": like the program's
    // handler, and also sends every line to the authenticated client.
    static void consoleMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

    CmdOptionParser parser;
    QStringList arguments;
    QTimer runTimer;
    QTcpServer server;
    // The authenticated client that receives the log.
    QPointer<QTcpSocket> client;
    QHash<QString, Handler> handlers;
    int waitTimeoutMs = kWaitTimeoutMs;

public slots:
    // Runs `arguments`, then ends the event loop unless the port is open.
    void _run();
    void newConnection();
    void clientDisconnected();
    void clientconnected();
    void readyRead();
    void displayServerError(QAbstractSocket::SocketError error);

protected:
    void run() override;

private:
    // What a connection has sent of its current line, and whether it has
    // shown the token.
    struct Connection
    {
        QByteArray pending;
        bool authenticated = false;
        // Order of arrival, to find the oldest waiting connection.
        quint64 arrival = 0;
    };

    CmdLineParse();
    void registerCommands_();
    void registerSettingsCommands_();
    void registerSceneCommands_();
    void registerSupportCommands_();
    void registerOperationCommands_();

    void runTokens_(const QStringList& tokens);
    // Runs the lines the connection has sent in full; false once it is gone.
    bool runCompleteLines_(QTcpSocket* socket);
    void receiveLine_(QTcpSocket* socket, const QByteArray& line);
    void dropConnection_(QTcpSocket* socket);
    // Deletes the socket later, once no command line runs.
    void releaseSocket_(QTcpSocket* socket);
    void closeIfNoToken_(QTcpSocket* socket);
    void makeRoomForWaiting_();
    int countConnections_(bool authenticated) const;
    bool lineTooLong_(QTcpSocket* socket) const;
    void setClient_(QTcpSocket* socket);
    void sendToClient_(const QString& line);
    void openSocket_(const QString& port);
    void installConsoleHandler_();
    static void setConsoleLogPath_(const QString& path);
    static void closeSettingsLog_();

    // Polls the job queue until it is idle (seen twice in a row, so that the
    // completions the finished jobs posted have run); false after the time-out.
    bool waitForJobs_(const QString& what);
    // Keeps events flowing for that long.
    void pause_(int ms);
    // The completion of "@saveFile": a failed save is logged.
    static void logFailedSave_(const FileRequestOutcome& outcome);
    // A user operation of ToolsProxy, entered in the undo list.
    void runOperation_(const QString& name, const QString& type, const QString& value);
    // Logs a clear message unless the value has count comma-separated parts
    // (at least count when orMore).
    bool expectParts_(const QString& command, const QString& value, int count, bool orMore, const QString& form);

    // Commands with more than a line of work.
    void setLogFile_(const QString& value);
    void setConfigDir_(const QString& value);
    void exportMachinePara_(const QString& value);
    void importSettings_(const QString& command, const QString& value, const QHash<QString, int>* keys,
                         const QString& mode);
    void setMachineCfg_(const QString& value);
    void setSupportCfg_(const QString& value);
    void setGlobalCfg_(const QString& value);
    void getCfg_(const QString& value);
    void createMachineIfNotExist_(const QString& value);
    void showOpenedFileName_(const QString& value);
    void removeFile_(const QString& value);
    void selectModel_(const QString& value);
    void logSupportCount_(const char* label, int partType);
    void digHole_(const QString& value);
    void timed_(const QString& label, const std::function<void()>& work, bool waits);

    QHash<QTcpSocket*, Connection> connections;
    quint64 arrivals = 0;
    QString token;
    bool busy = false;
    // _run came while a line waited: the program ends once that has run.
    bool quitWhenDone = false;
    // A wait gave up: the rest of the current line (and script) is skipped.
    bool lineAborted = false;
    QList<QStringList> queuedLines;
    // Sockets closed while a line ran, deleted when it has ended.
    QList<QPointer<QTcpSocket>> socketsToRelease;
    // Script files being run, so that a script cannot run itself forever.
    QSet<QString> runningScripts;
};
