#include <QDir>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include "app/GlobalPara.h"
#include "common/ProgramUnderTest.h"
#include "net/NetSendNetworkScope.h"
#include "net/NetSendVersionIIControl.h"
#include "net/support/ScriptedPrinter.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "ui/MyMessageDialog.h"
#include "view/WindowOpPara.h"

#include <memory>

// The printer link as a user meets it in the real program: the plate is
// sliced, the send panel is opened from the preview's dock bar, the search
// finds a scripted printer on 127.0.0.1, the sliced file is sent to it and
// printed after the question; a second send is stopped with the progress
// display's cancel button.
class TestPrinterLinkPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void searchFindsThePrinterOnlyWhenAsked();
    void sendSettingsInThePanel();
    void sendStartsThePrint();
    void cancelStopsTheTransfer();
    void connectingCanBeCancelled();

private:
    void sendFromThePanel_();
    QQuickItem* shownCancelButton_() const;

    std::unique_ptr<ScriptedPrinter> printer;
    ProgramUnderTest program{ProgramUnderTest::Visible | ProgramUnderTest::Enabled | ProgramUnderTest::WaitFor};
    NetSendVersionIIControl::ptr control;
};

void TestPrinterLinkPanel::initTestCase()
{
    QVERIFY(program.home().isValid());
    printer = std::make_unique<ScriptedPrinter>("MB-0101", "printer-0101");
    QVERIFY(printer->bind());
    ConfigSet* settings = ConfigSet::getInstance();
    settings->setGlobalConfParaS(NetSendNetworkScope::discoveryAddressKey, "127.0.0.1");
    settings->setGlobalConfParaS(NetSendNetworkScope::printerPortKey, QString::number(printer->udpPort()));

    QVERIFY(program.start({VOLMIRAX_FIXTURES "/sample.stl"}));
    control = NetSendVersionIIControl::getInstance();
    QVERIFY2(control->isLinkAvailable(), qPrintable(control->linkError()));
    QCOMPARE(control->getListenHost(), QHostAddress(QHostAddress::LocalHost));

    // The printer takes what this printer profile slices.
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    printer->attributes = QJsonObject{
        {"Name", "Workshop printer"},
        {"MachineName", machine->machineType},
        {"Resolution", QStringLiteral("%1x%2").arg(machine->resolutionX).arg(machine->resolutionY)},
        {"MainboardID", "MB-0101"},
        {"MainboardIP", "127.0.0.1"},
        {"Capabilities", QJsonArray{"FILE_TRANSFER", "PRINT_CONTROL"}}};

    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
    program.slice();
}

void TestPrinterLinkPanel::cleanupTestCase()
{
    program.shutdown();
    printer.reset();
}

namespace {
// Delegates of a list have no QObject parent, so the search goes through
// the visual tree.
void findItems(QQuickItem* root, const QString& name, QList<QQuickItem*>& found)
{
    if (root->objectName() == name)
        found.append(root);
    for (QQuickItem* child : root->childItems())
        findItems(child, name, found);
}
} // namespace

// Opening the panel sends nothing; the search button asks the network named
// in the settings, and the printer that answers is listed.
void TestPrinterLinkPanel::searchFindsThePrinterOnlyWhenAsked()
{
    program.click(program.sceneItem("sendToPrinterButton"));
    QQuickItem* panel = program.sceneItem("netSendPanel");
    QVERIFY(panel);
    QTRY_VERIFY(panel->isVisible());
    QTest::qWait(600);
    QCOMPARE(printer->discoveryRequests, 0);
    // The search goes where the user says.
    QQuickItem* address = program.sceneItem("netSearchAddress");
    QCOMPARE(address->property("text").toString(), QString("127.0.0.1"));
    ConfigSet::getInstance()->setGlobalConfParaS(NetSendNetworkScope::discoveryAddressKey, "0.0.0.0");
    program.typeInto(address, QStringLiteral("127.0.0.1"));
    QTRY_COMPARE(ConfigSet::getInstance()->getGlobalConfParaS(NetSendNetworkScope::discoveryAddressKey),
                 QString("127.0.0.1"));
    QVERIFY(!program.sceneItem("netSendButton")->isEnabled());

    program.click(program.sceneItem("netSearchButton"));
    QTRY_VERIFY(program.sceneItem("printerRow0"));
    QCOMPARE(printer->discoveryRequests, 1);
    QCOMPARE(control->getModel()->rowCount(), 1);
    QCOMPARE(control->getModel()->get(0)->getMachineName(), QString("Workshop printer"));
    program.click(program.sceneItem("printerRow0"));
    QCOMPARE(control->getModel()->getCurrentIndex(), 0);
    QVERIFY(!program.sceneItem("netSendFileName")->property("text").toString().isEmpty());
    program.shot(QStringLiteral("printer-link-found.png"));
}

