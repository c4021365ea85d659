#include <QSignalSpy>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "../common/QueuedSignalSpy.h"
#include "common/PatientWaits.h"
#include "formats/support/SlicedScene.h"
#include "io/MeshLoaderBase.h"
#include "io/MeshLoaderProxy.h"
#include "jobs/JobSequence.h"
#include "net/NetFileModel.h"
#include "net/NetSending.h"
#include "net/NetSendingModel.h"
#include "net/NetSendNetworkScope.h"
#include "net/NetSendVersionIClient.h"
#include "net/NetSendVersionIISetup.h"
#include "net/support/NetTestSupport.h"
#include "net/support/VersionIPrinter.h"
#include "settings/ConfigSet.h"
#include "ui/MyMessageDialog.h"

#include <QFileInfo>
#include <QImage>
#include <QtEndian>

using namespace NetTestSupport;

// The first-generation link against a scripted printer on 127.0.0.1: the
// printer found by discovery, a real slice file sent through the whole
// upload and printed, the printer's file list, a file fetched back and
// previewed, a file deleted, the storage switched, and uploads that end in
// an error: no storage medium, a printer that stops answering.
class TestNetSending : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void discoveryListsThePrinter();
    void replyFromAnotherHostIgnored();
    void sliceFileTravelsAndPrints();
    void namesTravelAsTheyAre_data();
    void namesTravelAsTheyAre();
    void printerThatCannotCloseTheFile();
    void pickedFileIsSentUnchanged();
    void downloadReplacesTargetOnlyWhenComplete();
    void previewOfASliceFile();
    void deleteAndStorage();
    void printerWithoutStorage();
    void printerStopsAnswering();
    void handedOnWhileAnotherRuns();
    void cancelledThenSentAgain();
    void cancelledWhileWritten();
    void printerCommandsWaitForTheUpload_data();
    void printerCommandsWaitForTheUpload();

private:
    bool answer(const QString& text, bool yes, int timeoutMs = kPatientWaitMs);
    bool waitIdle(int timeoutMs = kPatientWaitMs);
    // The file list asked for after the last send has come in whole.
    bool waitListEnded();
    int rowOf(const QString& fileName) const;
    QString writeFile(const QString& name, const QByteArray& bytes);

    SlicedScene scene;
    QTemporaryDir work;
    VersionIPrinter printer;
    NetSending* sender = nullptr;
};

void TestNetSending::initTestCase()
{
    scene.setUp();
    scene.resetPrinter(QStringLiteral("Scripted Printer"));
    scene.slice(5, 64, 40);
    QVERIFY(printer.bind());
    ConfigSet::getInstance()->setGlobalConfParaS(NetSendNetworkScope::printerPortKey,
                                                 QString::number(printer.udpPort()));
    ConfigSet::getInstance()->setGlobalConfParaS(NetSendNetworkScope::discoveryAddressKey, "127.0.0.1");
    sender = NetSending::getInstance();
}

bool TestNetSending::answer(const QString& text, bool yes, int timeoutMs)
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

bool TestNetSending::waitIdle(int timeoutMs)
{
    return waitUntil([&] { return !sender->isTransferBusy() && JobSequence::getInstance()->isIdle(); }, timeoutMs);
}

bool TestNetSending::waitListEnded()
{
    return waitUntil([&] { return sender->currentOperation() != "scanFile"; });
}

int TestNetSending::rowOf(const QString& fileName) const
{
    NetFileModel* files = NetFileModel::getInstance();
    for (int row = 0; row < files->rowCount(); ++row)
        if (files->fileName(row) == fileName)
            return row;
    return -1;
}

QString TestNetSending::writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = work.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

void TestNetSending::discoveryListsThePrinter()
{
    NetSendingModel* printers = NetSendingModel::getInstance();
    for (int round = 0; round < 2; ++round) {
        sender->scan();
        QVERIFY(waitUntil([&] { return printers->rowCount() == 1; }));
        // A second answer from the same address replaces the first.
        QTest::qWait(200);
        QCOMPARE(printers->rowCount(), 1);
    }
    const NetSendingModel::Printer found = printers->at(0);
    QCOMPARE(found.ip, QString("127.0.0.1"));
    QCOMPARE(found.deviceName, QString("Bench1"));
    QCOMPARE(found.packageSize, quint64(512));
    QCOMPARE(found.protocolVersion, QString("V1.0.0"));
    QCOMPARE(printers->data(printers->index(0), NetSendingModel::ModelDataRole).toString(),
             QString("Bench1/127.0.0.1"));
    QVERIFY(printers->deviceName(1).isEmpty());
    QVERIFY(printers->deviceName(-1).isEmpty());
}

