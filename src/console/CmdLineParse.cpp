// The console's machinery: running command lines, waiting, the TCP port
// and the message handler. The command table is in CmdLineParseCommands.cpp.
#include "console/CmdLineParse.h"

#include "console/ConsoleLog.h"
#include "core/NumberText.h"
#include "jobs/JobSequence.h"
#include "settings/ConfigSet.h"
#include "ui/MyMessageDialog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QMutex>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTextStream>

#include <atomic>
#include <cstdio>
#include <utility>

namespace {

// Serialises the handler's writes to standard output and the log file.
QBasicMutex consoleLogMutex;
QString consoleLogFile;
// The console while it exists; messages after its end go nowhere but out.
std::atomic<CmdLineParse*> liveConsole{nullptr};
// An authenticated client listens: only then do messages travel to it.
std::atomic<bool> clientListens{false};

QString newToken()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString text;
    for (quint32 word : words)
        text += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
    return text;
}

// Compares without stopping at the first difference.
bool sameSecret(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

CmdLineParse* CmdLineParse::getInstance()
{
    static CmdLineParse console;
    return &console;
}

CmdLineParse::CmdLineParse()
{
    // displayServerError takes the error type through queued connections too.
    qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
    liveConsole = this;
    runTimer.setSingleShot(true);
    connect(&runTimer, &QTimer::timeout, this, &CmdLineParse::_run);
    registerCommands_();
}

CmdLineParse::~CmdLineParse()
{
    liveConsole = nullptr;
    server.close();
    // The sockets are children and would go after the members: their
    // disconnected signal would then reach a connection table already gone.
    for (QTcpSocket* socket : connections.keys()) {
        socket->disconnect(this);
        delete socket;
    }
    connections.clear();
}

void CmdLineParse::addCommand(const QString& name, Handler handler, const QString& valueName,
                              const QString& description, const QString& defaultValue)
{
    handlers.insert(name, std::move(handler));
    parser.addOption(name, description, valueName, defaultValue);
}

// --- running ----------------------------------------------------------------

void CmdLineParse::exec(const QStringList& tokens)
{
    if (busy) {
        queuedLines.append(tokens);
        return;
    }
    busy = true;
    queuedLines.append(tokens);
    while (!queuedLines.isEmpty()) {
        lineAborted = false;
        runTokens_(queuedLines.takeFirst());
    }
    busy = false;
    const QList<QPointer<QTcpSocket>> released = std::exchange(socketsToRelease, {});
    for (const QPointer<QTcpSocket>& socket : released)
        if (socket)
            socket->deleteLater();
    if (quitWhenDone && !server.isListening()) {
        quitWhenDone = false;
        QCoreApplication::quit();
    }
}

void CmdLineParse::runTokens_(const QStringList& tokens)
{
    parser.parse(tokens);
    // A copy: a script run by one of the commands parses lines of its own.
    const QList<CmdOptionParser::ParsedOption> commands = parser.parsedOptions;
    // Info, not trace: the console's client hears which commands it ran.
    qCInfo(consoleLog) << "argvList" << tokens;
    for (const CmdOptionParser::ParsedOption& command : commands) {
        qCInfo(consoleLog) << "exec " << command.first << command.second;
        const Handler handler = handlers.value(command.first);
        if (handler)
            handler(command.second);
        if (lineAborted)
            return;
    }
}

void CmdLineParse::runScriptFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        qCWarning(consoleLog) << QStringLiteral("Error:%1 file is not existed!").arg(path);
        return;
    }
    const QString key = info.canonicalFilePath();
    if (runningScripts.contains(key)) {
        qCWarning(consoleLog) << "   Error: the script" << path
                              << "is already running; it is not run again from itself";
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    runningScripts.insert(key);
    QTextStream in(&file);
    in.setCodec("UTF-8");
    while (!in.atEnd() && !lineAborted) {
        // The line end is no part of the command line.
        const QString line = in.readLine();
        if (!line.trimmed().isEmpty())
            runTokens_(CmdOptionParser::splitCommandLine(line));
    }
    runningScripts.remove(key);
}

void CmdLineParse::_run()
{
    if (busy) {
        // Runs after the line that is waiting now; the program ends after it.
        quitWhenDone = true;
        exec(QStringList(arguments));
        return;
    }
    exec(QStringList(arguments));
    if (!server.isListening())
        QCoreApplication::quit();
}

void CmdLineParse::run()
{
    _run();
}

// --- waiting ----------------------------------------------------------------

