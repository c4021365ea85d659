#include <QQuickItem>
#include <QTest>

#include "common/ProgramUnderTest.h"
#include "net/NetFileModel.h"
#include "net/NetSendNetworkScope.h"
#include "net/NetSending.h"
#include "net/NetSendingModel.h"
#include "net/support/VersionIPrinter.h"
#include "settings/ConfigSet.h"


// The first-generation printers' panel as a user meets it in the real
// program: the plate is sliced, the panel is opened from the send panel of
// the preview's dock bar, the search lists a scripted printer on 127.0.0.1,
// picking it lists its files, the sliced file is sent and printed after
// the question, and a file is deleted from the printer.
class TestVersionIPrinterPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void searchAndPick();
    void sendAndPrint();
    void deleteFromThePrinter();

private:
    VersionIPrinter printer;
    ProgramUnderTest program{ProgramUnderTest::Visible | ProgramUnderTest::Enabled | ProgramUnderTest::WaitFor};
};

void TestVersionIPrinterPanel::initTestCase()
{
    QVERIFY(program.home().isValid());
    QVERIFY(printer.bind());
    printer.name = QStringLiteral("Shelf");
    printer.files.insert(QStringLiteral("old part.vxr"), QByteArray(900, 'o'));
    ConfigSet* settings = ConfigSet::getInstance();
    settings->setGlobalConfParaS(NetSendNetworkScope::discoveryAddressKey, "127.0.0.1");
    settings->setGlobalConfParaS(NetSendNetworkScope::printerPortKey, QString::number(printer.udpPort()));

    QVERIFY(program.start({VOLMIRAX_FIXTURES "/sample.stl"}));

    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
    program.slice();
}

void TestVersionIPrinterPanel::cleanupTestCase()
{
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
    QVERIFY(!program.sceneItem("netSendingSend")->isEnabled());

    program.click(program.sceneItem("netSendingSearch"));
    QTRY_VERIFY_WITH_TIMEOUT(program.sceneItem("netSendingPrinter0"), 10000);
    QCOMPARE(NetSendingModel::getInstance()->deviceName(0), QString("Shelf"));
    program.click(program.sceneItem("netSendingPrinter0"));
    QTRY_VERIFY_WITH_TIMEOUT(program.sceneItem("netSendingFile0"), 10000);
    QCOMPARE(NetFileModel::getInstance()->fileName(0), QString("old part.vxr"));
    QVERIFY(!program.sceneItem("netSendingFileName")->property("text").toString().isEmpty());
    program.shot(QStringLiteral("first-generation-found.png"));
}

void TestVersionIPrinterPanel::sendAndPrint()
{
    QQuickItem* nameField = program.sceneItem("netSendingFileName");
    const QString name = nameField->property("text").toString();
    program.click(program.sceneItem("netSendingSend"));
    program.answerMessageBox(QStringLiteral("Slice file transfer completed, start printing?"), "messageYes");
    QTRY_VERIFY_WITH_TIMEOUT(printer.printed.contains(name), 10000);
    QVERIFY(printer.files.value(name).size() > 100);
    QTRY_VERIFY_WITH_TIMEOUT(program.sceneItem("netSendingFile1"), 10000);
    program.shot(QStringLiteral("first-generation-sent.png"));
}

void TestVersionIPrinterPanel::deleteFromThePrinter()
{
    QTRY_VERIFY_WITH_TIMEOUT(!NetSending::getInstance()->isTransferBusy(), 10000);
    const int row = NetFileModel::getInstance()->fileName(0) == QLatin1String("old part.vxr") ? 0 : 1;
    program.click(program.sceneItem(QStringLiteral("netSendingFile%1").arg(row)));
    program.click(program.sceneItem("netSendingDelete"));
    QTRY_VERIFY_WITH_TIMEOUT(!printer.files.contains("old part.vxr"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(NetFileModel::getInstance()->rowCount(), 1, 10000);
    QVERIFY(NetFileModel::getInstance()->fileName(0) != QLatin1String("old part.vxr"));
}

QTEST_MAIN(TestVersionIPrinterPanel)
#include "tst_VersionIPrinterPanel.moc"
