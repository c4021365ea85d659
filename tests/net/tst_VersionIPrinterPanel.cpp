#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "common/ProgramUnderTest.h"
#include "net/NetFileModel.h"
#include "net/NetSending.h"
#include "net/NetSendingModel.h"
#include "net/NetSendNetworkScope.h"
#include "net/PreviewMachineListModel.h"
#include "net/SharedFolderTarget.h"
#include "net/SmabaSharedFolder.h"
#include "net/support/VersionIPrinter.h"
#include "platform/ConfigScrambler.h"
#include "settings/ConfigSet.h"
#include "ui/MyMessageDialog.h"
#include "view/WindowOpPara.h"


// The first-generation printers' panel as a user meets it in the real
// program: the plate is sliced, the panel is opened from the send panel of
// the preview's dock bar, the search lists a scripted printer on 127.0.0.1,
// picking it lists its files, the sliced file is sent and printed after
// the question, a file is deleted from the printer, and Stop ends a
// transfer the printer stopped answering.
class TestVersionIPrinterPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void searchAndPick();
    void sendAndPrint();
    void deleteFromThePrinter();
    void renameAndFormatThePrinter();
    void printerDetailsList();
    void sharedFolderSettings();
    void stopEndsAHaltedTransfer();
    void fileThatCouldNotBeWrittenIsNotAnnounced();

private:
    // Declared before the program, so it is destroyed after it and is there for as long as the
    // program may talk to it.
    VersionIPrinter printer;
    ProgramUnderTest program{ProgramUnderTest::Visible | ProgramUnderTest::Enabled | ProgramUnderTest::WaitFor};
};

void TestVersionIPrinterPanel::initTestCase()
{
    QVERIFY(program.home().isValid());
    // Binding comes first because udpPort() is read below to tell the program where the printer
    // listens.
    QVERIFY(printer.bind());
    printer.name = QStringLiteral("Shelf");
    // Gives the first listing a known row, and deleteFromThePrinter() something to delete that the
    // program did not send.
    printer.files.insert(QStringLiteral("old part.vxr"), QByteArray(900, 'o'));
    ConfigSet* settings = ConfigSet::getInstance();
    // Both settings are in place before the program starts, so a search goes to the scripted
    // printer and not out on the local network.
    settings->setGlobalConfParaS(NetSendNetworkScope::discoveryAddressKey, "127.0.0.1");
    settings->setGlobalConfParaS(NetSendNetworkScope::printerPortKey, QString::number(printer.udpPort()));

    QVERIFY(program.start({VOLMIRAX_FIXTURES "/sample.stl"}));

    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
    // The send tests need a sliced plate; without it there would be nothing to write and send.
    program.slice();
}

void TestVersionIPrinterPanel::cleanupTestCase()
{
    // Qt Test calls this after a failed test too, so the program is shut down before the members
    // are destroyed.
    program.shutdown();
}

void TestVersionIPrinterPanel::searchAndPick()
{
    program.click(program.sceneItem("sendToPrinterButton"));
    QTRY_VERIFY(program.sceneItem("netSendPanel")->isVisible());
    program.click(program.sceneItem("netSendVersionIButton"));
    QQuickItem* panel = program.sceneItem("netSendingPanel");
    QVERIFY(panel);
    QTRY_VERIFY(panel->isVisible());
    QVERIFY(!program.sceneItem("netSendPanel")->isVisible());
    // Opening the panel asks nothing of the network.
    QTest::qWait(300);
    QVERIFY(printer.commands.isEmpty());
    // Send stays off as long as no printer has been picked.
    QVERIFY(!program.sceneItem("netSendingSend")->isEnabled());

    program.click(program.sceneItem("netSendingSearch"));
    // The row's item exists only after the printer has answered, so the lookup itself is repeated
    // until it finds one. The digit in the object name is the row.
    QTRY_VERIFY_WITH_TIMEOUT(program.sceneItem("netSendingPrinter0"), kWindowWaitMs);
    QCOMPARE(NetSendingModel::getInstance()->deviceName(0), QString("Shelf"));
    program.click(program.sceneItem("netSendingPrinter0"));
    QTRY_VERIFY_WITH_TIMEOUT(program.sceneItem("netSendingFile0"), kWindowWaitMs);
    QCOMPARE(NetFileModel::getInstance()->fileName(0), QString("old part.vxr"));
    // The panel proposes a file name by itself; sendAndPrint() sends under that name.
    QVERIFY(!program.sceneItem("netSendingFileName")->property("text").toString().isEmpty());
    program.shot(QStringLiteral("first-generation-found.png"));
}