// The search went to 127.0.0.1: a host that was not asked cannot add a
// printer, however well its reply is formed.
void TestNetSending::replyFromAnotherHostIgnored()
{
    NetSendingModel* printers = NetSendingModel::getInstance();
    sender->scan();
    QVERIFY(waitUntil([&] { return printers->rowCount() == 1; }));
    QCOMPARE(sender->localAddress(), QHostAddress(QHostAddress::LocalHost));
    const QByteArray reply = "ok MAC:00:00:00:00:00:02 IP:127.0.0.2 VER:V1 ID:2 NAME:%1 BUFSIZE:512 "
                             "PROTOCOL_VER:V1.0.0\r\n";
    QUdpSocket spoofer;
    QVERIFY(spoofer.bind(QHostAddress("127.0.0.2"), 0));
    QVERIFY(spoofer.writeDatagram(QByteArray(reply).replace("%1", "Spoofed"), QHostAddress::LocalHost,
                                  sender->localPort())
            > 0);
    // A second answer from the asked address, sent after the spoofed one,
    // shows that the spoofed one was read and dropped.
    QUdpSocket asked;
    QVERIFY(asked.bind(QHostAddress(QHostAddress::LocalHost), 0));
    QVERIFY(asked.writeDatagram(QByteArray(reply).replace("127.0.0.2", "127.0.0.1").replace("%1", "Bench1b"),
                                QHostAddress::LocalHost, sender->localPort())
            > 0);
    QVERIFY(waitUntil([&] { return printers->at(0).deviceName == QLatin1String("Bench1b"); }));
    QCOMPARE(printers->rowCount(), 1);
    QCOMPARE(printers->at(0).ip, QString("127.0.0.1"));
}

void TestNetSending::sliceFileTravelsAndPrints()
{
    printer.resendOnceAt = 1000;
    // A name with folders keeps only its file-name part.
    sender->startSending("../../elsewhere/part.vxr", 0);
    QVERIFY(answer("Slice file transfer completed, start printing?", true));
    QVERIFY(waitUntil([&] { return printer.printed.contains("part.vxr"); }));
    QVERIFY(printer.commands.contains("M28 part.vxr"));
    const QByteArray sent = printer.files.value("part.vxr");
    QVERIFY(sent.size() > 1000);
    QVERIFY(!QFileInfo::exists(ConfigSet::getInstance()->getPath(4, "part.vxr")));
    // The list refreshed after the transfer.
    QVERIFY(waitUntil([&] { return rowOf("part.vxr") >= 0; }));
    QCOMPARE(NetFileModel::getInstance()->fileSize(rowOf("part.vxr")), qint64(sent.size()));
    QVERIFY(waitIdle());
}

void TestNetSending::namesTravelAsTheyAre_data()
{
    addNamesUsersGive();
}

// The slicing result goes under the name the user gave, however spelt, and
// is printed under it.
void TestNetSending::namesTravelAsTheyAre()
{
    QFETCH(QString, name);
    sender->startSending(name, 0);
    QVERIFY(answer("Slice file transfer completed, start printing?", true));
    QVERIFY(waitUntil([&] { return printer.printed.contains(name); }));
    QVERIFY(printer.files.value(name).size() > 1000);
    QVERIFY(!QFileInfo::exists(ConfigSet::getInstance()->getPath(4, name)));
    QVERIFY(waitUntil([&] { return rowOf(name) >= 0; }));
    QVERIFY(waitIdle());
}

// A printer that could not close the file it was sent has not got it: no
// completion is claimed and no print is offered.
void TestNetSending::printerThatCannotCloseTheFile()
{
    QueuedSignalSpy messages(sender, &Job::infoSig);
    printer.refuseClose = true;
    sender->setCurrentIpIndex(0);
    sender->startSendingFile(writeFile("unclosed.bin", QByteArray(3000, 'u')));
    MyMessageDialog* dialog = MyMessageDialog::getInstance();
    QVERIFY(waitUntil([&] {
        return dialog->getVisible() || (!messages.isEmpty() && messages.last().first() == "Error,write abort!");
    }));
    QVERIFY(waitIdle());
    printer.refuseClose = false;
    QVERIFY2(!dialog->getVisible(), qPrintable(dialog->getMessage()));
    QCOMPARE(sender->errorText, QString("Error,write abort!"));
    QVERIFY(sender->getInfo() != "Send completed!");
    QTest::qWait(300);
    QVERIFY(!dialog->getVisible());
    QVERIFY(!printer.files.contains("unclosed.bin"));
}

