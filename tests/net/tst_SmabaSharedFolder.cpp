#include <QScopeGuard>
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
    void cancelledCopyLeavesTheShareAsItWas();
    void wholeCopyReplacesTheFile();
    void unreachableShareIsReported();
    void rememberedAccessHoldsNoPassword();

private:
    bool answer(const QString& text, bool yes);
    // The printer's copy from an earlier send, and a file of the user's
    // whose name is the copy's with ".part": neither is ours to lose.
    void placeEarlierFiles();
    QStringList shareFiles() const;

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
    QCOMPARE(shareFiles(), QStringList({"part.vxr"}));
    QVERIFY(!QFile::exists(ConfigSet::getInstance()->getPath(4, "part.vxr")));
    QVERIFY(waitUntil([&] { return printer.printed.contains("part.vxr"); }));
    // Nothing went over the UDP upload.
    QVERIFY(!printer.commands.contains("M28 part.vxr"));
}

void TestSmabaSharedFolder::placeEarlierFiles()
{
    for (const char* name : {"part.vxr", "part.vxr.part"}) {
        QFile file(shares.filePath(QStringLiteral("127.0.0.1/emmc/") + name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(QByteArray("earlier ") + name) > 0);
    }
}

QStringList TestSmabaSharedFolder::shareFiles() const
{
    return QDir(shares.filePath("127.0.0.1/emmc")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

static QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// The user cancels while the file is copied: the printer keeps the file it
// had under that name, nothing half-copied is left beside it, and no print
// is offered.
void TestSmabaSharedFolder::cancelledCopyLeavesTheShareAsItWas()
{
    placeEarlierFiles();
    const QSharedPointer<SmabaSharedFolder> share = SmabaSharedFolder::getInstance();
    // Cancelled on the job's thread as the copy begins, so that the cancel
    // always lands in mid-copy.
    const QMetaObject::Connection cancelling = connect(
        share.data(), &Job::infoSig, share.data(),
        [&share](const QString& text) {
            if (text == QLatin1String("Send file to the printer..."))
                share->cancel();
        },
        Qt::DirectConnection);
    const auto disconnected = qScopeGuard([&] { disconnect(cancelling); });
    NetSending::getInstance()->startSendingTo("part.vxr", "127.0.0.1", 0, "V1.0.0", "share user", "pw");
    QVERIFY(waitUntil([] { return JobSequence::getInstance()->isIdle(); }));
    QVERIFY(waitUntil([&] { return !QFile::exists(ConfigSet::getInstance()->getPath(4, "part.vxr")); }));
    QCOMPARE(shareFiles(), QStringList({"part.vxr", "part.vxr.part"}));
    QCOMPARE(contentOf(shares.filePath("127.0.0.1/emmc/part.vxr")), QByteArray("earlier part.vxr"));
    QCOMPARE(contentOf(shares.filePath("127.0.0.1/emmc/part.vxr.part")), QByteArray("earlier part.vxr.part"));
    MyMessageDialog* dialog = MyMessageDialog::getInstance();
    QVERIFY(!(dialog->getVisible() && dialog->getMessage() == "Do you want to print the file?"));
}

// A copy that ends whole takes the place of the earlier file and leaves the
// user's file beside it alone.
void TestSmabaSharedFolder::wholeCopyReplacesTheFile()
{
    placeEarlierFiles();
    NetSending::getInstance()->startSendingTo("part.vxr", "127.0.0.1", 0, "V1.0.0", "share user", "pw");
    QVERIFY(answer("Do you want to print the file?", false));
    QCOMPARE(shareFiles(), QStringList({"part.vxr", "part.vxr.part"}));
    const QByteArray copied = contentOf(shares.filePath("127.0.0.1/emmc/part.vxr"));
    QVERIFY(copied.size() > 100);
    QVERIFY(!copied.startsWith("earlier"));
    QCOMPARE(contentOf(shares.filePath("127.0.0.1/emmc/part.vxr.part")), QByteArray("earlier part.vxr.part"));
    QVERIFY(waitUntil([] { return JobSequence::getInstance()->isIdle(); }));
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