// The time-out, the tries and the file check are set in the send panel; the
// time-out reaches the link only when the user applies it.
void TestPrinterLinkPanel::sendSettingsInThePanel()
{
    GlobalPara* settings = GlobalPara::getInstance();
    QCOMPARE(control->getNetworkTimeout(), 5000);
    program.typeInto(program.input("netSendTimeout"), QStringLiteral("8000"));
    QTRY_COMPARE(settings->getNetSendTimeout(), 8000);
    QCOMPARE(control->getNetworkTimeout(), 5000);
    program.click(program.sceneItem("netSendTimeoutApply"));
    QTRY_COMPARE(control->getNetworkTimeout(), 8000);
    // Out of range is not taken.
    program.typeInto(program.input("netSendTimeout"), QStringLiteral("90000"));
    QCOMPARE(settings->getNetSendTimeout(), 8000);

    program.typeInto(program.input("netSendTimeoutCount"), QStringLiteral("7"));
    QTRY_COMPARE(settings->getNetSendTimeoutCount(), 7);

    const bool checks = settings->getNetSendCheckFileFlag();
    program.click(program.sceneItem("netSendCheckFile"));
    QTRY_COMPARE(settings->getNetSendCheckFileFlag(), !checks);
    program.shot(QStringLiteral("printer-link-settings.png"));
    program.click(program.sceneItem("netSendCheckFile"));
    QTRY_COMPARE(settings->getNetSendCheckFileFlag(), checks);
}

// Send, and wait until the printer has started its download.
void TestPrinterLinkPanel::sendFromThePanel_()
{
    QSignalSpy downloads(printer.get(), &ScriptedPrinter::downloadStarted);
    program.click(program.sceneItem("netSendButton"));
    // The panel closes once the send is accepted; the progress display
    // follows it.
    QTRY_VERIFY_WITH_TIMEOUT(!downloads.isEmpty(), kWindowWaitMs);
    QVERIFY(!program.sceneItem("netSendPanel")->isVisible());
    QCOMPARE(printer->brokerPort, control->getBrokerPort());
}

QQuickItem* TestPrinterLinkPanel::shownCancelButton_() const
{
    QList<QQuickItem*> buttons;
    findItems(program.window()->contentItem(), QStringLiteral("cancelButton"), buttons);
    for (QQuickItem* button : buttons)
        if (button->isVisible())
            return button;
    return nullptr;
}

void TestPrinterLinkPanel::sendStartsThePrint()
{
    const QString fileName = program.sceneItem("netSendFileName")->property("text").toString() + '.'
                             + program.sceneItem("netSendFormat")->property("currentText").toString();
    sendFromThePanel_();
    const QJsonObject transfer = printer->lastRequest(256).value("Data").toObject();
    QCOMPARE(transfer.value("Filename").toString(), fileName);

    program.answerMessageBox(QStringLiteral("Slice file transfer completed, start printing?"), "messageYes");
    QCOMPARE(printer->downloadStatus, 200);
    QCOMPARE(qint64(printer->downloaded.size()), qint64(transfer.value("FileSize").toDouble()));
    QVERIFY(printer->downloaded.size() > 100);
    QTRY_VERIFY(printer->commands().contains(128));
    QCOMPARE(printer->lastRequest(128).value("Data").toObject().value("Filename").toString(), fileName);
    program.answerMessageBox(QStringLiteral("The current file has successfully started printing!"), "messageYes");
    QTRY_VERIFY(printer->commands().contains(64));
    QVERIFY(QDir(control->getServedFolder()).entryList(QDir::Files).isEmpty());
}