void TestNetSending::pickedFileIsSentUnchanged()
{
    QByteArray bytes;
    for (int i = 0; i < 5000; ++i)
        bytes.append(char(i * 7 + 3));
    const QString path = writeFile("picked.bin", bytes);
    QVERIFY(!path.isEmpty());
    sender->setCurrentIpIndex(0);
    sender->startSendingFile(path);
    QVERIFY(answer("Slice file transfer completed, start printing?", false));
    QVERIFY(waitUntil([&] { return rowOf("picked.bin") >= 0; }));
    QCOMPARE(printer.files.value("picked.bin"), bytes);
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(!printer.printed.contains("picked.bin"));
    QVERIFY(waitIdle());
}

void TestNetSending::downloadReplacesTargetOnlyWhenComplete()
{
    sender->transferPollMs = 100;
    const QString target = writeFile("back.bin", "older content");
    sender->setSelectFileIndex(rowOf("picked.bin"));
    // A packet with a broken check byte is asked for again.
    printer.corruptOnce = true;
    sender->startReceiving(target);
    QVERIFY(waitIdle());
    QFile back(target);
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), printer.files.value("picked.bin"));
    QVERIFY(printer.commands.contains(QString("M6032  'picked.bin'")));
    QVERIFY(printer.commands.contains("M33"));

    // A printer that falls silent mid-download leaves the target alone.
    printer.sendChunk = 100;
    const QString second = writeFile("second.bin", "keep me");
    printer.silentAfterPackets = printer.packetsReceived;
    sender->startReceiving(second);
    QTest::qWait(300);
    sender->stop();
    QVERIFY(waitIdle());
    printer.silentAfterPackets = -1;
    printer.sendChunk = 300;
    // The list asked for while the printer was silent is asked for again.
    sender->scanFile();
    QVERIFY(waitUntil([&] { return rowOf("part.vxr") >= 0; }));
    QFile kept(second);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("keep me"));
}

void TestNetSending::previewOfASliceFile()
{
    // A file header as first-generation printers keep it: the preview
    // header at 112, then a 3 x 2 picture of one colour run.
    QByteArray file(112 + 32, '\0');
    qToLittleEndian<quint32>(112, file.data() + 60);
    qToLittleEndian<quint32>(3, file.data() + 112);
    qToLittleEndian<quint32>(2, file.data() + 116);
    qToLittleEndian<quint32>(144, file.data() + 120);
    qToLittleEndian<quint32>(4, file.data() + 124);
    file.append("\x20\xF8\x05\x00", 4);
    file.append(QByteArray(2000, 'z'));
    sender->startSendingFile(writeFile("shot.lumora", file));
    QVERIFY(answer("Slice file transfer completed, start printing?", false));
    QVERIFY(waitUntil([&] { return rowOf("shot.lumora") >= 0; }));
    QVERIFY(waitIdle());

    QSignalSpy preview(sender, &NetSending::filePreview_Notify);
    sender->setSelectFileIndex(rowOf("picked.bin"));
    QVERIFY(!sender->isTransferBusy());
    sender->setSelectFileIndex(rowOf("shot.lumora"));
    QVERIFY(waitUntil([&] { return !preview.isEmpty(); }));
    const QString url = sender->getFilePreview();
    QVERIFY(url.startsWith("data:image/png;base64,"));
    const QImage image =
        QImage::fromData(QByteArray::fromBase64(url.mid(int(strlen("data:image/png;base64,"))).toLatin1()));
    QCOMPARE(image.size(), QSize(3, 2));
    QCOMPARE(image.pixel(2, 1), qRgb(0xFD, 0x05, 0x05));
    QVERIFY(waitIdle());
    // The fetch ended as soon as the picture was whole.
    QVERIFY(sender->heldPreviewBytes().size() < file.size());

    // A file whose header holds no picture ends the fetch once it is whole.
    // It no longer shows the other file's picture.
    sender->setSelectFileIndex(rowOf("part.vxr"));
    QVERIFY(waitUntil([&] { return preview.count() == 2; }));
    QVERIFY(waitIdle());
    const QString shown = sender->getFilePreview();
    QVERIFY(shown != url);
    // An index that is not a row starts nothing.
    sender->setSelectFileIndex(99);
    QVERIFY(!sender->isTransferBusy());
    QCOMPARE(sender->getFilePreview(), shown);
}

