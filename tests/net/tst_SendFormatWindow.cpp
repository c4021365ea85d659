#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "common/ProgramUnderTest.h"
#include "io/MyFileDialog.h"
#include "net/NetSendNetworkScope.h"
#include "net/NetSendVersionIIControl.h"
#include "net/support/ScriptedPrinter.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "settings/MachineListModel.h"
#include "view/WindowOpPara.h"

#include <memory>

// Sending to a printer whose formats are not the Default printer's: the
// send panel offers the formats of the printer the plate was sliced for,
// and the file the printer downloads is in the format it was sent as.
class TestSendFormatWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void sentFileIsInThePrintersFormat();

private:
    std::unique_ptr<ScriptedPrinter> printer;
    ProgramUnderTest program{ProgramUnderTest::Visible | ProgramUnderTest::Enabled | ProgramUnderTest::WaitFor};
};

namespace {

const char* const kGooPrinter = "ELEGOO MARS 3";

QStringList suffixesOf(const QStringList& filters)
{
    static const QRegularExpression pattern(QStringLiteral("\\(\\*\\.([a-z0-9]+)\\)"));
    QStringList suffixes;
    for (QRegularExpressionMatchIterator it = pattern.globalMatch(filters.join(QStringLiteral(";;"))); it.hasNext();)
        suffixes << it.next().captured(1);
    return suffixes;
}

} // namespace

void TestSendFormatWindow::initTestCase()
{
    QVERIFY(program.home().isValid());
    printer = std::make_unique<ScriptedPrinter>("MB-0202", "printer-0202");
    QVERIFY(printer->bind());
    ConfigSet* settings = ConfigSet::getInstance();
    settings->setGlobalConfParaS(NetSendNetworkScope::discoveryAddressKey, "127.0.0.1");
    settings->setGlobalConfParaS(NetSendNetworkScope::printerPortKey, QString::number(printer->udpPort()));
    QVERIFY(program.start({VOLMIRAX_FIXTURES "/sample.stl"}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());

    // The catalogue's Add does this.
    MachineListModel::getInstance()->addNewMachine(kGooPrinter, kGooPrinter);
    CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    QTRY_COMPARE(machine->machineType, QString(kGooPrinter));
    QVERIFY(program.waitIdle());
    printer->attributes = QJsonObject{
        {"Name", "Resin printer"},
        {"MachineName", machine->machineType},
        {"Resolution", QStringLiteral("%1x%2").arg(machine->resolutionX).arg(machine->resolutionY)},
        {"MainboardID", "MB-0202"},
        {"MainboardIP", "127.0.0.1"},
        {"Capabilities", QJsonArray{"FILE_TRANSFER", "PRINT_CONTROL"}}};
    program.slice();
    QVERIFY(program.waitIdle(kWindowWaitMs));
}

void TestSendFormatWindow::cleanupTestCase()
{
    program.shutdown();
    printer.reset();
}

void TestSendFormatWindow::sentFileIsInThePrintersFormat()
{
    program.click(program.sceneItem("sendToPrinterButton"));
    QQuickItem* panel = program.sceneItem("netSendPanel");
    QVERIFY(panel);
    QTRY_VERIFY(panel->isVisible());
    QQuickItem* format = program.sceneItem("netSendFormat");
    QVERIFY(format);
    // What the panel offers is what this printer writes, its own format first.
    const QStringList offered = format->property("model").toStringList();
    QCOMPARE(offered, suffixesOf(MyFileDialog::getInstance()->defaultExportFileSuffixList));
    QVERIFY2(offered.contains(QStringLiteral("goo")) && !offered.contains(QStringLiteral("vxr")),
             qPrintable(offered.join(' ')));
    QCOMPARE(format->property("currentText").toString(), QStringLiteral("goo"));

    program.click(program.sceneItem("netSearchButton"));
    QTRY_VERIFY_WITH_TIMEOUT(program.sceneItem("printerRow0"), kWindowWaitMs);
    program.click(program.sceneItem("printerRow0"));
    program.shot(QStringLiteral("send-format.png"));
    const QString fileName = program.sceneItem("netSendFileName")->property("text").toString() + ".goo";
    QSignalSpy downloads(printer.get(), &ScriptedPrinter::downloadStarted);
    program.click(program.sceneItem("netSendButton"));
    QTRY_VERIFY_WITH_TIMEOUT(!downloads.isEmpty(), kWindowWaitMs);
    const QJsonObject transfer = printer->lastRequest(256).value("Data").toObject();
    QCOMPARE(transfer.value("Filename").toString(), fileName);
    program.answerMessageBox(QStringLiteral("Slice file transfer completed, start printing?"), "messageNo");
    QCOMPARE(printer->downloadStatus, 200);
    QCOMPARE(qint64(printer->downloaded.size()), qint64(transfer.value("FileSize").toDouble()));
    // A goo file, not the Default printer's format under a goo name.
    QVERIFY2(printer->downloaded.startsWith("V3.0"), printer->downloaded.left(16).toHex().constData());
}

QTEST_MAIN(TestSendFormatWindow)
#include "tst_SendFormatWindow.moc"