void TestVersionIPrinterPanel::sendAndPrint()
{
    QQuickItem* nameField = program.sceneItem("netSendingFileName");
    // Kept before sending, since the printer files the upload and the print under this name.
    const QString name = nameField->property("text").toString();
    program.click(program.sceneItem("netSendingSend"));
    program.answerMessageBox(QStringLiteral("Slice file transfer completed, start printing?"), "messageYes");
    QTRY_VERIFY_WITH_TIMEOUT(printer.printed.contains(name), kWindowWaitMs);
    // Checks that real content arrived and not just a name: an empty or nearly empty file would
    // fail.
    QVERIFY(printer.files.value(name).size() > 100);
    // Row 1 appears only when the list has been read again and holds both the old file and the new
    // one.
    QTRY_VERIFY_WITH_TIMEOUT(program.sceneItem("netSendingFile1"), kWindowWaitMs);
    program.shot(QStringLiteral("first-generation-sent.png"));
}

void TestVersionIPrinterPanel::deleteFromThePrinter()
{
    QTRY_VERIFY_WITH_TIMEOUT(!NetSending::getInstance()->isTransferBusy(), kWindowWaitMs);
    // The order in which the printer lists its two files is not relied on: if row 0 is the sliced
    // file, the old part must be row 1.
    const int row = NetFileModel::getInstance()->fileName(0) == QLatin1String("old part.vxr") ? 0 : 1;
    program.click(program.sceneItem(QStringLiteral("netSendingFile%1").arg(row)));
    program.click(program.sceneItem("netSendingDelete"));
    QTRY_VERIFY_WITH_TIMEOUT(!printer.files.contains("old part.vxr"), kWindowWaitMs);
    // Two files were listed, so one row must remain; the next line makes sure the right one went.
    QTRY_COMPARE_WITH_TIMEOUT(NetFileModel::getInstance()->rowCount(), 1, kWindowWaitMs);
    QVERIFY(NetFileModel::getInstance()->fileName(0) != QLatin1String("old part.vxr"));
}

void TestVersionIPrinterPanel::renameAndFormatThePrinter()
{
    QTRY_VERIFY_WITH_TIMEOUT(!NetSending::getInstance()->isTransferBusy(), kWindowWaitMs);
    program.click(program.sceneItem("netSendingPrinter0"));
    // Picking a printer is not enough to enable Rename; a name has to be typed first.
    QVERIFY(!program.sceneItem("netSendingRename")->isEnabled());
    program.typeInto(program.sceneItem("netSendingDeviceName"), QStringLiteral("Workbench"), false);
    program.click(program.sceneItem("netSendingRename"));
    // Found again under its new name.
    QTRY_COMPARE_WITH_TIMEOUT(NetSendingModel::getInstance()->deviceName(0), QString("Workbench"), kWindowWaitMs);
    // The list could show the new name by itself; this confirms that the device took it.
    QCOMPARE(printer.name, QString("Workbench"));

    // The renamed printer is picked again, and its files must be listed before formatting, so that
    // the format has something to erase.
    QTRY_VERIFY(program.sceneItem("netSendingPrinter0"));
    program.click(program.sceneItem("netSendingPrinter0"));
    QTRY_VERIFY_WITH_TIMEOUT(NetFileModel::getInstance()->rowCount() > 0, kWindowWaitMs);
    program.click(program.sceneItem("netSendingFormat"));
    // Nothing is erased before the user confirms.
    QTRY_VERIFY(program.sceneItem("netSendingFormatYes")->isVisible());
    // The same command is expected a few lines below. Its absence here proves that the Yes button
    // sends it, not the first click.
    QVERIFY(!printer.commands.contains("M34 P0"));
    program.shot(QStringLiteral("first-generation-format.png"));
    program.click(program.sceneItem("netSendingFormatYes"));
    QTRY_VERIFY_WITH_TIMEOUT(printer.commands.contains("M34 P0"), kWindowWaitMs);
    // The printer's own store is checked, not the panel's list. It stays empty until a later test
    // uploads again.
    QVERIFY(printer.files.isEmpty());
    QTRY_VERIFY(program.sceneItem("netSendingFormat")->isVisible());
}