void TestNetSending::deleteAndStorage()
{
    sender->setSelectFileIndex(rowOf("picked.bin"));
    sender->deleteFile();
    QVERIFY(waitUntil([&] { return rowOf("picked.bin") < 0 && rowOf("part.vxr") >= 0; }));
    QVERIFY(!printer.files.contains("picked.bin"));

    QSignalSpy storage(sender, &NetSending::currStorageType_Notify);
    sender->switchStorage();
    QVERIFY(waitUntil([&] { return sender->getCurrStorageType() == 1; }));
    QCOMPARE(printer.storageType, 1);
    sender->switchStorage();
    QVERIFY(waitUntil([&] { return sender->getCurrStorageType() == 0; }));
    QCOMPARE(storage.count(), 2);
}

void TestNetSending::printerWithoutStorage()
{
    QueuedSignalSpy messages(sender, &Job::infoSig);
    printer.hasStorage = false;
    sender->startSendingFile(writeFile("nostore.bin", "x"));
    QVERIFY(waitUntil([&] { return !messages.isEmpty() && messages.last().first() == "Error, please insert memory!"; }));
    QVERIFY(waitIdle());
    printer.hasStorage = true;
    // No completion question after a failed upload.
    QTest::qWait(300);
    QVERIFY(!MyMessageDialog::getInstance()->getVisible());
}

void TestNetSending::printerStopsAnswering()
{
    // A short silence limit for this test only: the tests after it send on
    // a loaded machine, where half a second without an answer is no fault.
    const int silentPollLimit = sender->silentPollLimit, uploadPollMs = sender->uploadPollMs;
    const auto restore = qScopeGuard([&] {
        sender->silentPollLimit = silentPollLimit;
        sender->uploadPollMs = uploadPollMs;
        printer.silentAfterPackets = -1;
    });
    sender->silentPollLimit = 10;
    sender->uploadPollMs = 50;
    QueuedSignalSpy messages(sender, &Job::infoSig);
    printer.silentAfterPackets = printer.packetsReceived + 3;
    sender->startSendingFile(writeFile("large.bin", QByteArray(20000, 'q')));
    QVERIFY(waitUntil([&] { return !messages.isEmpty() && messages.last().first() == "Error,timeout!"; }));
    QVERIFY(waitIdle());
    QCOMPARE(sender->errorText, QString("Error,timeout!"));
    QTest::qWait(300);
    QVERIFY(!MyMessageDialog::getInstance()->getVisible());
    QVERIFY(!printer.files.contains("large.bin"));
}

// A send handed on from the printer list, which has closed on it, while an
// upload still runs: refused where the user sees it, and nothing of it
// reaches the printer.
void TestNetSending::handedOnWhileAnotherRuns()
{
    printer.silentAfterPackets = printer.packetsReceived + 3;
    sender->setCurrentIpIndex(0);
    sender->startSendingFile(writeFile("running.bin", QByteArray(20000, 'r')));
    const NetSendVersionIClient::ptr listed(
        new NetSendVersionIClient("127.0.0.1", "ok NAME:Bench1 BUFSIZE:512 PROTOCOL_VER:V1.0.0"));
    sendToVersionIPrinter("handed.vxr", listed);
    QVERIFY(answer("Please wait until the current transfer has ended.", false));
    sender->cancel();
    QVERIFY(waitIdle());
    printer.silentAfterPackets = -1;
    QVERIFY(!printer.commands.contains("M28 handed.vxr"));
    QVERIFY(!QFileInfo::exists(ConfigSet::getInstance()->getPath(4, "handed.vxr")));
}

// The user stops an upload half-way (the progress display's close) and
// sends another file at once: the first is not completed on the printer,
// and the second arrives whole.
void TestNetSending::cancelledThenSentAgain()
{
    sender->setCurrentIpIndex(0);
    // Held half-way, so that the stop lands in mid-transfer.
    printer.silentAfterPackets = printer.packetsReceived + 5;
    sender->startSendingFile(writeFile("stopped.bin", QByteArray(200000, 's')));
    QVERIFY(waitUntil([&] { return printer.packetsReceived >= printer.silentAfterPackets; }));
    JobSequence::getInstance()->cancelCurrentJob();
    QVERIFY(waitIdle());
    printer.silentAfterPackets = -1;
    QByteArray bytes;
    for (int i = 0; i < 7000; ++i)
        bytes.append(char(i * 11 + 5));
    sender->startSendingFile(writeFile("after.bin", bytes));
    QVERIFY(answer("Slice file transfer completed, start printing?", false));
    QVERIFY(waitIdle());
    QCOMPARE(printer.files.value("after.bin"), bytes);
    QVERIFY(!printer.files.contains("stopped.bin"));
}

