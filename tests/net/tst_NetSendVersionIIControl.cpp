#include <QCryptographicHash>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include "app/GlobalPara.h"
#include "common/PatientWaits.h"
#include "formats/support/SlicedScene.h"
#include "io/FileRequestOutcome.h"
#include "io/MeshLoaderProxy.h"
#include "net/MqttCodec.h"
#include "net/NetSendClientModelItem.h"
#include "net/NetSendNetworkScope.h"
#include "net/NetSendTransferStation.h"
#include "net/NetSendVersionIIControl.h"
#include "net/NetSendVersionIISetup.h"
#include "net/support/NetTestSupport.h"
#include "net/support/ScriptedPrinter.h"
#include "scene/WindowOpHub.h"
#include "settings/ConfigSet.h"
#include "startup/QmlSingletons.h"
#include "ui/MyMessageDialog.h"

#include <QQmlComponent>
#include <QQmlEngine>

using namespace NetTestSupport;

namespace {
// A broadcast address of a documentation network that is none of this
// computer's networks; empty when there is none.
QString farAddress()
{
    for (const char* candidate : {"198.51.100.255", "203.0.113.255", "192.0.2.255"})
        if (NetSendNetworkScope::listenHostFor(QHostAddress(candidate)).isNull())
            return candidate;
    return QString();
}
} // namespace

// The whole road of a send with a scripted printer on 127.0.0.1: discovery,
// the connect request, the served copy of a real slice file and its
// download, the printer's progress and check, the print start; a send that
// is cancelled; a printer that stops answering in mid-download.
class TestNetSendVersionIIControl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void portsAndFolderStayHere();
    void discoveryListsThePrinter();
    void repliesFromOutsideTheSearchAreIgnored();
    void wholeSend();
    void cancelledSend();
    void completedJustAfterCancel();
    void namesTravelAsTheyAre_data();
    void namesTravelAsTheyAre();
    void sendAgainAtOnce();
    void sendWhileTheLastOneDownloads();
    void servedCopyUnreadable();
    void servedCopyCannotBeWritten();
    void printerStopsAnsweringInMidDownload();
    void qmlSeesTheController();
    void searchOnlyWhereTheSettingsSay_data();
    void searchOnlyWhereTheSettingsSay();
    void findIdlePortGivesUp();
    void propertiesNotifyOnChangeOnly();
    void firstGenerationGoesToItsSender();

private:
    void sendAndWaitForDownload(const QString& fileName);
    // The message box shows text; answers it and returns true.
    bool answer(const QString& text, bool yes, int timeoutMs = kPatientWaitMs);
    QStringList servedFiles() const;

    SlicedScene scene;
    std::unique_ptr<ScriptedPrinter> printer;
    NetSendVersionIIControl::ptr control;
};

void TestNetSendVersionIIControl::initTestCase()
{
    scene.setUp();
    scene.resetPrinter(QStringLiteral("Scripted Printer"));
    scene.slice(5, 64, 40);

    printer.reset(new ScriptedPrinter("MB-0001", "printer-0001"));
    QVERIFY(printer->bind());
    printer->attributes = QJsonObject{{"Name", "Bench printer"},
                                      {"MachineName", "Scripted Printer"},
                                      {"Resolution", "64x40"},
                                      {"MainboardID", "MB-0001"},
                                      {"MainboardIP", "127.0.0.1"},
                                      {"KVTPStatus", 0},
                                      {"Capabilities", QJsonArray{"FILE_TRANSFER", "PRINT_CONTROL"}}};
    ConfigSet::getInstance()->setGlobalConfParaS(NetSendNetworkScope::printerPortKey,
                                                 QString::number(printer->udpPort()));
    ConfigSet::getInstance()->setGlobalConfParaS(NetSendNetworkScope::discoveryAddressKey, "127.0.0.1");
    GlobalPara::getInstance()->setNetSendTimeoutCount(3);

    control = NetSendVersionIIControl::getInstance();
    setupNetSendVersionII(NetSendTransferStation::getInstance().data());
    QVERIFY2(control->isLinkAvailable(), qPrintable(control->linkError()));
}