// The printers with marks: renamed, taken off the list, connected.
void TestVersionIPrinterPanel::printerDetailsList()
{
    PreviewMachineListModel* details = PreviewMachineListModel::getInstance();
    const int rows = details->rowCount();
    // Rows 0 and 1 are both used below, so fewer than two would make the clicks miss.
    QVERIFY(rows >= 2);
    QTRY_VERIFY(program.sceneItem("previewMachine0"));
    program.click(program.sceneItem("previewMachine0"));
    program.typeInto(program.sceneItem("previewMachineName"), QStringLiteral("Bench row"), false);
    program.click(program.sceneItem("previewMachineRename"));
    QTRY_COMPARE(details->data(details->index(0), PreviewMachineListModel::MachineNameRole).toString(),
                 QString("Bench row"));
    program.click(program.sceneItem("previewMachineConnect"));
    program.click(program.sceneItem("previewMachineMark1"));
    program.click(program.sceneItem("previewMachineDelete"));
    // Delete takes the picked row 0 and the marked row 1 together: a list of 3 rows ends with 1.
    QTRY_COMPARE(details->rowCount(), rows - 2);
    program.shot(QStringLiteral("first-generation-details.png"));
}

void TestVersionIPrinterPanel::sharedFolderSettings()
{
    // The %1 is part of the setting's text; nothing here fills it in.
    const QString root = program.homePath("shares/%1");
    program.typeInto(program.sceneItem("sharedFolderRoot"), root);
    // The folder setting follows the field as it is typed, before Save is clicked.
    QTRY_COMPARE(ConfigSet::getInstance()->getGlobalConfParaS(MountedFolderTarget::rootKey), root);
    program.typeInto(program.sceneItem("sharedFolderUser"), QStringLiteral("maker"), false);
    QTRY_COMPARE(SmabaSharedFolder::getInstance()->getUserName(), QString("maker"));
    program.click(program.sceneItem("netSendingPrinter0"));
    // The item switches the setting over, so it is clicked only when remembering is off; a click
    // while it is on would turn it off.
    if (!SmabaSharedFolder::getInstance()->getRememberMe())
        program.click(program.sceneItem("sharedFolderRemember"));
    QTRY_VERIFY(SmabaSharedFolder::getInstance()->getRememberMe());
    program.click(program.sceneItem("sharedFolderSave"));
    QFile saved(ConfigSet::getInstance()->getPath(4, "printerAddress.cfg"));
    QTRY_VERIFY(saved.exists());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QByteArray text = saved.readAll();
    // The address file is stored scrambled like the account file, so it is turned back into text
    // before searching it. The check below prints that text if either entry is absent.
    scrambleConfigBytes(text);
    QVERIFY2(text.contains("address:127.0.0.1") && text.contains("userName:maker"), text.constData());
    program.shot(QStringLiteral("first-generation-shared-folder.png"));
}