bool CmdLineParse::waitForJobs_(const QString& what)
{
    JobSequence* queue = JobSequence::getInstance();
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kPollIntervalMs);
    int idleSeen = 0;
    bool timedOut = false;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        idleSeen = queue->isIdle() ? idleSeen + 1 : 0;
        if (idleSeen >= 2) {
            loop.quit();
        } else if (clock.elapsed() >= waitTimeoutMs) {
            timedOut = true;
            loop.quit();
        }
    });
    poll.start();
    loop.exec();
    if (!timedOut)
        return true;
    qCWarning(consoleLog)
        << QStringLiteral("   Error: %1 did not finish within %2 s; the rest of the command line is skipped")
               .arg(what)
               .arg(waitTimeoutMs / 1000.0);
    lineAborted = true;
    return false;
}

void CmdLineParse::pause_(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// --- the TCP port -----------------------------------------------------------

void CmdLineParse::openSocket_(const QString& port)
{
    disconnect(&server, nullptr, this, nullptr);
    connect(&server, &QTcpServer::newConnection, this, &CmdLineParse::newConnection);
    connect(&server, &QTcpServer::acceptError, this, &CmdLineParse::displayServerError);
    // 0 lets the system choose; anything else that is no port must not
    // become 0 or wrap round to another port.
    const std::optional<int> number = NumberText::toInt(port);
    if (!number || *number < 0 || *number > 65535) {
        qCWarning(consoleLog).noquote()
            << QStringLiteral("   Error: @setSocketPort: \"port\" is no port number from 0 to 65535 (\"%1\"); not run").arg(port);
        return;
    }
    // Only programs of this machine, and only those that know the token.
    if (!server.listen(QHostAddress::LocalHost, quint16(*number))) {
        qCWarning(consoleLog) << "listen() error";
    } else {
        token = newToken();
        // Shown to the user only: never through the log, which is kept in a
        // file and sent to the client.
        const QString text =
            tr("The command console listens on 127.0.0.1 port %1. A client must send this token as its first line: %2")
                .arg(server.serverPort())
                .arg(token);
        std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
        std::fflush(stdout);
        MyMessageDialog::getInstance()->showInfo(tr("Command console"), text, nullptr, nullptr);
    }
    installConsoleHandler_();
}

void CmdLineParse::newConnection()
{
    while (server.hasPendingConnections()) {
        QTcpSocket* socket = server.nextPendingConnection();
        if (!socket->peerAddress().isLoopback()) {
            qCWarning(consoleLog) << "   Error: console client refused";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        makeRoomForWaiting_();
        qCDebug(consoleLog) << " receive new connection";
        qCDebug(consoleLog) << "Remote Address:" << socket->peerAddress().toString();
        qCDebug(consoleLog) << "Remote Port:" << socket->peerPort();
        Connection connection;
        connection.arrival = ++arrivals;
        connections.insert(socket, connection);
        connect(socket, &QTcpSocket::connected, this, &CmdLineParse::clientconnected);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { dropConnection_(socket); });
        connect(socket, &QTcpSocket::readyRead, this, &CmdLineParse::readyRead);
        QTimer::singleShot(kTokenWaitMs, socket, [this, socket] { closeIfNoToken_(socket); });
    }
}

void CmdLineParse::closeIfNoToken_(QTcpSocket* socket)
{
    const auto found = connections.constFind(socket);
    if (found == connections.constEnd() || found->authenticated)
        return;
    qCWarning(consoleLog) << "   Error: console client closed: no token";
    connections.remove(socket);
    socket->abort();
}

void CmdLineParse::makeRoomForWaiting_()
{
    if (countConnections_(false) < kMaxWaitingConnections)
        return;
    QTcpSocket* oldest = nullptr;
    quint64 oldestArrival = 0;
    for (auto it = connections.constBegin(); it != connections.constEnd(); ++it)
        if (!it->authenticated && (!oldest || it->arrival < oldestArrival)) {
            oldest = it.key();
            oldestArrival = it->arrival;
        }
    if (!oldest)
        return;
    qCWarning(consoleLog) << "   Error: console client closed: too many connections wait for a token";
    connections.remove(oldest);
    oldest->abort();
}

int CmdLineParse::countConnections_(bool authenticated) const
{
    int count = 0;
    for (const Connection& connection : connections)
        count += connection.authenticated == authenticated ? 1 : 0;
    return count;
}

bool CmdLineParse::lineTooLong_(QTcpSocket* socket) const
{
    const auto found = connections.constFind(socket);
    if (found == connections.constEnd())
        return false;
    return found->pending.size() > (found->authenticated ? kMaxClientLineBytes : kMaxTokenLineBytes);
}

void CmdLineParse::dropConnection_(QTcpSocket* socket)
{
    connections.remove(socket);
    if (client == socket)
        setClient_(nullptr);
    releaseSocket_(socket);
}

// A line that waits runs an event loop inside the socket's own ready-read
// signal: deleted there, the socket would be gone when that signal returns
// into it. It goes once no line runs.
void CmdLineParse::releaseSocket_(QTcpSocket* socket)
{
    if (busy)
        socketsToRelease.append(socket);
    else
        socket->deleteLater();
}

void CmdLineParse::setClient_(QTcpSocket* socket)
{
    client = socket;
    clientListens = socket != nullptr;
}

void CmdLineParse::readyRead()
{
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket || !connections.contains(socket))
        return;
    // What arrives while one of its lines runs is read here as well: the
    // socket does not signal again from inside its own signal.
    do {
        connections[socket].pending += socket->readAll();
        if (!runCompleteLines_(socket))
            return;
        if (lineTooLong_(socket)) {
            qCWarning(consoleLog) << "   Error: console client sent an overlong line; connection closed";
            connections.remove(socket);
            socket->abort();
            return;
        }
    } while (socket->bytesAvailable() > 0);
}

