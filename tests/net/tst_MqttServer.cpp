#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include "common/PatientWaits.h"
#include "net/MqttBrokerCore.h"
#include "net/MqttCodec.h"
#include "net/MqttServer.h"
#include "net/support/NetTestSupport.h"

using namespace NetTestSupport;

namespace {
const char* const kReadyTopic = "/kvtp/request/ready-marker";

// QProcess::waitForFinished fails for a child that has ended already.
bool ends(QProcess* child)
{
    return waitUntil([child] { return child->state() == QProcess::NotRunning; });
}

QByteArray connectPacket(const QByteArray& id, int level = 4)
{
    QByteArray body = MqttCodec::encodeString("MQTT");
    body.append(char(level));
    body.append(char(0x02));
    body.append(char(0));
    body.append(char(30));
    body.append(MqttCodec::encodeString(id));
    return MqttCodec::frame(MqttCodec::Connect, 0, body);
}
} // namespace

// Our broker with the real mosquitto clients: QoS 0 and 1, retained
// messages, a client that drops and comes back, ids taken twice, clients
// and topics outside the allow-lists, and malformed packets.
class TestMqttServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void carriesEveryMessage_data();
    void carriesEveryMessage();
    void retainedReachesLateSubscriber();
    void clientDropsAndComesBack();
    void sameIdTwiceIsRefused();
    void clientsOutsideTheAllowList_data();
    void clientsOutsideTheAllowList();
    void topicOutsideTheAllowList();
    void malformedPacketsCloseTheConnection_data();
    void malformedPacketsCloseTheConnection();
    void unsupportedLevelIsAnswered();
    void disconnectIsReportedOnce();
    void listsItsAddress();
    void oversizedPacketBeforeConnectIsRefused();
    void connectionsBeyondTheBoundAreRefused();

private:
    std::unique_ptr<QProcess> subscribe(const QByteArray& id, const QStringList& filters, int qos, int count);
    bool waitReady(QProcess* subscriber);
    RunResult publish(const QByteArray& id, const QString& topic, const QString& message, int qos,
                      bool retain = false);

    std::unique_ptr<MqttServer> broker;
    int port = 0;
};

void TestMqttServer::initTestCase()
{
    port = freeTcpPort();
    QVERIFY(port > 0);
    broker.reset(new MqttServer(port, QHostAddress::LocalHost));
    QVERIFY(broker->isListening());
    for (const char* id : {"sub", "sub2", "pub", "dup", "raw", "marker"})
        broker->allowClient(id, QHostAddress::LocalHost);
    broker->start();
    broker->start();
    QVERIFY(broker->isRunning());
    // A retained marker tells a subscriber that its subscriptions stand.
    QCOMPARE(publish("marker", kReadyTopic, "ready", 1, true).exitCode, 0);
}

void TestMqttServer::cleanupTestCase()
{
    broker.reset();
}

std::unique_ptr<QProcess> TestMqttServer::subscribe(const QByteArray& id, const QStringList& filters, int qos,
                                                    int count)
{
    QStringList args = {"-h", "127.0.0.1", "-p", QString::number(port), "-i", id, "-q", QString::number(qos),
                        "-v", "-C", QString::number(count), "-W", "20", "-t", kReadyTopic};
    for (const QString& filter : filters)
        args << "-t" << filter;
    return startChild("mosquitto_sub", args);
}

bool TestMqttServer::waitReady(QProcess* subscriber)
{
    QByteArray seen;
    return waitUntil([&] {
        seen += subscriber->readAllStandardOutput();
        return seen.contains("ready") || subscriber->state() == QProcess::NotRunning;
    }) && seen.contains("ready");
}

RunResult TestMqttServer::publish(const QByteArray& id, const QString& topic, const QString& message, int qos,
                                  bool retain)
{
    QStringList args = {"-h", "127.0.0.1", "-p", QString::number(port), "-i", id, "-q", QString::number(qos),
                        "-t", topic, "-m", message};
    if (retain)
        args << "-r";
    return run("mosquitto_pub", args);
}

