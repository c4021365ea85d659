#include "../settings/support/SettingsFixture.h"
#include "common/PatientWaits.h"
#include "console/CmdLineParse.h"
#include "settings/ConfigSet.h"
#include "jobs/JobSequence.h"
#include "support/BlockingJob.h"
#include "support/ConsoleLog.h"
#include "ui/MyMessageDialog.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

void run(const QString& line)
{
    CmdLineParse::getInstance()->exec(CmdOptionParser::splitCommandLine(line));
}

} // namespace

class tst_ConsoleSocket : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void listensOnLoopbackWithAToken();
    void clientWithoutTokenIsRefused();
    void linesRunOnlyOnceComplete();
    void clientReceivesTheLog();
    void lineSentWhileTheLastOneWaitsRuns();
    void clientClosingWhileItsLineWaits_data();
    void clientClosingWhileItsLineWaits();
    void overlongLineClosesTheClient();
    void silentClientIsClosed();
    void connectionsAreCapped();
    void tokenHolderIsServedPastWaitingConnections();
    void secondOpeningKeepsTheFirstPort();
    void portThatIsNoPortIsRefused_data();
    void portThatIsNoPortIsRefused();

private:
    std::unique_ptr<QTcpSocket> connect_();
    std::unique_ptr<QTcpSocket> authenticated_();
    bool runWaitingLine_(QTcpSocket& socket, const QString& key, const std::function<void()>& duringWait,
                         const std::function<bool()>& mayEnd);
    QString global_(const QString& key) const { return store->getGlobalConfParaS(key); }

    SettingsFixture fixture;
    ConfigSet* store = nullptr;
    CmdLineParse* console = nullptr;
    QtMessageHandler testHandler = nullptr;
    std::unique_ptr<ConsoleLog> log;
};

void tst_ConsoleSocket::initTestCase()
{
    store = fixture.freshStore();
    console = CmdLineParse::getInstance();
    QVERIFY(!console->server.isListening());
    QVERIFY(console->socketToken().isEmpty());
    testHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(testHandler);
    run("--@setSocketPort 0");
    // Watches what is logged, and passes it on to the console's handler.
    log = std::make_unique<ConsoleLog>(true);
}

void tst_ConsoleSocket::cleanupTestCase()
{
    log.reset();
    qInstallMessageHandler(testHandler);
}

std::unique_ptr<QTcpSocket> tst_ConsoleSocket::connect_()
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, console->server.serverPort());
    if (!socket->waitForConnected(kPatientWaitMs))
        return nullptr;
    return socket;
}

std::unique_ptr<QTcpSocket> tst_ConsoleSocket::authenticated_()
{
    auto socket = connect_();
    if (socket)
        socket->write(console->socketToken().toLatin1() + "\n");
    return socket;
}

void tst_ConsoleSocket::listensOnLoopbackWithAToken()
{
    QVERIFY(console->server.isListening());
    QCOMPARE(console->server.serverAddress(), QHostAddress(QHostAddress::LocalHost));
    const QString token = console->socketToken();
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(token).hasMatch());
    // Shown to the user, never logged.
    MyMessageDialog* box = MyMessageDialog::getInstance();
    QVERIFY(box->getVisible());
    QVERIFY(box->getMessage().contains(token));
    QVERIFY(box->getMessage().contains(QString::number(console->server.serverPort())));
    QVERIFY(!log->contains(token));
}