bool CmdLineParse::runCompleteLines_(QTcpSocket* socket)
{
    for (;;) {
        auto found = connections.find(socket);
        if (found == connections.end())
            return false;
        const int end = found->pending.indexOf('\n');
        if (end < 0)
            return true;
        QByteArray line = found->pending.left(end);
        found->pending.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        receiveLine_(socket, line);
    }
}

void CmdLineParse::receiveLine_(QTcpSocket* socket, const QByteArray& line)
{
    Connection& connection = connections[socket];
    if (!connection.authenticated) {
        if (token.isEmpty() || !sameSecret(line, token.toLatin1())) {
            qCWarning(consoleLog) << "   Error: console client refused: wrong token";
            connections.remove(socket);
            socket->abort();
            return;
        }
        if (countConnections_(true) >= kMaxConnections) {
            qCWarning(consoleLog) << "   Error: console client refused: too many clients";
            connections.remove(socket);
            socket->abort();
            return;
        }
        connection.authenticated = true;
        setClient_(socket);
        return;
    }
    exec(CmdOptionParser::splitCommandLine(QString::fromUtf8(line)));
}

void CmdLineParse::clientconnected()
{
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket)
        return;
    qCDebug(consoleLog) << "onServerDisconnected";
    qCDebug(consoleLog) << "Local Address:" << socket->peerAddress().toString();
    qCDebug(consoleLog) << "Local Port:" << socket->peerPort();
}

void CmdLineParse::clientDisconnected()
{
    if (!client)
        return;
    qCDebug(consoleLog) << "disconnect";
    QTcpSocket* socket = client;
    setClient_(nullptr);
    connections.remove(socket);
    socket->disconnectFromHost();
    releaseSocket_(socket);
}

void CmdLineParse::displayServerError(QAbstractSocket::SocketError error)
{
    qCWarning(consoleLog) << "SimpleTcpSocketServerDemo::displayError " << error;
}

void CmdLineParse::sendToClient_(const QString& line)
{
    if (client && client->state() == QAbstractSocket::ConnectedState)
        client->write(line.toUtf8());
}

// --- the message handler ----------------------------------------------------

QString CmdLineParse::consoleLogPath()
{
    QMutexLocker lock(&consoleLogMutex);
    return consoleLogFile;
}

// The next log write then opens the file the console names.
void CmdLineParse::setConsoleLogPath_(const QString& path)
{
    QMutexLocker lock(&consoleLogMutex);
    consoleLogFile = path;
    ConfigSet* store = ConfigSet::getInstance();
    store->logStream.flush();
    store->logFile.close();
}

void CmdLineParse::closeSettingsLog_()
{
    QMutexLocker lock(&consoleLogMutex);
    ConfigSet* store = ConfigSet::getInstance();
    store->logStream.flush();
    store->logFile.close();
}

void CmdLineParse::installConsoleHandler_()
{
    qInstallMessageHandler(&CmdLineParse::consoleMessageHandler);
}

void CmdLineParse::consoleMessageHandler(QtMsgType, const QMessageLogContext&, const QString& message)
{
    const QString line = QStringLiteral("%1:  %2\n")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd-HH:mm:ss")), message);
    {
        QMutexLocker lock(&consoleLogMutex);
        const QByteArray echo = message.toUtf8();
        std::fwrite(echo.constData(), 1, size_t(echo.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        if (!consoleLogFile.isEmpty()) {
            QTextStream* log = ConfigSet::getInstance()->getDebugOut(consoleLogFile);
            *log << line;
            log->flush();
        }
    }
    // Posted even on the console's own thread: the message may come from
    // inside the socket's code, which must not be re-entered.
    CmdLineParse* console = liveConsole.load();
    if (console && clientListens.load())
        QMetaObject::invokeMethod(console, [console, line] { console->sendToClient_(line); }, Qt::QueuedConnection);
}