void TestMqttServer::carriesEveryMessage_data()
{
    QTest::addColumn<int>("qos");
    QTest::newRow("QoS 0") << 0;
    QTest::newRow("QoS 1") << 1;
}

// The same state twice is two messages: a printer that repeats itself is
// heard both times.
void TestMqttServer::carriesEveryMessage()
{
    QFETCH(int, qos);
    auto subscriber = subscribe("sub", {"/kvtp/status/+"}, qos, 3);
    QVERIFY(waitReady(subscriber.get()));
    QCOMPARE(publish("pub", "/kvtp/status/MB1", "same", qos).exitCode, 0);
    QCOMPARE(publish("pub", "/kvtp/status/MB1", "same", qos).exitCode, 0);
    // One level deeper is not matched by "+".
    QCOMPARE(publish("pub", "/kvtp/status/MB1/deeper", "deep", qos).exitCode, 0);
    QVERIFY(ends(subscriber.get()));
    QCOMPARE(subscriber->exitCode(), 0);
    const QByteArray lines = subscriber->readAllStandardOutput();
    QCOMPARE(lines.count("/kvtp/status/MB1 same"), 2);
    QVERIFY(!lines.contains("deep"));
}

void TestMqttServer::retainedReachesLateSubscriber()
{
    QCOMPARE(publish("pub", "/kvtp/attributes/MB2", "kept", 1, true).exitCode, 0);
    const RunResult late = run("mosquitto_sub", {"-h", "127.0.0.1", "-p", QString::number(port), "-i", "sub", "-q",
                                                 "1", "-t", "/kvtp/attributes/MB2", "-C", "1", "-W", "10"});
    QCOMPARE(late.exitCode, 0);
    QCOMPARE(late.output.trimmed(), QByteArray("kept"));
    // An empty retained message clears it.
    QCOMPARE(run("mosquitto_pub", {"-h", "127.0.0.1", "-p", QString::number(port), "-i", "pub", "-t",
                                   "/kvtp/attributes/MB2", "-r", "-n"})
                 .exitCode,
             0);
    const RunResult none = run("mosquitto_sub", {"-h", "127.0.0.1", "-p", QString::number(port), "-i", "sub", "-t",
                                                 "/kvtp/attributes/MB2", "-C", "1", "-W", "1"});
    QVERIFY(none.output.isEmpty());
}

void TestMqttServer::clientDropsAndComesBack()
{
    QSignalSpy connected(broker.get(), &MqttServer::clientConnectSig);
    QSignalSpy gone(broker.get(), &MqttServer::clientDisConnectSig);
    auto first = subscribe("sub2", {"/kvtp/response/MB3"}, 1, 5);
    QVERIFY(waitReady(first.get()));
    QVERIFY(broker->hasClient("sub2"));
    first->kill(); // no DISCONNECT: the connection just ends
    first->waitForFinished(kPatientWaitMs);
    QVERIFY(waitUntil([&] { return !broker->hasClient("sub2"); }));
    QVERIFY(waitUntil([&] { return gone.contains({QByteArray("sub2")}); }));

    auto again = subscribe("sub2", {"/kvtp/response/MB3"}, 1, 2);
    QVERIFY(waitReady(again.get()));
    QCOMPARE(publish("pub", "/kvtp/response/MB3", "back", 1).exitCode, 0);
    QVERIFY(ends(again.get()));
    QVERIFY(again->readAllStandardOutput().contains("/kvtp/response/MB3 back"));
    QVERIFY(connected.count(QList<QVariant>{QByteArray("sub2")}) >= 2);
}

