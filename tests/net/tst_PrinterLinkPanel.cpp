#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/MyMessageDialog.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "jobs/JobSequence.h"
#include "net/NetSendNetworkScope.h"
#include "net/NetSendVersionIIControl.h"
#include "net/support/ScriptedPrinter.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "slicer/SlicerJob.h"
#include "startup/ProgramStart.h"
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
public:
    TestPrinterLinkPanel();

private slots:
    void initTestCase();
    void cleanupTestCase();
    void searchFindsThePrinterOnlyWhenAsked();
    void sendStartsThePrint();
    void cancelStopsTheTransfer();

private:
    QQuickItem* item_(const char* name) const;
    void click_(QQuickItem* item);
    void answerBox_(const QString& text, const char* button);
    void sendFromThePanel_();
    QQuickItem* shownCancelButton_() const;
    QImage shot_(const QString& name);

    QTemporaryDir home;
    std::unique_ptr<ScriptedPrinter> printer;
    std::unique_ptr<ProgramStart> program;
    QQuickWindow* window = nullptr;
    NetSendVersionIIControl::ptr control;
};

TestPrinterLinkPanel::TestPrinterLinkPanel()
{
    for (const char* kind : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(kind, home.filePath(kind).toUtf8());
}

void TestPrinterLinkPanel::initTestCase()
{
    QVERIFY(home.isValid());
    printer = std::make_unique<ScriptedPrinter>("MB-0101", "printer-0101");
    QVERIFY(printer->bind());
    ConfigSet* settings = ConfigSet::getInstance();
    settings->setGlobalConfParaS(NetSendNetworkScope::discoveryAddressKey, "127.0.0.1");
    settings->setGlobalConfParaS(NetSendNetworkScope::printerPortKey, QString::number(printer->udpPort()));

    static QByteArray programPath("VOLMIRAX");
    static QByteArray modelPath(VOLMIRAX_FIXTURES "/sample.stl");
    static char* argv[] = {programPath.data(), modelPath.data(), nullptr};
    program = std::make_unique<ProgramStart>();
    QVERIFY(program->start(2, argv, 1.0f));
    window = program->window();
    QVERIFY(window);
    window->resize(1400, 860);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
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

    QTRY_VERIFY_WITH_TIMEOUT(!ModelSet::getInstance()->models().empty(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(JobSequence::getInstance()->isIdle(), 20000);
    click_(item_("sliceButton"));
    QTRY_COMPARE_WITH_TIMEOUT(WindowOpPara::getInstance()->uiMode, QString("preview"), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(SlicerJob::getInstance()->sliceDataValid, 60000);
}

void TestPrinterLinkPanel::cleanupTestCase()
{
    if (program)
        program->shutdown();
    printer.reset();
}

namespace {
// Delegates of a list have no QObject parent, so the search goes through
// the visual tree.
QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

void findItems(QQuickItem* root, const QString& name, QList<QQuickItem*>& found)
{
    if (root->objectName() == name)
        found.append(root);
    for (QQuickItem* child : root->childItems())
        findItems(child, name, found);
}
} // namespace

QQuickItem* TestPrinterLinkPanel::item_(const char* name) const
{
    return findItem(window->contentItem(), QString::fromLatin1(name));
}

void TestPrinterLinkPanel::click_(QQuickItem* item)
{
    QVERIFY(item);
    QTRY_VERIFY(item->isVisible() && item->isEnabled());
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

// Waits for the message box to show text and clicks one of its buttons.
void TestPrinterLinkPanel::answerBox_(const QString& text, const char* button)
{
    MyMessageDialog* box = MyMessageDialog::getInstance();
    QTRY_VERIFY_WITH_TIMEOUT(box->getVisible() && box->getMessage() == text, 30000);
    auto* boxWindow = window->findChild<QQuickWindow*>(QStringLiteral("messageBox"));
    QVERIFY(boxWindow);
    QVERIFY(QTest::qWaitForWindowExposed(boxWindow));
    click_(findItem(boxWindow->contentItem(), QString::fromLatin1(button)));
    QTRY_VERIFY(!box->getVisible());
}

QImage TestPrinterLinkPanel::shot_(const QString& name)
{
    const QImage image = window->grabWindow();
    const QString folder = qEnvironmentVariable("VOLMIRAX_TEST_SNAPSHOT_DIR");
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(name));
    return image;
}

// Opening the panel sends nothing; the search button asks the network named
// in the settings, and the printer that answers is listed.
void TestPrinterLinkPanel::searchFindsThePrinterOnlyWhenAsked()
{
    click_(item_("sendToPrinterButton"));
    QQuickItem* panel = item_("netSendPanel");
    QVERIFY(panel);
    QTRY_VERIFY(panel->isVisible());
    QTest::qWait(600);
    QCOMPARE(printer->discoveryRequests, 0);
    // The search goes where the user says.
    QQuickItem* address = item_("netSearchAddress");
    QCOMPARE(address->property("text").toString(), QString("127.0.0.1"));
    ConfigSet::getInstance()->setGlobalConfParaS(NetSendNetworkScope::discoveryAddressKey, "0.0.0.0");
    click_(address);
    QTRY_VERIFY(address->hasActiveFocus());
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    for (const char c : QByteArray("127.0.0.1"))
        QTest::keyClick(window, c);
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_COMPARE(ConfigSet::getInstance()->getGlobalConfParaS(NetSendNetworkScope::discoveryAddressKey),
                 QString("127.0.0.1"));
    QVERIFY(!item_("netSendButton")->isEnabled());

    click_(item_("netSearchButton"));
    QTRY_VERIFY_WITH_TIMEOUT(item_("printerRow0"), 10000);
    QCOMPARE(printer->discoveryRequests, 1);
    QCOMPARE(control->getModel()->rowCount(), 1);
    QCOMPARE(control->getModel()->get(0)->getMachineName(), QString("Workshop printer"));
    click_(item_("printerRow0"));
    QCOMPARE(control->getModel()->getCurrentIndex(), 0);
    QVERIFY(!item_("netSendFileName")->property("text").toString().isEmpty());
    shot_(QStringLiteral("printer-link-found.png"));
}

// Send, and wait until the printer has started its download.
void TestPrinterLinkPanel::sendFromThePanel_()
{
    QSignalSpy downloads(printer.get(), &ScriptedPrinter::downloadStarted);
    click_(item_("netSendButton"));
    // The panel closes once the send is accepted; the progress display
    // follows it.
    QTRY_VERIFY_WITH_TIMEOUT(!downloads.isEmpty(), 20000);
    QVERIFY(!item_("netSendPanel")->isVisible());
    QCOMPARE(printer->brokerPort, control->getBrokerPort());
}

QQuickItem* TestPrinterLinkPanel::shownCancelButton_() const
{
    QList<QQuickItem*> buttons;
    findItems(window->contentItem(), QStringLiteral("cancelButton"), buttons);
    for (QQuickItem* button : buttons)
        if (button->isVisible())
            return button;
    return nullptr;
}

void TestPrinterLinkPanel::sendStartsThePrint()
{
    const QString fileName = item_("netSendFileName")->property("text").toString() + '.'
                             + item_("netSendFormat")->property("currentText").toString();
    sendFromThePanel_();
    const QJsonObject transfer = printer->lastRequest(256).value("Data").toObject();
    QCOMPARE(transfer.value("Filename").toString(), fileName);

    answerBox_(QStringLiteral("Slice file transfer completed, start printing?"), "messageYes");
    QCOMPARE(printer->downloadStatus, 200);
    QCOMPARE(qint64(printer->downloaded.size()), qint64(transfer.value("FileSize").toDouble()));
    QVERIFY(printer->downloaded.size() > 100);
    QTRY_VERIFY(printer->commands().contains(128));
    QCOMPARE(printer->lastRequest(128).value("Data").toObject().value("Filename").toString(), fileName);
    answerBox_(QStringLiteral("The current file has successfully started printing!"), "messageYes");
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
    QTRY_VERIFY_WITH_TIMEOUT(!client->isMainboardConnected(), 10000);

    click_(item_("sendToPrinterButton"));
    QTRY_VERIFY(item_("netSendPanel")->isVisible());
    QVERIFY(item_("printerRow0"));
    sendFromThePanel_();
    QTRY_VERIFY(shownCancelButton_());
    QCOMPARE(QDir(control->getServedFolder()).entryList(QDir::Files).size(), 1);
    QTRY_COMPARE(WindowOpPara::getInstance()->progressText, QString("Send file to the printer..."));
    shot_(QStringLiteral("printer-link-progress.png"));

    click_(shownCancelButton_());
    QTRY_VERIFY(printer->commands().contains(257));
    QTRY_VERIFY(printer->commands().contains(64));
    QVERIFY(!control->getCurrentItem());
    QVERIFY(QDir(control->getServedFolder()).entryList(QDir::Files).isEmpty());
    QCOMPARE(client->getClientState(), int(NetSendVersionIIClient::StateIdle));
    QTRY_VERIFY(!shownCancelButton_());
}

QTEST_MAIN(TestPrinterLinkPanel)
#include "tst_PrinterLinkPanel.moc"