// The user cancels while the slicing result is still being written for the
// printer: the send ends as cancelled, not as an unreadable file, the
// printer hears nothing of it and no print is offered.
void TestNetSending::cancelledWhileWritten()
{
    MeshLoaderBase* writer = MeshLoaderProxy::getInstance()->loaderForPath("unwritten.vxr");
    QVERIFY(writer);
    // Cancelled on the writer's thread as the writing begins, so that the
    // cancel always lands in mid-write.
    const QMetaObject::Connection cancelling = connect(
        writer, &Job::infoSig, writer,
        [](const QString& text) {
            if (text == QLatin1String("Writing file..."))
                JobSequence::getInstance()->cancelCurrentJob();
        },
        Qt::DirectConnection);
    QVERIFY(waitListEnded());
    QueuedSignalSpy messages(sender, &Job::infoSig);
    const int commandsBefore = printer.commands.size();
    sender->startSending("unwritten.vxr", 0);
    QVERIFY(waitIdle());
    disconnect(cancelling);
    // The completion, queued before the queue fell idle.
    QCoreApplication::sendPostedEvents();
    QStringList said;
    for (const QList<QVariant>& message : messages)
        said.append(message.first().toString());
    QVERIFY2(said.contains("The transfer was cancelled."), qPrintable(said.join('|')));
    QVERIFY2(!said.contains("Error,Cann't read local file!"), qPrintable(said.join('|')));
    QVERIFY(sender->errorText.isEmpty());
    QVERIFY(!printer.commands.mid(commandsBefore).contains("M28 unwritten.vxr"));
    QVERIFY(!QFileInfo::exists(ConfigSet::getInstance()->getPath(4, "unwritten.vxr")));
    MyMessageDialog* dialog = MyMessageDialog::getInstance();
    QVERIFY(!(dialog->getVisible() && dialog->getMessage() == "Slice file transfer completed, start printing?"));
    dialog->setVisible(false);

    // The next send is written and sent whole.
    sender->startSending("written.vxr", 0);
    QVERIFY(answer("Slice file transfer completed, start printing?", false));
    QVERIFY(waitIdle());
    QVERIFY(printer.files.value("written.vxr").size() > 1000);
}

void TestNetSending::printerCommandsWaitForTheUpload_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("rename") << "rename";
    QTest::newRow("switch storage") << "switch";
    QTest::newRow("format storage") << "format";
}

// Renaming the printer or switching or formatting its storage while an
// upload runs would take over the steps the upload waits on: it is refused
// where the user reads it, and the upload reaches its end.
void TestNetSending::printerCommandsWaitForTheUpload()
{
    QFETCH(QString, command);
    QVERIFY(waitListEnded());
    QueuedSignalSpy messages(sender, &Job::infoSig);
    QByteArray bytes;
    for (int i = 0; i < 200000; ++i)
        bytes.append(char(i * 13 + 1));
    sender->setCurrentIpIndex(0);
    const int packetsBefore = printer.packetsReceived;
    const int commandsBefore = printer.commands.size();
    sender->startSendingFile(writeFile("busy.bin", bytes));
    QVERIFY(waitUntil([&] { return printer.packetsReceived >= packetsBefore + 3; }));
    QVERIFY(sender->isTransferBusy());
    if (command == "rename")
        sender->renameDevice("Renamed");
    else if (command == "switch")
        sender->switchStorage();
    else
        sender->formatStorage();
    QCOMPARE(sender->getInfo(), QString("Please wait until the current transfer has ended."));
    QVERIFY(answer("Slice file transfer completed, start printing?", false));
    QVERIFY(waitIdle());
    QCOMPARE(printer.files.value("busy.bin"), bytes);
    for (const QString& sent : printer.commands.mid(commandsBefore))
        QVERIFY2(!sent.startsWith("M35") && !sent.startsWith("M34") && !sent.contains("Renamed"), qPrintable(sent));
    QCOMPARE(printer.name, QString("Bench1"));
    QCOMPARE(printer.storageType, 0);
    for (const QList<QVariant>& message : messages)
        QVERIFY(message.first().toString() != "Error,timeout!");
}

QTEST_MAIN(TestNetSending)
#include "tst_NetSending.moc"