// The progress display's cancel button stops a transfer under way: the
// printer is told, and the served copy is gone.
void TestPrinterLinkPanel::cancelStopsTheTransfer()
{
    printer->download = ScriptedPrinter::Download::Hold;
    printer->requests.clear();
    const NetSendVersionIIClient::ptr client = control->currentVersionIIClient();
    QVERIFY(client);
    QTRY_VERIFY(!client->isMainboardConnected());

    program.click(program.sceneItem("sendToPrinterButton"));
    QTRY_VERIFY(program.sceneItem("netSendPanel")->isVisible());
    QVERIFY(program.sceneItem("printerRow0"));
    sendFromThePanel_();
    QTRY_VERIFY(shownCancelButton_());
    QCOMPARE(QDir(control->getServedFolder()).entryList(QDir::Files).size(), 1);
    QTRY_COMPARE(WindowOpPara::getInstance()->progressText, QString("Send file to the printer..."));
    program.shot(QStringLiteral("printer-link-progress.png"));

    program.click(shownCancelButton_());
    QTRY_VERIFY(printer->commands().contains(257));
    QTRY_VERIFY(printer->commands().contains(64));
    QVERIFY(!control->getCurrentItem());
    QVERIFY(QDir(control->getServedFolder()).entryList(QDir::Files).isEmpty());
    QCOMPARE(client->getClientState(), int(NetSendVersionIIClient::StateIdle));
    QTRY_VERIFY(!shownCancelButton_());
    // The line of the transfer gives way to what happened to it, which
    // goes in its turn.
    QTRY_COMPARE(WindowOpPara::getInstance()->progressText, QString("The transfer was cancelled."));
    program.shot(QStringLiteral("printer-link-cancelled.png"));
    QTRY_VERIFY(WindowOpPara::getInstance()->progressText.isEmpty());
}

// A printer that does not come to the broker keeps the panel waiting on
// "Connecting to the printer…" through its tries: its Cancel ends the wait,
// and nothing is sent.
void TestPrinterLinkPanel::connectingCanBeCancelled()
{
    printer->download = ScriptedPrinter::Download::Complete;
    printer->ignoresConnect = true;
    printer->requests.clear();
    const NetSendVersionIIClient::ptr client = control->currentVersionIIClient();
    QVERIFY(client);
    QTRY_VERIFY(!client->isMainboardConnected());
    const int tries = printer->connectRequests;

    program.click(program.sceneItem("sendToPrinterButton"));
    QTRY_VERIFY(program.sceneItem("netSendPanel")->isVisible());
    program.click(program.sceneItem("printerRow0"));
    program.click(program.sceneItem("netSendButton"));
    QQuickItem* cancel = program.sceneItem("netConnectingCancel");
    QVERIFY(cancel);
    QTRY_VERIFY(cancel->isVisible() && control->getConnectClientFlag());
    QTRY_VERIFY(printer->connectRequests > tries);
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("printer-link-connecting.png"));

    program.click(cancel);
    QTRY_VERIFY(!control->getConnectClientFlag());
    QTRY_VERIFY(!cancel->isVisible());
    QVERIFY(control->getPendingFileName().isEmpty());
    QVERIFY(program.sceneItem("netSendPanel")->isVisible());
    QVERIFY(program.sceneItem("netSendButton")->isEnabled());
    // No question about reconnecting follows.
    QVERIFY(program.frames(2));
    QVERIFY(!MyMessageDialog::getInstance()->getVisible());
    QVERIFY(!printer->commands().contains(256));
    printer->ignoresConnect = false;
    program.click(program.sceneItem("netSendCloseButton"));
}

QTEST_MAIN(TestPrinterLinkPanel)
#include "tst_PrinterLinkPanel.moc"