void TestNetSendVersionIIControl::cleanupTestCase()
{
    control->clearClients();
    printer.reset();
}

void TestNetSendVersionIIControl::portsAndFolderStayHere()
{
    QCOMPARE(control->getListenHost(), QHostAddress(QHostAddress::LocalHost));
    QVERIFY(control->getBrokerPort() >= 4000);
    QVERIFY(control->getHttpPort() >= 4000);
    QCOMPARE(control->getBroker()->listAddresses(),
             QStringList({QString("127.0.0.1:%1").arg(control->getBrokerPort())}));
    QCOMPARE(control->getHttpServer()->state(), int(HttpServer::ServerRunning));
    const QFileInfo folder(control->getServedFolder());
    QVERIFY(folder.isDir());
    // This user's alone.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(folder.permissions() & others, QFile::Permissions());
}

void TestNetSendVersionIIControl::discoveryListsThePrinter()
{
    QSignalSpy state(control.data(), &NetSendVersionIIControl::currentState_Notify);
    control->broadcastScan();
    QCOMPARE(control->getCurrentState(), NetSendVersionIIControl::ScanMachine);
    QVERIFY(waitUntil([&] { return control->getCurrentState() == NetSendVersionIIControl::MachineList; }));
    NetSendClientModel* model = control->getModel();
    QCOMPARE(model->rowCount(), 1);
    NetSendClientModelItem* item = model->get(0);
    QCOMPARE(item->getIp(), QString("127.0.0.1"));
    QCOMPARE(item->getMachineName(), QString("Bench printer"));
    QCOMPARE(item->getMachineState(), NetSendClientModelItem::Idle);
    QCOMPARE(item->getImageUrl(), QString("qrc:/images/normalMachine.png"));
    const NetSendVersionIIClient::ptr client = control->currentVersionIIClient();
    QVERIFY(client);
    QCOMPARE(client->mainboardId(), QByteArray("MB-0001"));
    QVERIFY(client->isSupportFileTransmisson());
    QVERIFY(!client->isSupportVideoStream());
    // The printer has not been asked to connect yet.
    QVERIFY(!client->isMainboardConnected());
    QCOMPARE(printer->connectRequests, 0);
    // The search stopped at the first answer: a few of its intervals later
    // it has asked no more.
    QVERIFY(waitIntervals(3, 500));
    QCOMPARE(printer->discoveryRequests, 1);
}

bool TestNetSendVersionIIControl::answer(const QString& text, bool yes, int timeoutMs)
{
    MyMessageDialog* dialog = MyMessageDialog::getInstance();
    if (!waitUntil([&] { return dialog->getVisible() && dialog->getMessage() == text; }, timeoutMs)) {
        qWarning() << "message box shows" << dialog->getVisible() << dialog->getMessage();
        return false;
    }
    dialog->setVisible(false);
    if (yes)
        dialog->accept();
    else
        dialog->reject();
    return true;
}

QStringList TestNetSendVersionIIControl::servedFiles() const
{
    return QDir(control->getServedFolder()).entryList(QDir::Files);
}

void TestNetSendVersionIIControl::sendAndWaitForDownload(const QString& fileName)
{
    QSignalSpy downloads(printer.get(), &ScriptedPrinter::downloadStarted);
    // The printer left the broker after the last send. Its last report may
    // still be one from the transfer: the client asks for the state again
    // when the printer comes back for this send.
    const NetSendVersionIIClient::ptr client = control->currentVersionIIClient();
    QVERIFY(waitUntil([&] { return !client->isMainboardConnected(); }));
    control->sendFile(fileName);
    // Not on our broker yet: the printer is asked to connect first.
    QVERIFY(control->getConnectClientFlag());
    QVERIFY(waitUntil([&] { return !downloads.isEmpty(); }));
    QVERIFY(!control->getConnectClientFlag());
    QCOMPARE(printer->brokerPort, control->getBrokerPort());
}