// A second client under an id that is connected is refused; the first
// keeps its connection.
void TestMqttServer::sameIdTwiceIsRefused()
{
    auto first = subscribe("dup", {"/kvtp/status/MB4"}, 0, 2);
    QVERIFY(waitReady(first.get()));
    const RunResult second = run("mosquitto_sub", {"-h", "127.0.0.1", "-p", QString::number(port), "-i", "dup",
                                                   "-t", "/kvtp/status/MB4", "-C", "1", "-W", "5"});
    QVERIFY(second.finished);
    QVERIFY(second.exitCode != 0);
    QVERIFY2(second.errors.contains("identifier rejected"), second.errors);
    QCOMPARE(publish("pub", "/kvtp/status/MB4", "still", 0).exitCode, 0);
    QVERIFY(ends(first.get()));
    QVERIFY(first->readAllStandardOutput().contains("still"));
}

void TestMqttServer::clientsOutsideTheAllowList_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::newRow("unknown id") << QByteArray("stranger");
    QTest::newRow("id of another address") << QByteArray("far");
}

void TestMqttServer::clientsOutsideTheAllowList()
{
    QFETCH(QByteArray, id);
    broker->allowClient("far", QHostAddress("192.0.2.7"));
    const RunResult refused = run("mosquitto_pub", {"-h", "127.0.0.1", "-p", QString::number(port), "-i", id, "-t",
                                                    "/kvtp/status/MB5", "-m", "x"});
    QVERIFY(refused.finished);
    QVERIFY(refused.exitCode != 0);
    QVERIFY2(refused.errors.contains("not authori"), refused.errors);
    QVERIFY(!broker->hasClient(id));
}

void TestMqttServer::topicOutsideTheAllowList()
{
    const RunResult denied = run("mosquitto_sub", {"-h", "127.0.0.1", "-p", QString::number(port), "-i", "sub", "-t",
                                                   "elsewhere/#", "-C", "1", "-W", "5"});
    QVERIFY(denied.finished);
    QVERIFY2(denied.errors.contains("denied"), denied.errors);
    // A filter that reaches beyond the printer topics is refused too.
    const RunResult wide = run("mosquitto_sub", {"-h", "127.0.0.1", "-p", QString::number(port), "-i", "sub", "-t",
                                                 "#", "-C", "1", "-W", "5"});
    QVERIFY2(wide.errors.contains("denied"), wide.errors);
}

void TestMqttServer::malformedPacketsCloseTheConnection_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray idPastEnd = connectPacket("raw");
    idPastEnd[idPastEnd.size() - 4] = char(0x7f); // id length beyond the packet
    QByteArray subscribePastEnd = connectPacket("raw");
    QByteArray body("\x00\x01\x00\x40/kvtp", 9);
    subscribePastEnd += MqttCodec::frame(MqttCodec::Subscribe, 2, body);
    QTest::newRow("five length bytes") << QByteArray("\x10\xff\xff\xff\xff\x01", 6);
    QTest::newRow("id length past the end") << idPastEnd;
    QTest::newRow("publish before connect") << MqttCodec::frame(MqttCodec::Publish, 0, MqttCodec::encodeString("/kvtp/status/x"));
    QTest::newRow("subscribe entry past the end") << subscribePastEnd;
    QTest::newRow("wrong protocol name") << MqttCodec::frame(MqttCodec::Connect, 0, MqttCodec::encodeString("MQTX") + QByteArray("\x04\x02\x00\x1e\x00\x00", 6));
    QTest::newRow("reserved flag") << MqttCodec::frame(MqttCodec::Connect, 0, MqttCodec::encodeString("MQTT") + QByteArray("\x04\x03\x00\x1e", 4) + MqttCodec::encodeString("raw"));
}

