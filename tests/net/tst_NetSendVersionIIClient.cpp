/*
 * Runs one printer client against a real broker on the loopback address and a scripted printer,
 * and watches its state, its pending commands and its signals. Broker and printer side last for
 * the whole run, while init() makes a new, connected client for each test and cleanup() drops it.
 * Requests go through the broker to the printer side, which records them; answers and status
 * reports return the same way. A timer on the test's thread polls the printer side, so a test has
 * to keep the event loop turning, with pump() or qWait(), for its messages to move.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "common/PatientWaits.h"
#include "net/MqttServer.h"
#include "../common/QueuedSignalSpy.h"
#include "net/NetSendVersionIIClient.h"
#include "net/support/NetTestSupport.h"

using namespace NetTestSupport;
using Client = NetSendVersionIIClient;

namespace {
// Ends each topic name and is also the printer side's own client id at the broker.
const QByteArray kMainboard = "MB-77";
// Travels inside each message; the client acts only on answers that carry the id set with
// setDiscoveryId().
const QByteArray kId = "printer-77";

// The printer's side, polled on the test's thread: publishes what the test
// scripts and records the requests it receives.
class PrinterSide : public MqttClient
{
public:
    PrinterSide() : MqttClient(kMainboard) {}

    // Holds the inner "Data" object of each message, so an entry starts at "Cmd" and has its own
    // "Data" with the arguments.
    QList<QJsonObject> requests;
    // Set once the broker takes the subscription; a request published earlier would not reach this
    // side.
    bool subscribed = false;

    // The id can be replaced, so that a test can answer as some other printer.
    void answer(int command, const QJsonObject& data, const QByteArray& id = kId)
    {
        send("/kvtp/response/", {{"Cmd", command}, {"Data", data}}, id);
    }
    void status(const QJsonObject& record) { send("/kvtp/status/", {{"Status", record}}, kId); }
    void send(const char* prefix, const QJsonObject& data, const QByteArray& id)
    {
        // An accepted transfer, for example, becomes {"Id": "printer-77", "Data": {"Cmd": 256,
        // "Data": {"Ack": 0}}}.
        const QJsonObject wrapper{{"Id", QString::fromUtf8(id)}, {"Data", data}};
        publish(QByteArray(prefix) + kMainboard, QJsonDocument(wrapper).toJson(), 1, false);
    }

protected:
    void onMqttOpen(int code) override
    {
        // Subscribing has to wait for an accepted connection; a refusal leaves subscribed false,
        // and initTestCase() then fails at its wait.
        if (code == 0)
            subscribed = subscribe("/kvtp/request/" + kMainboard, 1) == 0;
    }
    void onMqttMessage(const message* msg) override
    {
        // The payload comes with a length and is copied, so the entry does not depend on msg
        // afterwards. Text that is not JSON would be recorded as an empty object.
        requests.append(QJsonDocument::fromJson(QByteArray(msg->payload, int(msg->length)))
                            .object()
                            .value("Data")
                            .toObject());
    }
};

// Builds a status record with file progress. transfer(0, 2, 2, 10, 10, 10) says: now 0, before
// that 2, file status 2, and all 10 bytes both fetched and checked.
QJsonObject transfer(int current, int previous, int status, int offset, int check, int total)
{
    return {{"CurrentStatus", current},
            {"PreviousStatus", previous},
            {"FileTransferInfo", QJsonObject{{"Status", status},
                                             {"DownloadOffset", offset},
                                             {"CheckOffset", check},
                                             {"FileTotalSize", total},
                                             {"Filename", "f.vxr"}}}};
}
} // namespace

// One printer client with our broker and a scripted printer: the client's
// states, the answers it acts on, its progress, its time-outs.
class TestNetSendVersionIIClient : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startTransferWhilePrinting();
    void secondAcceptanceIsSilent();
    void stopAnswerWithoutStopCheckingIsIgnored();
    void unselectedPrinterEndsQuietly();
    void acceptedTransferWithoutProgress();
    void progressNeverBelowOneHundredth_data();
    void progressNeverBelowOneHundredth();
    void foreignAnswerIsDropped();
    void twoTimeOutsOneSignal();
    void reportPeriodAndTimeout();
    void nothingPublishedWhileAway();
    void lateMessagesAfterLeaving_data();
    void lateMessagesAfterLeaving();
    void searchKeyNeverConnects();

private:
    bool pump(const std::function<bool()>& done, int timeoutMs = kPatientWaitMs);
    int requestsWith(int command) const;

    // Members are destroyed in reverse order, so the timer, the client and the printer side are
    // gone before the broker they use.
    std::unique_ptr<MqttServer> broker;
    std::unique_ptr<PrinterSide> printer;
    std::unique_ptr<Client> client;
    QTimer printerPoll;
};

void TestNetSendVersionIIClient::initTestCase()
{
    const int port = freeTcpPort();
    broker.reset(new MqttServer(port, QHostAddress::LocalHost));
    QVERIFY(broker->isListening());
    broker->start();
    // Has to come before connect(), because the broker is told by id and address who may join.
    broker->allowClient(kMainboard, QHostAddress::LocalHost);
    printer.reset(new PrinterSide);
    QCOMPARE(printer->connect("127.0.0.1", port, 30), 0);
    // Polling on this thread lets the tests read requests and subscribed without a lock.
    connect(&printerPoll, &QTimer::timeout, this, [this] { printer->poll(0); });
    printerPoll.start(5);
    QVERIFY(pump([&] { return printer->subscribed; }));
}

void TestNetSendVersionIIClient::init()
{
    client.reset(new Client("127.0.0.1", broker->port(), kMainboard, true, true, false, true));
    client->setDiscoveryId(kId);
    // The client makes up its own id, so it can only be announced here, once the client exists and
    // before it starts.
    broker->allowClient(client->clientId(), QHostAddress::LocalHost);
    // The text form of a UUID: 36 characters between two braces.
    QVERIFY(client->clientId().startsWith('{') && client->clientId().size() == 38);
    client->start();
    // The requests that follow setMainboardConnected() need a working link to the broker, so that
    // link comes first.
    QVERIFY(pump([&] { return broker->hasClient(client->clientId()); }));
    client->setMainboardConnected(true);
    // The status and attribute requests that follow a connection.
    QVERIFY(pump([&] { return requestsWith(0) > 0 && requestsWith(1) > 0; }));
    // From here on the tests count only their own requests, which is why they can expect exactly
    // one 256.
    printer->requests.clear();
}

void TestNetSendVersionIIClient::cleanup()
{
    // Also ends the last test's client while the broker is still running.
    client.reset();
}

// Returns false when the time runs out, so each call belongs inside QVERIFY.
bool TestNetSendVersionIIClient::pump(const std::function<bool()>& done, int timeoutMs)
{
    return waitUntil(done, timeoutMs);
}

int TestNetSendVersionIIClient::requestsWith(int command) const
{
    int n = 0;
    // Each match adds one. An entry without "Cmd" reads as 0 and counts as command 0.
    for (const QJsonObject& r : printer->requests)
        n += r.value("Cmd").toInt() == command;
    return n;
}

void TestNetSendVersionIIClient::startTransferWhilePrinting()
{
    QueuedSignalSpy accepted(client.get(), &Client::requestStartTransmissionFileSig);
    client->setClientState(Client::StatePrinting);
    client->requestStartTransmissionFileSend("a.vxr", "00", 10, "http://x/a", false, true, false);
    // A printing client keeps its state while it asks; an idle one goes to StateTransferRequested,
    // as secondAcceptanceIsSilent() shows.
    QCOMPARE(client->getClientState(), int(Client::StatePrinting));
    QVERIFY(pump([&] { return requestsWith(256) == 1; }));
    printer->answer(256, {{"Ack", 0}});
    QVERIFY(pump([&] { return accepted.count() == 1; }));
    QCOMPARE(accepted.first().first().toInt(), 0);
    // The acceptance is what moves the client on, here from printing straight to transferring.
    QCOMPARE(client->getClientState(), int(Client::StateTransferring));
}

void TestNetSendVersionIIClient::secondAcceptanceIsSilent()
{
    QueuedSignalSpy accepted(client.get(), &Client::requestStartTransmissionFileSig);
    client->requestStartTransmissionFileSend("a.vxr", "00", 10, "http://x/a", false, true, false);
    QCOMPARE(client->getClientState(), int(Client::StateTransferRequested));
    printer->answer(256, {{"Ack", 0}});
    printer->answer(256, {{"Ack", 0}});
    QVERIFY(pump([&] { return accepted.count() == 1; }));
    // There is nothing to wait for when no signal is expected, so the second answer simply gets
    // time to arrive.
    QTest::qWait(300);
    QCOMPARE(accepted.count(), 1);
    QVERIFY(client->pendingCommands().isEmpty());
}

void TestNetSendVersionIIClient::stopAnswerWithoutStopCheckingIsIgnored()
{
    QueuedSignalSpy stopped(client.get(), &Client::requestInterruptTransmissionFileSig);
    // Puts the client in the middle of a transfer without playing one through.
    client->setClientState(Client::StateTransferring);
    client->requestInterruptTransmissionFileSend("00");
    printer->answer(257, {{"Ack", 0}});
    // The command leaving the list proves that the answer arrived; what follows shows that it had
    // no other effect.
    QVERIFY(pump([&] { return client->pendingCommands().isEmpty(); }));
    QTest::qWait(200);
    QCOMPARE(stopped.count(), 0);
    QCOMPARE(client->getClientState(), int(Client::StateTransferring));
}

void TestNetSendVersionIIClient::unselectedPrinterEndsQuietly()
{
    QueuedSignalSpy done(client.get(), &Client::fileSendDoneSig);
    QueuedSignalSpy progress(client.get(), &Client::sendFileProgressUpdateSig);
    client->setClientState(Client::StateTransferring);
    // The flag the list model clears for printers that are not selected.
    client->setMessageDealFlag(false);
    printer->status(transfer(2, 0, 0, 5, 0, 10));
    // The transfer ends with this report. The client must still go idle, only without telling
    // anyone.
    printer->status(transfer(0, 2, 2, 10, 10, 10));
    QVERIFY(pump([&] { return client->getClientState() == Client::StateIdle; }));
    QTest::qWait(200);
    QCOMPARE(done.count(), 0);
    QCOMPARE(progress.count(), 0);
    // The record is stored whatever the flag says, so status() is up to date even for a silent
    // client.
    QCOMPARE(client->status().fileTransferInfo.status, 2);
}

// A printer that takes the file and then reports nothing at all (it left,
// or never started): its silence is noticed as after any progress report.
void TestNetSendVersionIIClient::acceptedTransferWithoutProgress()
{
    QueuedSignalSpy silence(client.get(), &Client::progressTimeoutSig);
    client->requestStartTransmissionFileSend("a.vxr", "00", 10, "http://x/a", false, true, false);
    QVERIFY(pump([&] { return requestsWith(256) == 1; }));
    printer->answer(256, {{"Ack", 0}});
    QVERIFY(pump([&] { return client->getClientState() == Client::StateTransferring; }));
    // No status report is sent in this test, so the wait for progress has to begin with the
    // acceptance itself.
    QVERIFY(pump([&] { return !silence.isEmpty(); }));
}

void TestNetSendVersionIIClient::progressNeverBelowOneHundredth_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("total");
    QTest::addColumn<float>("expected");
    // A total of 0 must not be divided by; the lowest value is reported instead.
    QTest::newRow("empty file") << 0 << 0 << 0.01f;
    // 4 / 1000 is 0.004, which is raised to 0.01.
    QTest::newRow("small part") << 4 << 1000 << 0.01f;
    QTest::newRow("half") << 500 << 1000 << 0.5f;
    // What a confused printer may report: never more than the whole.
    QTest::newRow("past the end") << 1500 << 1000 << 1.0f;
    // The size is looked at before the offset: with no total there is no ratio to cap at 1.
    QTest::newRow("offset without a size") << 500 << 0 << 0.01f;
    // -20 / 1000 is -0.02, which is raised to 0.01 like any value below it.
    QTest::newRow("negative offset") << -20 << 1000 << 0.01f;
}

void TestNetSendVersionIIClient::progressNeverBelowOneHundredth()
{
    QFETCH(int, offset);
    QFETCH(int, total);
    QFETCH(float, expected);
    QueuedSignalSpy progress(client.get(), &Client::sendFileProgressUpdateSig);
    client->setClientState(Client::StateTransferring);
    printer->status(transfer(2, 0, 0, offset, 0, total));
    QVERIFY(pump([&] { return progress.count() == 1; }));
    QCOMPARE(progress.first().first().toFloat(), expected);
}

void TestNetSendVersionIIClient::foreignAnswerIsDropped()
{
    QueuedSignalSpy accepted(client.get(), &Client::requestStartPrintSig);
    client->requestStartPrintSend("a.vxr", 0);
    // Differs from kId only in its capitals, so the ids have to be compared case-sensitively.
    printer->answer(128, {{"Ack", 0}}, "PRINTER-77");
    QTest::qWait(300);
    QCOMPARE(accepted.count(), 0);
    // The foreign answer must not use up the request: the command is still pending, and the same
    // answer under the right id is accepted below.
    QCOMPARE(client->pendingCommands(), QList<int>({128}));
    printer->answer(128, {{"Ack", 0}});
    QVERIFY(pump([&] { return accepted.count() == 1; }));
    QCOMPARE(client->getClientState(), int(Client::StatePrinting));
}

void TestNetSendVersionIIClient::twoTimeOutsOneSignal()
{
    client->requestTimePeriodSend(100); // answers are awaited 600 ms
    QueuedSignalSpy overtime(client.get(), &Client::commandOvertimeSig);
    client->requestPausePrintSend();
    client->requestStopPrintSend();
    // Only the two print commands are awaited, in the order sent; the report period request before
    // them leaves no entry.
    QCOMPARE(client->pendingCommands(), QList<int>({129, 130}));
    QVERIFY(pump([&] { return !overtime.isEmpty(); }));
    QCOMPARE(overtime.count(), 1);
    // Both commands run out together. One signal stands for both and names the later one, 130, and
    // the list is emptied.
    QCOMPARE(overtime.first().first().toInt(), 130);
    QVERIFY(client->pendingCommands().isEmpty());
}

void TestNetSendVersionIIClient::reportPeriodAndTimeout()
{
    client->requestTimePeriodSend(5000);
    // The time allowed for an answer is the report period plus 500 ms, and it applies at once,
    // before the printer has seen the request.
    QCOMPARE(client->getCommandTimeout(), qint64(5500));
    client->requestTimePeriodSend(4000);
    QCOMPARE(client->getCommandTimeout(), qint64(4500));
    QVERIFY(pump([&] { return requestsWith(512) == 2; }));
    QCOMPARE(printer->requests.last().value("Data").toObject().value("TimePeriod").toInt(), 4000);
    QCOMPARE(printer->requests.last().value("From").toInt(), 0);
}

void TestNetSendVersionIIClient::nothingPublishedWhileAway()
{
    // A plain spy is enough, because the signal is sent on this thread before
    // setMainboardConnected() returns.
    QSignalSpy state(client.get(), &Client::machienStateSig);
    client->setMainboardConnected(false);
    QCOMPARE(state.count(), 1);
    QCOMPARE(state.first().first().toInt(), -1);
    client->requestContinuePrintSend();
    QTest::qWait(300);
    // The printer side is still subscribed, so a published request would have been recorded here.
    QCOMPARE(requestsWith(131), 0);
    // Still awaited, so it times out as any unanswered request.
    QCOMPARE(client->pendingCommands(), QList<int>({131}));
}

// A printer that fell silent is back with its next message; one the broker
// saw leave is back only when it connects again, whatever it sent before.
void TestNetSendVersionIIClient::lateMessagesAfterLeaving_data()
{
    QTest::addColumn<bool>("leftBroker");
    QTest::addColumn<bool>("connectedAfter");
    QTest::newRow("fell silent") << false << true;
    QTest::newRow("left the broker") << true << false;
}

void TestNetSendVersionIIClient::lateMessagesAfterLeaving()
{
    QFETCH(bool, leftBroker);
    QFETCH(bool, connectedAfter);
    if (leftBroker)
        client->leftBroker();
    else
        client->setMainboardConnected(false);
    QVERIFY(!client->isMainboardConnected());
    printer->status(QJsonObject{{"CurrentStatus", 1}, {"PreviousStatus", 0}});
    // The report is stored in both cases, which makes it the sign that the message was handled
    // before the connection flag is read.
    QVERIFY(pump([&] { return client->status().currentStatus == 1; }));
    QCOMPARE(bool(client->isMainboardConnected()), connectedAfter);
    // An explicit connection brings the printer back in both cases, also after leftBroker().
    client->setMainboardConnected(true);
    QVERIFY(client->isMainboardConnected());
}

void TestNetSendVersionIIClient::searchKeyNeverConnects()
{
    // A client made from a mainboard id alone serves for comparison: it has no thread running and
    // no broker, so publish() returns -1.
    Client key(kMainboard);
    QVERIFY(!key.isRunning());
    QCOMPARE(key.mainboardId(), kMainboard);
    QCOMPARE(key.publish("/kvtp/request/x", "y", 1, false), -1);
}

QTEST_GUILESS_MAIN(TestNetSendVersionIIClient)
#include "tst_NetSendVersionIIClient.moc"