void TestNetSendVersionIIControl::wholeSend()
{
    QSignalSpy progress(control.data(), &NetSendVersionIIControl::progressValueUpdateSig);
    QSignalSpy texts(control.data(), &NetSendVersionIIControl::progressInfoUpdateSig);
    sendAndWaitForDownload("part.vxr");
    const QJsonObject transfer = printer->lastRequest(256).value("Data").toObject();
    QCOMPARE(transfer.value("Filename").toString(), QString("part.vxr"));
    QCOMPARE(transfer.value("CleanCache").toInt(), 1);
    QCOMPARE(transfer.value("Compress").toInt(), 0);
    QVERIFY(transfer.value("URL").toString().startsWith(QString("http://${ipaddr}:%1/").arg(control->getHttpPort())));
    QVERIFY(waitUntil([&] { return printer->commands().contains(512); }));
    QCOMPARE(printer->lastRequest(512).value("Data").toObject().value("TimePeriod").toInt(), 5000);

    QVERIFY(answer("Slice file transfer completed, start printing?", true));
    QCOMPARE(printer->downloadStatus, 200);
    QVERIFY(printer->downloaded.size() > 100);
    QCOMPARE(QString(QCryptographicHash::hash(printer->downloaded, QCryptographicHash::Md5).toHex()),
             transfer.value("MD5").toString());
    QCOMPARE(qint64(printer->downloaded.size()), qint64(transfer.value("FileSize").toDouble()));
    QVERIFY(waitUntil([&] { return printer->commands().contains(128); }));
    const QJsonObject print = printer->lastRequest(128).value("Data").toObject();
    QCOMPARE(print.value("Filename").toString(), QString("part.vxr"));
    QCOMPARE(print.value("StartLayer").toInt(), 0);
    QVERIFY(answer("The current file has successfully started printing!", false));
    QVERIFY(waitUntil([&] { return printer->commands().contains(64); }));

    // Progress: the announcement, the acknowledgement, the download and the
    // check, each shown with its text.
    QList<float> values;
    for (const QList<QVariant>& call : progress)
        values.append(call.first().toFloat());
    QVERIFY(values.contains(0.01f));
    QVERIFY(values.contains(0.1f));
    QVERIFY(values.contains(0.5f)); // the check at half the file
    QStringList shown;
    for (const QList<QVariant>& call : texts)
        shown.append(call.first().toString());
    QVERIFY(shown.contains("Send file to the printer..."));
    QVERIFY(shown.contains("Document checking..."));
    // The copy is gone from disk and can no longer be downloaded.
    QVERIFY(!control->getCurrentItem());
    QVERIFY(servedFiles().isEmpty());
    const QString url = transfer.value("URL").toString().replace("${ipaddr}", "127.0.0.1");
    QVERIFY(run("curl", {"-s", "--noproxy", "*", "-o", "/dev/null", "-w", "%{http_code}", url}).output == "404");
}

void TestNetSendVersionIIControl::cancelledSend()
{
    printer->download = ScriptedPrinter::Download::Hold;
    printer->requests.clear();
    sendAndWaitForDownload("second.vxr");
    QVERIFY(control->getCurrentItem());
    const QString md5 = control->getCurrentItem()->md5;
    QVERIFY(!md5.isEmpty());
    QCOMPARE(servedFiles().size(), 1);
    QSignalSpy closed(control.data(), &NetSendVersionIIControl::closeProgressSig);
    control->interruptSendFile();
    QVERIFY(!closed.isEmpty());
    QVERIFY(!control->getCurrentItem());
    QVERIFY(servedFiles().isEmpty());
    QVERIFY(waitUntil([&] { return printer->commands().contains(257) && printer->commands().contains(64); }));
    QCOMPARE(printer->lastRequest(257).value("Data").toObject().value("MD5").toString(), md5);
    // The client goes idle on the printer's status report that follows the cancel.
    const NetSendVersionIIClient::ptr client = control->currentVersionIIClient();
    waitUntil([&] { return client->getClientState() == NetSendVersionIIClient::StateIdle; });
    QCOMPARE(client->getClientState(), int(NetSendVersionIIClient::StateIdle));
}

