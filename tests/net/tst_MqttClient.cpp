#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "common/PatientWaits.h"
#include "net/MqttClient.h"
#include "net/support/NetTestSupport.h"

#include <QTextStream>

using namespace NetTestSupport;

namespace {
// Records what the connection reports.
class RecordingClient : public MqttClient
{
public:
    using MqttClient::MqttClient;

    int opened = 0;
    int openCode = -1;
    int closed = 0;
    int timers = 0;
    QList<QPair<QByteArray, QByteArray>> messages;

protected:
    void onMqttOpen(int code) override
    {
        ++opened;
        openCode = code;
    }
    void onMqttClose(int) override { ++closed; }
    void onMqttMessage(const message* msg) override
    {
        messages.append({QByteArray(msg->topic), QByteArray(msg->payload, int(msg->length))});
    }
    void onMqttTimer() override { ++timers; }
};

bool pollUntil(RecordingClient& client, const std::function<bool()>& done, int timeoutMs = kPatientWaitMs)
{
    return waitUntil(
        [&] {
            client.poll(20);
            return done();
        },
        timeoutMs);
}
} // namespace

// Our MQTT client with a real mosquitto broker that the test starts on a
// loopback port of its own.
class TestMqttClient : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void pollWithoutConnectionReturns();
    void connectsSubscribesAndReceives();
    void secondConnectKeepsTheConnection();
    void brokerGoneClosesTheConnection();

private:
    void startBroker();

    QTemporaryDir dir;
    std::unique_ptr<QProcess> broker;
    int port = 0;
};

void TestMqttClient::startBroker()
{
    broker = startChild("mosquitto", {"-c", dir.filePath("mosquitto.conf")});
    QVERIFY(broker->state() == QProcess::Running);
    QVERIFY(waitUntil([&] {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(port));
        return probe.waitForConnected(100);
    }));
}

void TestMqttClient::initTestCase()
{
    QVERIFY(dir.isValid());
    port = freeTcpPort();
    QFile conf(dir.filePath("mosquitto.conf"));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    QTextStream(&conf) << "listener " << port << " 127.0.0.1\nallow_anonymous true\npersistence false\n";
    conf.close();
    startBroker();
}

void TestMqttClient::cleanupTestCase()
{
    if (broker) {
        broker->terminate();
        broker->waitForFinished(kPatientWaitMs);
    }
}

void TestMqttClient::pollWithoutConnectionReturns()
{
    RecordingClient client("idle-client");
    QElapsedTimer clock;
    clock.start();
    client.poll(2000);
    QVERIFY(clock.elapsed() < 1000);
    QVERIFY(!client.hasConnection());
    QCOMPARE(client.publish("/kvtp/x", "y", 1, false), -1);
    QCOMPARE(client.subscribe("/kvtp/x", 1), -1);
}

void TestMqttClient::connectsSubscribesAndReceives()
{
    RecordingClient client("client-a");
    QCOMPARE(client.connect("127.0.0.1", port, 60), 0);
    QVERIFY(pollUntil(client, [&] { return client.opened == 1; }));
    QCOMPARE(client.openCode, 0);
    QVERIFY(client.timers >= 1);
    QCOMPARE(client.subscribe("/kvtp/status/MB", 1), 0);
    // Published to itself once the broker has the subscription.
    QVERIFY(pollUntil(client, [&] {
        client.publish("/kvtp/status/MB", "hello", 1, false);
        return !client.messages.isEmpty();
    }));
    QCOMPARE(client.messages.first(), qMakePair(QByteArray("/kvtp/status/MB"), QByteArray("hello")));
}

void TestMqttClient::secondConnectKeepsTheConnection()
{
    RecordingClient client("client-b");
    QCOMPARE(client.connect("127.0.0.1", port, 60), 0);
    QVERIFY(pollUntil(client, [&] { return client.opened == 1; }));
    QCOMPARE(client.connect("127.0.0.1", port, 60), 0);
    pollUntil(client, [] { return false; }, 300);
    QCOMPARE(client.opened, 1);
    QCOMPARE(client.closed, 0);
    QVERIFY(client.hasConnection());
}

void TestMqttClient::brokerGoneClosesTheConnection()
{
    RecordingClient client("client-c");
    QCOMPARE(client.connect("127.0.0.1", port, 60), 0);
    QVERIFY(pollUntil(client, [&] { return client.opened == 1; }));
    broker->terminate();
    QVERIFY(waitUntil([&] { return broker->state() == QProcess::NotRunning; }));
    QVERIFY(pollUntil(client, [&] { return client.closed == 1; }));
    QVERIFY(!client.hasConnection());
    QCOMPARE(client.publish("/kvtp/status/MB", "lost", 1, false), -1);
    // Back again: a new connect works.
    startBroker();
    QCOMPARE(client.connect("127.0.0.1", port, 60), 0);
    QVERIFY(pollUntil(client, [&] { return client.opened == 2; }));
    QCOMPARE(client.publish("/kvtp/status/MB", "again", 1, false), 0);
}

QTEST_GUILESS_MAIN(TestMqttClient)
#include "tst_MqttClient.moc"