void TestMqttServer::malformedPacketsCloseTheConnection()
{
    QFETCH(QByteArray, bytes);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    QVERIFY(socket.waitForConnected(kPatientWaitMs));
    socket.write(bytes);
    QVERIFY(waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
    QVERIFY(!broker->hasClient("raw"));
}

void TestMqttServer::unsupportedLevelIsAnswered()
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    QVERIFY(socket.waitForConnected(kPatientWaitMs));
    socket.write(connectPacket("raw", 5));
    QByteArray answer;
    QVERIFY(waitUntil([&] {
        answer += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    }));
    answer += socket.readAll();
    QCOMPARE(answer, MqttCodec::encodeConnack(false, MqttCodec::BadProtocolLevel));
}

void TestMqttServer::disconnectIsReportedOnce()
{
    QSignalSpy gone(broker.get(), &MqttServer::clientDisConnectSig);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    QVERIFY(socket.waitForConnected(kPatientWaitMs));
    socket.write(connectPacket("raw"));
    QVERIFY(waitUntil([&] { return broker->hasClient("raw"); }));
    socket.write(MqttCodec::frame(MqttCodec::Disconnect, 0, QByteArray()));
    QVERIFY(waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
    const QList<QVariant> raw{QByteArray("raw")};
    QVERIFY(waitUntil([&] { return gone.count(raw) >= 1; }));
    // The same client back: the broker has handled all the first connection
    // had to tell before it meets this one.
    QTcpSocket again;
    again.connectToHost(QHostAddress::LocalHost, quint16(port));
    QVERIFY(again.waitForConnected(kPatientWaitMs));
    again.write(connectPacket("raw"));
    QVERIFY(waitUntil([&] { return broker->hasClient("raw"); }));
    QCOMPARE(gone.count(raw), 1);
    again.write(MqttCodec::frame(MqttCodec::Disconnect, 0, QByteArray()));
    QVERIFY(waitUntil([&] { return gone.count(raw) == 2; }));
}

void TestMqttServer::listsItsAddress()
{
    QCOMPARE(broker->listAddresses(), QStringList({QString("127.0.0.1:%1").arg(port)}));
}

// Before it has identified itself a connection is held to a small packet,
// even one that would otherwise be a valid CONNECT of an allowed client.
void TestMqttServer::oversizedPacketBeforeConnectIsRefused()
{
    const QByteArray longId(MqttBrokerCore::maxConnectPacketBody, 'L');
    broker->allowClient(longId, QHostAddress::LocalHost);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    QVERIFY(socket.waitForConnected(kPatientWaitMs));
    socket.write(connectPacket(longId));
    QByteArray answer;
    QVERIFY(waitUntil([&] {
        answer += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState || !answer.isEmpty();
    }));
    QCOMPARE(answer, QByteArray());
    QVERIFY(waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
    QVERIFY(!broker->hasClient(longId));
    broker->forgetClient(longId);
}

// Connections past the bound are closed as they arrive, while those held
// stay; once they go, clients are served again.
void TestMqttServer::connectionsBeyondTheBoundAreRefused()
{
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < MqttBrokerCore::maxConnections; ++i) {
        held.emplace_back(new QTcpSocket);
        held.back()->connectToHost(QHostAddress::LocalHost, quint16(port));
        QVERIFY(held.back()->waitForConnected(kPatientWaitMs));
    }
    const auto anyHeldClosed = [&] {
        for (const auto& socket : held)
            if (socket->state() != QAbstractSocket::ConnectedState)
                return true;
        return false;
    };
    QTcpSocket extra;
    extra.connectToHost(QHostAddress::LocalHost, quint16(port));
    QVERIFY(waitUntil([&] { return extra.state() == QAbstractSocket::UnconnectedState || anyHeldClosed(); }));
    QCOMPARE(extra.state(), QAbstractSocket::UnconnectedState);
    QVERIFY(!anyHeldClosed());

    held.clear();
    QVERIFY(waitUntil([&] { return publish("pub", "/kvtp/status/MB9", "after", 0).exitCode == 0; }));
}

QTEST_GUILESS_MAIN(TestMqttServer)
#include "tst_MqttServer.moc"