// The printer's completion report is on its way to the controller when the
// user cancels: the send stays cancelled, and no print is offered.
void TestNetSendVersionIIControl::completedJustAfterCancel()
{
    printer->download = ScriptedPrinter::Download::Hold;
    printer->requests.clear();
    sendAndWaitForDownload("late.vxr");
    const NetSendVersionIIClient::ptr client = control->currentVersionIIClient();
    QVERIFY(waitUntil([&] {
        return printer->holdsFinishedDownload() && client->getClientState() == NetSendVersionIIClient::StateTransferring;
    }));
    QVERIFY(printer->finishHeldDownload());
    // Heard on the client's own thread while this one takes no events, so
    // that the completion waits in the queue behind the user's cancel.
    QElapsedTimer patience;
    patience.start();
    while (client->getClientState() != NetSendVersionIIClient::StateIdle && patience.elapsed() < kPatientWaitMs)
        QThread::msleep(5);
    QCOMPARE(client->getClientState(), int(NetSendVersionIIClient::StateIdle));
    control->interruptSendFile();
    QVERIFY(waitUntil([&] { return printer->commands().contains(257) && printer->commands().contains(64); }));
    QCoreApplication::sendPostedEvents();
    MyMessageDialog* dialog = MyMessageDialog::getInstance();
    QVERIFY2(!dialog->getVisible(), qPrintable(dialog->getMessage()));
    QVERIFY(!control->getCurrentItem());
    QVERIFY(!printer->commands().contains(128));
}

void TestNetSendVersionIIControl::namesTravelAsTheyAre_data()
{
    addNamesUsersGive();
}

// The printer is told the name the user gave, however spelt, and the print
// starts under the name it reports back.
void TestNetSendVersionIIControl::namesTravelAsTheyAre()
{
    QFETCH(QString, name);
    printer->download = ScriptedPrinter::Download::Complete;
    printer->requests.clear();
    sendAndWaitForDownload(name);
    QCOMPARE(printer->lastRequest(256).value("Data").toObject().value("Filename").toString(), name);
    QVERIFY(answer("Slice file transfer completed, start printing?", true));
    QVERIFY(waitUntil([&] { return printer->commands().contains(128); }));
    QCOMPARE(printer->lastRequest(128).value("Data").toObject().value("Filename").toString(), name);
    QVERIFY(answer("The current file has successfully started printing!", false));
    QVERIFY(waitUntil([&] { return printer->commands().contains(64); }));
    QVERIFY(servedFiles().isEmpty());
}

// The next send goes while the printer is still being let go after the
// last one: it reaches the printer all the same.
void TestNetSendVersionIIControl::sendAgainAtOnce()
{
    printer->download = ScriptedPrinter::Download::Complete;
    printer->requests.clear();
    sendAndWaitForDownload("first.vxr");
    QVERIFY(answer("Slice file transfer completed, start printing?", false));
    QSignalSpy downloads(printer.get(), &ScriptedPrinter::downloadStarted);
    control->sendFile("next.vxr");
    QVERIFY(waitUntil([&] { return !downloads.isEmpty(); }));
    QVERIFY(answer("Slice file transfer completed, start printing?", false));
    QCOMPARE(printer->lastRequest(256).value("Data").toObject().value("Filename").toString(), QString("next.vxr"));
    QCOMPARE(printer->downloadStatus, 200);
    QVERIFY(waitUntil([&] { return !control->currentVersionIIClient()->isMainboardConnected(); }));
    QVERIFY(servedFiles().isEmpty());
}

// A send while the printer still downloads the last one is refused, and
// the last one goes on to its end.
void TestNetSendVersionIIControl::sendWhileTheLastOneDownloads()
{
    printer->download = ScriptedPrinter::Download::Hold;
    printer->requests.clear();
    sendAndWaitForDownload("running.vxr");
    const NetSendVersionIIClient::ptr client = control->currentVersionIIClient();
    QVERIFY(waitUntil([&] { return client->status().currentStatus == 2; }));
    control->sendFile("refused.vxr");
    QVERIFY(answer("The printer is working (2)!", false));
    QVERIFY(waitUntil([&] { return printer->finishHeldDownload(); }));
    QVERIFY(answer("Slice file transfer completed, start printing?", false));
    QVERIFY(waitUntil([&] { return printer->commands().contains(64); }));
    // Let go once, when done with it; the file was fetched once.
    QCOMPARE(printer->commands().count(64), 1);
    QCOMPARE(printer->commands().count(256), 1);
    QCOMPARE(printer->downloadStatus, 200);
}