void tst_ConsoleSocket::clientWithoutTokenIsRefused()
{
    auto socket = connect_();
    QVERIFY(socket);
    socket->write("--@setGlobalCfg refused=1\n");
    QTRY_COMPARE(socket->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(global_("refused"), QString());
    QVERIFY(socket->readAll().isEmpty());
    QVERIFY(log->contains("console client refused: wrong token"));
}

void tst_ConsoleSocket::linesRunOnlyOnceComplete()
{
    auto socket = authenticated_();
    QVERIFY(socket);
    socket->write("--@setGlobalCfg sp");
    QVERIFY(socket->waitForBytesWritten(kPatientWaitMs));
    QTest::qWait(200);
    QCOMPARE(global_("split"), QString());
    socket->write("lit=1\r\n--@setGlobalCfg one=1 --@setGlobalCfg two=2\n");
    QTRY_COMPARE(global_("split"), QString("1"));
    QTRY_COMPARE(global_("two"), QString("2"));
    QCOMPARE(global_("one"), QString("1"));
}

void tst_ConsoleSocket::clientReceivesTheLog()
{
    auto listener = authenticated_();
    auto stranger = connect_();
    QVERIFY(listener && stranger);
    QTest::qWait(200);
    listener->write("--@setGlobalCfg heard=yes --@getCfg heard\n");
    QByteArray received;
    QTRY_VERIFY((received += listener->readAll()).contains("global configuration:"));
    QVERIFY(received.contains("argvList"));
    QVERIFY(received.contains("exec "));
    QVERIFY(QRegularExpression("\\d{4}/\\d\\d/\\d\\d-\\d\\d:\\d\\d:\\d\\d:  ").match(QString::fromUtf8(received)).hasMatch());
    // A connection that has not shown the token hears nothing.
    QVERIFY(stranger->readAll().isEmpty());
    QVERIFY(!received.contains(console->socketToken().toLatin1()));
}

// Sends a line whose first command waits for a busy job queue and whose
// second sets key to 1. Only timers reach the test while the console waits:
// duringWait runs once the line waits, and the job ends once mayEnd holds.
// True when the line has run to its end.
bool tst_ConsoleSocket::runWaitingLine_(QTcpSocket& socket, const QString& key, const std::function<void()>& duringWait,
                                        const std::function<bool()>& mayEnd)
{
    BlockingJob busy;
    JobSequence::getInstance()->addJob(&busy);
    if (!busy.waitStarted())
        return false;
    log->clear();
    socket.write(("--@openFile /no/such/model.stl --@setGlobalCfg " + key + "=1\n").toUtf8());
    if (!socket.waitForBytesWritten(kPatientWaitMs))
        return false;
    QTimer step;
    step.setInterval(10);
    bool waited = false;
    connect(&step, &QTimer::timeout, [&] {
        if (!waited && log->contains("exec  \"@openFile\"")) {
            waited = true;
            duringWait();
        } else if (waited && mayEnd()) {
            busy.release();
            step.stop();
        }
    });
    step.start();
    return QTest::qWaitFor([&] { return global_(key) == QLatin1String("1"); }, kPatientWaitMs) && waited;
}

// The socket does not signal what arrives while a line of its own runs:
// the next line must not wait for the client to send more.
void tst_ConsoleSocket::lineSentWhileTheLastOneWaitsRuns()
{
    auto socket = authenticated_();
    QVERIFY(socket);
    QTRY_VERIFY(console->client);
    QVERIFY(runWaitingLine_(
        *socket, QStringLiteral("waited"), [&] { socket->write("--@setGlobalCfg sentDuringTheWait=1\n"); },
        // The console's side of the connection holds the line.
        [&] { return console->client && console->client->bytesAvailable() > 0; }));
    // Run in the same turn as the line before it, which the test sees only
    // once the console has returned to the event loop.
    QCOMPARE(global_("sentDuringTheWait"), QString("1"));
}

void tst_ConsoleSocket::clientClosingWhileItsLineWaits_data()
{
    QTest::addColumn<bool>("aborts");
    QTest::newRow("closes") << false;
    QTest::newRow("aborts") << true;
}

// The line runs inside its socket's ready-read signal, and its wait lets the
// close through: the socket must outlive that signal, and the rest of the
// line still runs.
void tst_ConsoleSocket::clientClosingWhileItsLineWaits()
{
    QFETCH(bool, aborts);
    auto socket = authenticated_();
    QVERIFY(socket);
    QTRY_VERIFY(console->client);
    QVERIFY(runWaitingLine_(
        *socket, QStringLiteral("afterClose%1").arg(aborts),
        [&] {
            if (aborts)
                socket->abort();
            else
                socket->disconnectFromHost();
        },
        [&] { return !console->client; }));
}

void tst_ConsoleSocket::overlongLineClosesTheClient()
{
    auto socket = authenticated_();
    QVERIFY(socket);
    socket->write(QByteArray(CmdLineParse::kMaxClientLineBytes + 1000, 'x'));
    QTRY_COMPARE(socket->state(), QAbstractSocket::UnconnectedState);
}

// A client that never shows the token is not kept, nor what it sends.
void tst_ConsoleSocket::silentClientIsClosed()
{
    auto silent = connect_();
    QVERIFY(silent);
    auto talker = connect_();
    QVERIFY(talker);
    talker->write(QByteArray(CmdLineParse::kMaxTokenLineBytes + 100, 'x'));
    QTRY_COMPARE(talker->state(), QAbstractSocket::UnconnectedState);
    QTRY_COMPARE_WITH_TIMEOUT(silent->state(), QAbstractSocket::UnconnectedState, 3 * CmdLineParse::kTokenWaitMs);
}

void tst_ConsoleSocket::connectionsAreCapped()
{
    const int over = 4;
    std::vector<std::unique_ptr<QTcpSocket>> open;
    for (int i = 0; i < CmdLineParse::kMaxConnections + over; ++i) {
        open.push_back(connect_());
        QVERIFY(open.back());
    }
    const auto closed = [&] {
        return std::count_if(open.begin(), open.end(),
                             [](const auto& s) { return s->state() == QAbstractSocket::UnconnectedState; });
    };
    // Those over the cap go at once, while the others still have time to
    // show the token.
    QTRY_VERIFY_WITH_TIMEOUT(closed() >= over, CmdLineParse::kTokenWaitMs / 2);
    QTRY_COMPARE_WITH_TIMEOUT(int(closed()), int(open.size()), 3 * CmdLineParse::kTokenWaitMs);
    // Room again for a client that knows the token.
    auto known = authenticated_();
    QVERIFY(known);
    QTRY_VERIFY(console->client && console->client->peerPort() == known->localPort());
}

// A local process that keeps connecting without the token does not shut
// out the client that has it.
void tst_ConsoleSocket::tokenHolderIsServedPastWaitingConnections()
{
    std::vector<std::unique_ptr<QTcpSocket>> waiting;
    for (int i = 0; i < 3 * CmdLineParse::kMaxConnections; ++i) {
        waiting.push_back(connect_());
        QVERIFY(waiting.back());
    }
    auto known = authenticated_();
    QVERIFY(known);
    known->write("--@setGlobalCfg servedPastWaiting=1\n");
    QTRY_COMPARE(global_("servedPastWaiting"), QString("1"));
    QCOMPARE(known->state(), QAbstractSocket::ConnectedState);
    QVERIFY(console->client && console->client->peerPort() == known->localPort());
}

void tst_ConsoleSocket::secondOpeningKeepsTheFirstPort()
{
    const quint16 port = console->server.serverPort();
    const QString token = console->socketToken();
    log->clear();
    run(QString("--@setSocketPort %1").arg(port));
    QVERIFY(log->contains("listen() error"));
    QVERIFY(console->server.isListening());
    QCOMPARE(console->server.serverPort(), port);
    QCOMPARE(console->socketToken(), token);
}

void tst_ConsoleSocket::portThatIsNoPortIsRefused_data()
{
    QTest::addColumn<QString>("port");
    QTest::newRow("a word") << "console";
    QTest::newRow("beyond the last port") << "70000";
    QTest::newRow("below zero") << "-1";
}

// A typo must not open the console on a port the system picks, nor one
// that wrapped round.
void tst_ConsoleSocket::portThatIsNoPortIsRefused()
{
    QFETCH(QString, port);
    const quint16 listening = console->server.serverPort();
    const QString token = console->socketToken();
    ConsoleLog seen;
    run("--@setSocketPort " + port);
    QVERIFY2(seen.contains(QString(R"(@setSocketPort: "port" is no port number from 0 to 65535 ("%1"))").arg(port)),
             qPrintable(seen.lines().join('\n')));
    QVERIFY(!seen.contains("listen() error"));
    QCOMPARE(console->server.serverPort(), listening);
    QCOMPARE(console->socketToken(), token);
}

QTEST_MAIN(tst_ConsoleSocket)
#include "tst_ConsoleSocket.moc"