// The printer falls silent in the middle of an upload, which would wait for
// its two-minute silence limit; Stop cancels it at once and tells the
// printer to stop.
void TestVersionIPrinterPanel::stopEndsAHaltedTransfer()
{
    NetSending* sender = NetSending::getInstance();
    QTRY_VERIFY_WITH_TIMEOUT(!sender->isTransferBusy(), kWindowWaitMs);
    program.click(program.sceneItem("netSendingPrinter0"));
    QTRY_VERIFY(program.sceneItem("netSendingStop")->isEnabled());
    // The packet count runs on from earlier uploads, so the limit is set relative to it: after 40
    // packets it becomes 41, and the printer falls silent on the first packet of what follows.
    printer.silentAfterPackets = printer.packetsReceived + 1;
    program.typeInto(program.sceneItem("netSendingFileName"), QStringLiteral("halted.vxr"), false);
    program.click(program.sceneItem("netSendingSend"));
    QTRY_VERIFY_WITH_TIMEOUT(printer.packetsReceived >= printer.silentAfterPackets, kWindowWaitMs);
    // Still busy with a silent printer: the transfer is really hanging and has not ended or failed
    // by itself.
    QVERIFY(sender->isTransferBusy());
    // M112 is the stop command looked for after the click, so it must not be on record yet.
    QVERIFY(!printer.commands.contains("M112"));
    program.shot(QStringLiteral("first-generation-halted.png"));

    program.click(program.sceneItem("netSendingStop"));
    QTRY_VERIFY_WITH_TIMEOUT(printer.commands.contains("M112"), kWindowWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!sender->isTransferBusy(), kWindowWaitMs);
    // The part that did arrive must not be left on the printer as a file.
    QVERIFY(!printer.files.contains("halted.vxr"));
    // Lets the printer answer again, which the next test relies on.
    printer.silentAfterPackets = -1;
    // Said so in the status line, where the line of the transfer stood,
    // which clears in its turn.
    QTRY_COMPARE(WindowOpPara::getInstance()->progressText, QString("The transfer was cancelled."));
    program.shot(QStringLiteral("first-generation-cancelled.png"));
    // The message has to go away by itself; nothing is clicked to dismiss it.
    QTRY_VERIFY(WindowOpPara::getInstance()->progressText.isEmpty());
}

// A name whose format this printer cannot write: the save is refused, and
// the printer hears nothing of a file that was never written.
void TestVersionIPrinterPanel::fileThatCouldNotBeWrittenIsNotAnnounced()
{
    NetSending* sender = NetSending::getInstance();
    QTRY_VERIFY_WITH_TIMEOUT(!sender->isTransferBusy(), kWindowWaitMs);
    // The record still holds the commands of earlier uploads, which would be mistaken for this
    // one's in the loop below.
    printer.commands.clear();
    program.typeInto(program.sceneItem("netSendingFileName"), QStringLiteral("unwritten.cxdlp"), false);
    program.click(program.sceneItem("netSendingSend"));
    MyMessageDialog* box = MyMessageDialog::getInstance();
    QTRY_VERIFY_WITH_TIMEOUT(box->getVisible(), kWindowWaitMs);
    // The message has to name the format that was refused, so the user can tell what to change.
    QVERIFY2(box->getMessage().contains(QStringLiteral("cxdlp")), qPrintable(box->getMessage()));
    // The record is examined only when the sender is idle, so an announcement made along the way
    // would be in it by then.
    QTRY_VERIFY_WITH_TIMEOUT(!sender->isTransferBusy(), kWindowWaitMs);
    program.shot(QStringLiteral("first-generation-unwritten.png"));
    // M28 opens a file for writing on the printer. Only the start is compared because the rest of
    // the command varies.
    for (const QString& command : printer.commands)
        QVERIFY2(!command.startsWith(QLatin1String("M28")), qPrintable(command));
    QVERIFY(!printer.files.contains("unwritten.cxdlp"));
    // The message box is a window of its own, so its button is searched for in that window's
    // content and not in the main scene.
    auto* boxWindow = program.window()->findChild<QQuickWindow*>(QStringLiteral("messageBox"));
    // The window must be on screen before it can take a click; the null check comes first because
    // findChild() gives null when there is no such window.
    QVERIFY(boxWindow && QTest::qWaitForWindowExposed(boxWindow));
    program.click(ProgramUnderTest::findInTree(boxWindow->contentItem(), "messageYes"));
    QTRY_VERIFY(!box->getVisible());
}

QTEST_MAIN(TestVersionIPrinterPanel)
#include "tst_VersionIPrinterPanel.moc"