// The served copy is gone before it could be measured (something emptied the
// folder): the printer is not told to fetch it, the user is told why, and the
// next send goes through.
void TestNetSendVersionIIControl::servedCopyUnreadable()
{
    printer->download = ScriptedPrinter::Download::Complete;
    printer->requests.clear();
    const NetSendVersionIIClient::ptr client = control->currentVersionIIClient();
    QVERIFY(waitUntil([&] { return !client->isMainboardConnected(); }));
    // Heard on the writer's thread before the controller hears of the copy.
    const QString folder = control->getServedFolder() + QLatin1Char('/');
    const QMetaObject::Connection removal = connect(
        MeshLoaderProxy::getInstance(), &MeshLoaderProxy::requestFinished, this,
        [folder](const FileRequestOutcome& outcome) {
            if (outcome.path.startsWith(folder))
                QFile::remove(outcome.path);
        },
        Qt::DirectConnection);
    QSignalSpy closed(control.data(), &NetSendVersionIIControl::closeProgressSig);
    control->sendFile("gone.vxr");
    const bool told = answer("Error,Cann't read local file!", false);
    disconnect(removal);
    QVERIFY(told);
    QVERIFY(!control->getCurrentItem());
    QVERIFY(!closed.isEmpty());
    QVERIFY(waitUntil([&] { return printer->commands().contains(64); }));
    QVERIFY(!printer->commands().contains(256));
    QVERIFY(servedFiles().isEmpty());

    printer->requests.clear();
    sendAndWaitForDownload("again.vxr");
    QVERIFY(answer("Slice file transfer completed, start printing?", false));
    QCOMPARE(printer->downloadStatus, 200);
    QVERIFY(waitUntil([&] { return printer->commands().contains(64); }));
}

// The copy cannot be written (a file stands where its folder was): the
// printer is told nothing, and the writer's reason stays on the progress
// display instead of being wiped at once.
void TestNetSendVersionIIControl::servedCopyCannotBeWritten()
{
    printer->requests.clear();
    const NetSendVersionIIClient::ptr client = control->currentVersionIIClient();
    QVERIFY(waitUntil([&] { return !client->isMainboardConnected(); }));
    const QString folder = control->getServedFolder();
    QVERIFY(QDir().rename(folder, folder + ".away"));
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    WindowOpHub* view = WindowOpHub::getInstance();
    QStringList shown;
    const QMetaObject::Connection watch = connect(view, &WindowOpHub::progressText_Notify, this,
                                                  [&] { shown.append(view->getProgressText()); });
    QSignalSpy closed(control.data(), &NetSendVersionIIControl::closeProgressSig);
    control->sendFile("blocked.vxr");
    const bool ended = waitUntil([&] { return printer->commands().contains(64); });
    disconnect(watch);
    QFile::remove(folder);
    QVERIFY(QDir().rename(folder + ".away", folder));
    QVERIFY(ended);
    QVERIFY(!control->getCurrentItem());
    QVERIFY(!printer->commands().contains(256));
    QCOMPARE(closed.count(), 0);
    shown.removeAll(QString());
    QVERIFY2(shown.size() >= 2, qPrintable(shown.join(" | "))); // what it does, then why it failed
}

// The printer takes the file, reports once and then says nothing more: after
// the silence the user is asked, and saying no leaves nothing behind.
void TestNetSendVersionIIControl::printerStopsAnsweringInMidDownload()
{
    printer->download = ScriptedPrinter::Download::FallSilent;
    printer->requests.clear();
    sendAndWaitForDownload("third.vxr");
    QVERIFY(answer("Connection failed due to network error. Do you want to reconnect?", false));
    QVERIFY(!control->getCurrentItem());
    QVERIFY(servedFiles().isEmpty());
    QVERIFY(control->getPendingFileName().isEmpty());
    QVERIFY(!control->getConnectClientFlag());
    const NetSendVersionIIClient::ptr client = control->currentVersionIIClient();
    QCOMPARE(client->getClientState(), int(NetSendVersionIIClient::StateIdle));
    QVERIFY(!client->isMainboardConnected());
}

