#include <QTemporaryDir>
#include <QTest>

#include "common/PatientWaits.h"
#include "formats/support/SlicedScene.h"
#include "jobs/JobSequence.h"
#include "net/NetSending.h"
#include "net/NetSendNetworkScope.h"
#include "net/NetSendTransferStation.h"
#include "net/NetSendVersionIISetup.h"
#include "net/SmabaSharedFolder.h"
#include "net/support/NetTestSupport.h"
#include "net/support/VersionIPrinter.h"
#include "settings/ConfigSet.h"
#include "ui/MyMessageDialog.h"

#include <QDir>
#include <QFile>

#include "platform/ConfigScrambler.h"

using namespace NetTestSupport;

// Printers that take files through their shared folder: the slice file is
// copied into the share (its "emmc" folder when there is one) reached as a
// folder of this computer, then printed over the first-generation link; a
// share that cannot be reached is reported and nothing is copied; the
// remembered access holds no password.
class TestSmabaSharedFolder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sliceFileGoesIntoTheShareAndPrints();
    void unreachableShareIsReported();
    void rememberedAccessHoldsNoPassword();

private:
    bool answer(const QString& text, bool yes);

    SlicedScene scene;
    QTemporaryDir shares;
    VersionIPrinter printer;
};

void TestSmabaSharedFolder::initTestCase()
{
    scene.setUp();
    scene.resetPrinter(QStringLiteral("EPAX X10 8K/8kW"));
    scene.slice(3, 64, 40);
    QVERIFY(printer.bind());
    ConfigSet* settings = ConfigSet::getInstance();
    settings->setGlobalConfParaS(NetSendNetworkScope::printerPortKey, QString::number(printer.udpPort()));
    settings->setGlobalConfParaS(NetSendNetworkScope::discoveryAddressKey, "127.0.0.1");
    settings->setGlobalConfParaS(MountedFolderTarget::rootKey, shares.filePath("%1"));
    QVERIFY(QDir().mkpath(shares.filePath("127.0.0.1/emmc")));
    setupNetSendVersionII(NetSendTransferStation::getInstance().data());
}

bool TestSmabaSharedFolder::answer(const QString& text, bool yes)
{
    MyMessageDialog* dialog = MyMessageDialog::getInstance();
    if (!waitUntil([&] { return dialog->getVisible() && dialog->getMessage() == text; })) {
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

void TestSmabaSharedFolder::sliceFileGoesIntoTheShareAndPrints()
{
    NetSending::getInstance()->startSendingTo("part.vxr", "127.0.0.1", 0, "V1.0.0", "share user", "pa\"ss word");
    QVERIFY(answer("Do you want to print the file?", true));
    QFile copied(shares.filePath("127.0.0.1/emmc/part.vxr"));
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QVERIFY(copied.size() > 100);
    QVERIFY(!QFile::exists(shares.filePath("127.0.0.1/emmc/part.vxr.part")));
    QVERIFY(!QFile::exists(ConfigSet::getInstance()->getPath(4, "part.vxr")));
    QVERIFY(waitUntil([&] { return printer.printed.contains("part.vxr"); }));
    // Nothing went over the UDP upload.
    QVERIFY(!printer.commands.contains("M28 part.vxr"));
}

void TestSmabaSharedFolder::unreachableShareIsReported()
{
    NetSending::getInstance()->startSendingTo("lost.vxr", "127.0.0.2", 0, "V1.0.0", "u", "p");
    QVERIFY(answer("The printer's shared folder is not reachable.", true));
    QVERIFY(!QFile::exists(shares.filePath("127.0.0.2")));
    // The save queued for the send ends before the test does.
    QVERIFY(waitUntil([] { return JobSequence::getInstance()->isIdle(); }));
}

void TestSmabaSharedFolder::rememberedAccessHoldsNoPassword()
{
    const QSharedPointer<SmabaSharedFolder> share = SmabaSharedFolder::getInstance();
    share->setRememberMe(true);
    share->setIpAddress({"127", "0", "0", "1"});
    share->writePrinterAddress();
    QFile file(ConfigSet::getInstance()->getPath(4, "printerAddress.cfg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    QVERIFY(!text.contains("address"));
    QVERIFY(!text.contains("127.0.0.1"));
    scrambleConfigBytes(text);
    QVERIFY(text.contains("address:127.0.0.1\n"));
    QVERIFY(!text.contains("pa\"ss"));
    QCOMPARE(file.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

    share->setRememberMe(false);
    share->writePrinterAddress();
    SmabaSharedFolder next(std::make_unique<MountedFolderTarget>());
    QCOMPARE(next.getIpAddress(), QStringList({"0", "0", "0", "0"}));
    QVERIFY(!next.getRememberMe());
}

QTEST_MAIN(TestSmabaSharedFolder)
#include "tst_SmabaSharedFolder.moc"