// The send dialog binds to the controller's properties and reads the rows.
void TestNetSendVersionIIControl::qmlSeesTheController()
{
    registerQmlTypes();
    registerQmlSingletons();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.0\n"
                      "import Vexil 1.0\n"
                      "QtObject {\n"
                      "    property int state: NetSendVersionIIControl.currentState\n"
                      "    property bool listed: state === NetSendVersionIIControl.MachineList\n"
                      "    property bool available: NetSendVersionIIControl.linkAvailable\n"
                      "    property int rows: NetSendVersionIIControl.model.rowCount()\n"
                      "    property string ip: NetSendVersionIIControl.model.get(0).ip\n"
                      "    property string name: NetSendVersionIIControl.model.get(0).machineName\n"
                      "    property bool idle: NetSendVersionIIControl.model.get(0).machineState\n"
                      "                        === NetSendClientModelItem.Idle\n"
                      "    property QtObject own: NetSendClientModel {}\n"
                      "    Component.onCompleted: NetSendVersionIIControl.visible = true\n"
                      "}\n",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QVERIFY(object->property("listed").toBool());
    QVERIFY(object->property("available").toBool());
    QCOMPARE(object->property("rows").toInt(), 1);
    QCOMPARE(object->property("ip").toString(), QString("127.0.0.1"));
    QCOMPARE(object->property("name").toString(), QString("Bench printer"));
    QVERIFY(object->property("idle").toBool());
    QVERIFY(object->property("own").value<QObject*>());
    QVERIFY(control->getVisible());
    control->setVisible(false);
}

void TestNetSendVersionIIControl::searchOnlyWhereTheSettingsSay_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("message");
    QTest::newRow("not an address") << "printers.example"
                                    << "The printer search address in the settings is not a valid IPv4 address.";
    const QString far = farAddress();
    QTest::newRow("no network of ours") << far
                                        << QString("No network of this computer holds the printer search address %1.")
                                               .arg(far);
}

// A search address that this computer cannot reach sends nothing anywhere
// and says why.
void TestNetSendVersionIIControl::searchOnlyWhereTheSettingsSay()
{
    QFETCH(QString, address);
    QFETCH(QString, message);
    if (address.isEmpty())
        QSKIP("every documentation network is a network of this computer");
    ConfigSet* settings = ConfigSet::getInstance();
    settings->setGlobalConfParaS(NetSendNetworkScope::discoveryAddressKey, address);
    const int before = printer->discoveryRequests;
    control->broadcastScan();
    QCOMPARE(control->getCurrentState(), NetSendVersionIIControl::NotMachine);
    QVERIFY(answer(message, false));
    QVERIFY(waitIntervals(2, 500));
    QCOMPARE(printer->discoveryRequests, before);
    // The printers found before stay; the servers stay where they were.
    QCOMPARE(control->getModel()->rowCount(), 1);
    QCOMPARE(control->getListenHost(), QHostAddress(QHostAddress::LocalHost));
    settings->setGlobalConfParaS(NetSendNetworkScope::discoveryAddressKey, "127.0.0.1");
}

void TestNetSendVersionIIControl::findIdlePortGivesUp()
{
    const int port = NetSendVersionIIControl::findIdlePort(10, QHostAddress(QHostAddress::LocalHost));
    QVERIFY(port >= 4000 && port <= 65534);
    // No address of this computer: every try fails, and it gives up.
    const QString far = farAddress();
    if (far.isEmpty())
        QSKIP("every documentation network is a network of this computer");
    QCOMPARE(NetSendVersionIIControl::findIdlePort(10, QHostAddress(far)), -1);
}

void TestNetSendVersionIIControl::propertiesNotifyOnChangeOnly()
{
    QSignalSpy visible(control.data(), &NetSendVersionIIControl::visible_Notify);
    QSignalSpy flag(control.data(), &NetSendVersionIIControl::connectClientFlag_Notify);
    QSignalSpy state(control.data(), &NetSendVersionIIControl::currentState_Notify);
    control->setVisible(control->getVisible());
    control->setConnectClientFlag(control->getConnectClientFlag());
    control->setCurrentState(control->getCurrentState());
    QCOMPARE(visible.count() + flag.count() + state.count(), 0);
    control->setVisible(!control->getVisible());
    QCOMPARE(visible.count(), 1);
}

// A first-generation printer's send is handed on; with nobody to take it the
// user is told and the dialog stays open.
void TestNetSendVersionIIControl::firstGenerationGoesToItsSender()
{
    NetSendClientModel* model = control->getModel();
    const NetSendVersionIClient::ptr old(new NetSendVersionIClient("127.0.0.1", "ok NAME:older PROTOCOL_VER:V2"));
    model->appendItem(new NetSendClientModelItem(old, nullptr));
    model->setCurrentIndex(model->count() - 1);
    control->setVisible(true);

    // Without a first-generation sender wired, the user is told.
    disconnect(control.data(), &NetSendVersionIIControl::versionIFileSendSig, nullptr, nullptr);
    control->sendFile("old.vxr");
    QVERIFY(answer("Files cannot be sent to this printer.", true));
    QVERIFY(control->getVisible());

    QSignalSpy handed(control.data(), &NetSendVersionIIControl::versionIFileSendSig);
    const QMetaObject::Connection sender =
        connect(control.data(), &NetSendVersionIIControl::versionIFileSendSig, this, [] {});
    control->sendFile("old.vxr");
    disconnect(sender);
    QCOMPARE(handed.count(), 1);
    QCOMPARE(handed.first().first().toString(), QString("old.vxr"));
    QCOMPARE(handed.first().at(1).value<NetSendVersionIClient::ptr>(), old);
    QVERIFY(!control->getVisible());
    model->setCurrentIndex(0);
}

// With the search aimed at 127.0.0.1, a stranger at 127.0.0.2 answering as a
// second- and as a first-generation printer is neither listed nor let into
// the broker.
void TestNetSendVersionIIControl::repliesFromOutsideTheSearchAreIgnored()
{
    QJsonObject strangerAttributes = printer->attributes;
    strangerAttributes.insert("MainboardID", "MB-STRANGER");
    strangerAttributes.insert("Name", "Stranger");
    const QJsonObject stranger{{"Id", "stranger"},
                               {"Data", QJsonObject{{"Status", printer->status}, {"Attributes", strangerAttributes}}}};
    printer->foreignReplies = {QJsonDocument(stranger).toJson(QJsonDocument::Compact),
                               "ok NAME:stranger PROTOCOL_VER:V2"};
    control->broadcastScan();
    QVERIFY(waitUntil([&] { return control->getCurrentState() == NetSendVersionIIControl::MachineList; }));
    printer->foreignReplies.clear();
    NetSendClientModel* model = control->getModel();
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->get(0)->getIp(), QString("127.0.0.1"));
    QCOMPARE(model->get(0)->getMachineName(), QString("Bench printer"));

    QTcpSocket intruder;
    QVERIFY(intruder.bind(QHostAddress("127.0.0.2"), 0));
    intruder.connectToHost(QHostAddress::LocalHost, quint16(control->getBrokerPort()));
    QVERIFY(intruder.waitForConnected(kPatientWaitMs));
    QByteArray body = MqttCodec::encodeString("MQTT");
    body.append(char(4)).append(char(0x02)).append(char(0)).append(char(30));
    body.append(MqttCodec::encodeString("MB-STRANGER"));
    intruder.write(MqttCodec::frame(MqttCodec::Connect, 0, body));
    QByteArray connack;
    QVERIFY(waitUntil([&] {
        connack += intruder.readAll();
        return connack.size() >= 4 || intruder.state() != QAbstractSocket::ConnectedState;
    }));
    QCOMPARE(connack.size(), 4);
    QCOMPARE(int(connack.at(3)), int(MqttCodec::NotAuthorized));
}

QTEST_MAIN(TestNetSendVersionIIControl)
#include "tst_NetSendVersionIIControl.moc"
