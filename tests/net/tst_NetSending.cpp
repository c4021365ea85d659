#include <QSignalSpy>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "../common/QueuedSignalSpy.h"
#include "common/PatientWaits.h"
#include "formats/support/SlicedScan.h"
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
#include "settings/CurrentMachinePara.h"
#include "ui/MyMessageDialog.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSemaphore>
#include <QImage>
#include <QNetworkDatagram>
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
    void fileBeyondThePacketPositionsIsRefused();
    void handedOnWhileAnotherRuns();
    void cancelledThenSentAgain();
    void cancelledWhileWritten();
    void stoppedWhileQueued();
    void printerCommandsDuringAnUpload_data();
    void printerCommandsDuringAnUpload();
    void strayAnswerDuringAnUpload_data();
    void strayAnswerDuringAnUpload();
    void sentAtOnceBehindAnotherExchange_data();
    void sentAtOnceBehindAnotherExchange();
    void printCommandsDuringAPreview_data();
    void printCommandsDuringAPreview();
    void downloadKeepsTheFileItWasAskedFor();
    void slicedScanArrivesAsSaved();

private:
    bool answer(const QString& text, bool yes, int timeoutMs = kPatientWaitMs);
    bool waitIdle(int timeoutMs = kPatientWaitMs);
    // The send has ended and its completion, queued before the queue fell
    // idle, has run: a question it asks shows now or never.
    bool noQuestionAfterTheSend();
    // The file list asked for after the last send has come in whole.
    bool waitListEnded();
    int rowOf(const QString& fileName) const;
    QString writeFile(const QString& name, const QByteArray& bytes);
    static QByteArray patterned(int size, int step);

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

bool TestNetSending::noQuestionAfterTheSend()
{
    if (!waitIdle())
        return false;
    QCoreApplication::sendPostedEvents();
    MyMessageDialog* dialog = MyMessageDialog::getInstance();
    if (dialog->getVisible())
        qWarning() << "message box shows" << dialog->getMessage();
    return !dialog->getVisible();
}

bool TestNetSending::waitListEnded()
{
    return waitUntil([&] { return !sender->isListWaiting() && sender->currentOperation() != "scanFile"; });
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

QByteArray TestNetSending::patterned(int size, int step)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(char(i * step + 1));
    return bytes;
}

void TestNetSending::discoveryListsThePrinter()
{
    NetSendingModel* printers = NetSendingModel::getInstance();
    // A printer that answers each search twice (as one on two networks
    // does): the second answer from the same address replaces the first.
    printer.searchAnswers = 2;
    const auto restore = qScopeGuard([&] { printer.searchAnswers = 1; });
    for (int round = 0; round < 2; ++round) {
        QSignalSpy added(printers, &QAbstractItemModel::rowsInserted);
        sender->scan();
        QVERIFY(waitUntil([&] { return added.count() == 2; }));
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
    QVERIFY(noQuestionAfterTheSend());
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
    const int heardBefore = printer.commands.size();
    sender->startReceiving(second);
    QVERIFY(waitUntil([&] { return printer.commands.size() > heardBefore && sender->isTransferBusy(); }));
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
    QVERIFY(noQuestionAfterTheSend());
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
    QVERIFY(noQuestionAfterTheSend());
    QVERIFY(!printer.files.contains("large.bin"));
}

// Every packet says where it goes in the file in 32 bits: a larger file
// would wrap round and arrive overwritten, yet announced complete. It is
// refused before the printer hears of it (a sparse file, so nothing of its
// size is written).
void TestNetSending::fileBeyondThePacketPositionsIsRefused()
{
    const QString path = work.filePath("huge.bin");
    QFile huge(path);
    QVERIFY(huge.open(QIODevice::WriteOnly));
    QVERIFY(huge.resize(qint64(1) << 32));
    huge.close();
    const auto removed = qScopeGuard([&] { QFile::remove(path); });
    QVERIFY(waitListEnded());
    QueuedSignalSpy messages(sender, &Job::infoSig);
    const int commandsBefore = printer.commands.size();
    sender->setCurrentIpIndex(0);
    sender->startSendingFile(path);
    const QString refused = "Error,the file is too large for the printer!";
    const auto announced = [&] { return printer.commands.mid(commandsBefore).contains("M28 huge.bin"); };
    QVERIFY(waitUntil([&] { return announced() || (!messages.isEmpty() && messages.last().first() == refused); }));
    if (announced())
        sender->cancel();
    QVERIFY(waitIdle());
    QVERIFY(!announced());
    QCOMPARE(sender->errorText, refused);
    QVERIFY(!MyMessageDialog::getInstance()->getVisible());
}

// A send handed on from the printer list, which has closed on it, while an
// upload still runs: refused where the user sees it, and nothing of it
// reaches the printer.
void TestNetSending::handedOnWhileAnotherRuns()
{
    printer.silentAfterPackets = printer.packetsReceived + 3;
    sender->setCurrentIpIndex(0);
    sender->startSendingFile(writeFile("running.bin", QByteArray(20000, 'r')));
    // Running, not only queued: a cancel of a job still in the queue is
    // cleared as the queue starts it, and the upload would wait out the
    // silent printer.
    QVERIFY(waitUntil([&] { return printer.packetsReceived >= printer.silentAfterPackets; }));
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

// The user stops the send from the printer panel, which stays usable above
// the busy display, while the slicing result is still being written: the
// upload waits in the queue, where the queue clears a cancel as it starts
// it. The send ends as cancelled once its turn comes, the printer hears
// nothing of it, and the next send goes through whole.
void TestNetSending::stoppedWhileQueued()
{
    MeshLoaderBase* writer = MeshLoaderProxy::getInstance()->loaderForPath("queued.vxr");
    QVERIFY(writer);
    // The writing is held on its thread until the user has stopped.
    std::atomic<bool> writing{false};
    QSemaphore stopped;
    const QMetaObject::Connection holding = connect(
        writer, &Job::infoSig, writer,
        [&](const QString& text) {
            if (text == QLatin1String("Writing file...") && !writing.exchange(true))
                stopped.tryAcquire(1, kPatientWaitMs);
        },
        Qt::DirectConnection);
    const auto released = qScopeGuard([&] {
        disconnect(holding);
        stopped.release();
    });
    QVERIFY(waitListEnded());
    QueuedSignalSpy messages(sender, &Job::infoSig);
    const int commandsBefore = printer.commands.size();
    sender->startSending("queued.vxr", 0);
    QVERIFY(waitUntil([&] { return writing.load(); }));
    QVERIFY(sender->isTransferBusy());
    sender->stop();
    stopped.release();
    QVERIFY(waitIdle());
    // The completion, queued before the queue fell idle.
    QCoreApplication::sendPostedEvents();
    QStringList said;
    for (const QList<QVariant>& message : messages)
        said.append(message.first().toString());
    QVERIFY2(said.contains("The transfer was cancelled."), qPrintable(said.join('|')));
    QVERIFY(sender->errorText.isEmpty());
    const QStringList heard = printer.commands.mid(commandsBefore);
    QVERIFY2(!heard.contains("M28 queued.vxr"), qPrintable(heard.join('|')));
    QVERIFY(!printer.files.contains("queued.vxr"));
    QVERIFY(!QFileInfo::exists(ConfigSet::getInstance()->getPath(4, "queued.vxr")));
    MyMessageDialog* dialog = MyMessageDialog::getInstance();
    QVERIFY(!(dialog->getVisible() && dialog->getMessage() == "Slice file transfer completed, start printing?"));
    dialog->setVisible(false);

    // The stop belonged to that send alone.
    QVERIFY(waitListEnded());
    sender->startSending("after-stop.vxr", 0);
    QVERIFY(answer("Slice file transfer completed, start printing?", false));
    QVERIFY(waitIdle());
    QVERIFY(printer.files.value("after-stop.vxr").size() > 1000);
}

void TestNetSending::printerCommandsDuringAnUpload_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("refused");
    QTest::newRow("rename") << "rename" << true;
    QTest::newRow("switch storage") << "switch" << true;
    QTest::newRow("format storage") << "format" << true;
    QTest::newRow("start print") << "start print" << true;
    QTest::newRow("connect") << "connect" << true;
    QTest::newRow("stop print") << "stop print" << false;
    QTest::newRow("search") << "search" << false;
}

// Renaming the printer, switching or formatting its storage or starting a
// print while an upload runs would take over the steps the upload waits on:
// they are refused where the user reads it. Stopping a print cannot wait
// for an upload, and a search asks every printer: both go out at once
// without taking over the upload's steps. Each time the upload reaches its
// end whole.
void TestNetSending::printerCommandsDuringAnUpload()
{
    QFETCH(QString, command);
    QFETCH(bool, refused);
    QVERIFY(waitListEnded());
    // Answers a little apart, so that the command lands mid-upload.
    const auto restore = qScopeGuard([&] { printer.answerGapMs = 0; });
    printer.answerGapMs = 3;
    QueuedSignalSpy messages(sender, &Job::infoSig);
    const QByteArray bytes = patterned(200000, 13);
    sender->setCurrentIpIndex(0);
    const int packetsBefore = printer.packetsReceived;
    const int commandsBefore = printer.commands.size();
    const int printedBefore = printer.printed.size();
    sender->startSendingFile(writeFile("busy.bin", bytes));
    QVERIFY(waitUntil([&] { return printer.packetsReceived >= packetsBefore + 3; }));
    QVERIFY(sender->isTransferBusy());
    if (command == "rename")
        sender->renameDevice("Renamed");
    else if (command == "switch")
        sender->switchStorage();
    else if (command == "format")
        sender->formatStorage();
    else if (command == "start print")
        sender->startPrint();
    else if (command == "connect")
        QVERIFY(!sender->sendingCmdTo("M4001", "start", QHostAddress(QHostAddress::LocalHost)));
    else if (command == "stop print")
        sender->stopPrint();
    else
        sender->scan();
    if (refused)
        QCOMPARE(sender->getInfo(), QString("Please wait until the current transfer has ended."));
    else
        QVERIFY(waitUntil([&] { return printer.commands.mid(commandsBefore).contains(command == "stop print" ? "M33" : "M99999"); }));
    // Heard before the file was closed, not queued behind the upload.
    QVERIFY(!printer.commands.mid(commandsBefore).contains("M29"));
    QVERIFY(answer("Slice file transfer completed, start printing?", false));
    QVERIFY(waitIdle());
    QCOMPARE(printer.files.value("busy.bin"), bytes);
    const QStringList heard = printer.commands.mid(commandsBefore);
    QCOMPARE(heard.count("M28 busy.bin"), 1);
    for (const QString& sent : heard)
        QVERIFY2(!sent.startsWith("M35") && !sent.startsWith("M34") && !sent.contains("Renamed"), qPrintable(sent));
    QCOMPARE(printer.name, QString("Bench1"));
    QCOMPARE(printer.storageType, 0);
    QCOMPARE(printer.printed.size(), printedBefore);
    QCOMPARE(NetSendingModel::getInstance()->rowCount(), 1);
    for (const QList<QVariant>& message : messages)
        QVERIFY(message.first().toString() != "Error,timeout!");
}

void TestNetSending::strayAnswerDuringAnUpload_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("fromPrinterPort");
    QTest::newRow("another asked printer") << "127.0.0.2" << true;
    QTest::newRow("the printer's address, another port") << "127.0.0.1" << false;
}

// An error answer from a printer the program asked before, or from the
// printer's address but not from the port printers answer on, is not the
// uploading printer's: the upload neither fails nor deletes its file.
void TestNetSending::strayAnswerDuringAnUpload()
{
    QFETCH(QString, host);
    QFETCH(bool, fromPrinterPort);
    QVERIFY(waitIdle());
    QVERIFY(waitListEnded());
    QUdpSocket other;
    QVERIFY(other.bind(QHostAddress(host), fromPrinterPort ? quint16(printer.udpPort()) : quint16(0)));
    if (fromPrinterPort) {
        // Asked the way the printer panel's Connect asks, and answering it.
        QVERIFY(sender->sendingCmdTo("M4001", "start", QHostAddress(host)));
        QVERIFY(waitUntil([&] { return other.hasPendingDatagrams(); }));
        QCOMPARE(other.receiveDatagram().data(), QByteArray("M4001"));
        QVERIFY(other.writeDatagram("ok", QHostAddress(QHostAddress::LocalHost), sender->localPort()) > 0);
    }
    const auto restore = qScopeGuard([&] { printer.answerGapMs = 0; });
    printer.answerGapMs = 3;
    QueuedSignalSpy messages(sender, &Job::infoSig);
    const QByteArray bytes = patterned(100000, 11);
    sender->setCurrentIpIndex(0);
    const int packetsBefore = printer.packetsReceived;
    const int commandsBefore = printer.commands.size();
    sender->startSendingFile(writeFile("stray.bin", bytes));
    QVERIFY(waitUntil([&] { return printer.packetsReceived >= packetsBefore + 3; }));
    QVERIFY(other.writeDatagram("Error", QHostAddress(QHostAddress::LocalHost), sender->localPort()) > 0);
    QVERIFY(answer("Slice file transfer completed, start printing?", false));
    QVERIFY(waitIdle());
    QCOMPARE(printer.files.value("stray.bin"), bytes);
    QVERIFY(!printer.commands.mid(commandsBefore).contains("M30 stray.bin"));
    for (const QList<QVariant>& message : messages)
        QVERIFY2(!message.first().toString().startsWith("Error"), qPrintable(message.first().toString()));
}

void TestNetSending::sentAtOnceBehindAnotherExchange_data()
{
    QTest::addColumn<QString>("before");
    QTest::newRow("print declined") << "declined";
    QTest::newRow("print agreed") << "agreed";
    QTest::newRow("file list loading") << "listing";
    QTest::newRow("handed on while the list loads") << "handed";
    QTest::newRow("upload cancelled") << "cancelled";
}

// A slow printer is still answering the exchange before when the user
// sends: the send's commands wait for those answers, so none of them is
// taken for the answer to the send's start, the printer is told of the file
// once and only when it has answered everything before, and the file
// arrives whole.
void TestNetSending::sentAtOnceBehindAnotherExchange()
{
    QFETCH(QString, before);
    QVERIFY(waitIdle());
    QVERIFY(waitListEnded());
    const auto restore = qScopeGuard([&] { printer.answerGapMs = 0; });
    printer.answerGapMs = 15;
    sender->setCurrentIpIndex(0);
    const int commandsBefore = printer.commands.size();
    const QString earlier = before + "-earlier.bin";
    if (before == "declined" || before == "agreed") {
        sender->startSendingFile(writeFile(earlier, patterned(3000, 3)));
        QVERIFY(answer("Slice file transfer completed, start printing?", before == "agreed"));
    } else if (before == "listing" || before == "handed") {
        sender->scanFile();
        QVERIFY(waitUntil([&] { return printer.commands.mid(commandsBefore).contains("M20"); }));
    } else {
        // Answers slower than the upload's poll, so that the answer to the
        // last packet comes after the cancelled upload has ended.
        printer.answerGapMs = 600;
        const int packetsBefore = printer.packetsReceived;
        sender->startSendingFile(writeFile(earlier, patterned(20000, 5)));
        QVERIFY(waitUntil([&] { return printer.packetsReceived > packetsBefore; }));
        JobSequence::getInstance()->cancelCurrentJob();
        QVERIFY(waitIdle());
        printer.answerGapMs = 15;
    }
    printer.heardWhileAnswering.clear();
    const int sendFrom = printer.commands.size();
    const QByteArray bytes = patterned(6000, 7);
    QString name = before + "-sent.bin";
    if (before == "handed") {
        name = "handed-sent.vxr";
        const NetSendVersionIClient::ptr listed(
            new NetSendVersionIClient("127.0.0.1", "ok NAME:Bench1 BUFSIZE:512 PROTOCOL_VER:V1.0.0"));
        sendToVersionIPrinter(name, listed);
    } else {
        sender->startSendingFile(writeFile(name, bytes));
    }
    QVERIFY(answer("Slice file transfer completed, start printing?", false));
    QVERIFY(waitIdle());
    QVERIFY(waitUntil([&] { return rowOf(name) >= 0; }));
    QVERIFY(waitListEnded());
    if (before == "handed")
        QVERIFY(printer.files.value(name).size() > 1000);
    else
        QCOMPARE(printer.files.value(name), bytes);
    const QStringList heard = printer.commands.mid(sendFrom);
    QCOMPARE(heard.count("M28 " + name), 1);
    for (const QString& early : printer.heardWhileAnswering)
        QVERIFY2(!early.startsWith("M28") && early != "M4001", qPrintable(early));
    if (before == "agreed")
        QVERIFY(printer.printed.contains(earlier));
    if (before == "cancelled") {
        // The cancelled file is deleted on the printer's late answer.
        QVERIFY(printer.commands.mid(commandsBefore).contains("M30 " + earlier));
        QVERIFY(!printer.files.contains(earlier));
    }
}

void TestNetSending::printCommandsDuringAPreview_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("stop print") << "stop print";
    QTest::newRow("start print") << "start print";
}

// A preview is fetched as soon as a file is picked, so the print buttons
// are pressed while it runs. Stopping a print ends the printer's sending
// too: the fetch ends with it. Starting one waits for the fetch. Neither
// leaves the sender busy with a fetch that can no longer end.
void TestNetSending::printCommandsDuringAPreview()
{
    QFETCH(QString, command);
    QVERIFY(waitIdle());
    QVERIFY(waitListEnded());
    // A header whose picture lies beyond the file: fetched to its end.
    QByteArray file(112, '\0');
    qToLittleEndian<quint32>(900000, file.data() + 60);
    file.append(QByteArray(30000, 'p'));
    printer.files.insert("slow.vxr", file);
    const int sendChunk = printer.sendChunk;
    const auto restore = qScopeGuard([&] {
        printer.sendChunk = sendChunk;
        printer.answerGapMs = 0;
        printer.files.remove("slow.vxr");
    });
    printer.sendChunk = 100;
    sender->transferPollMs = 50;
    sender->scanFile();
    QVERIFY(waitUntil([&] { return rowOf("slow.vxr") >= 0; }));
    QVERIFY(waitListEnded());
    const int commandsBefore = printer.commands.size();
    const int printedBefore = printer.printed.size();
    printer.answerGapMs = 10;
    sender->setSelectFileIndex(rowOf("slow.vxr"));
    QVERIFY(waitUntil([&] { return printer.commands.mid(commandsBefore).count("M3000") >= 3; }));
    if (command == "stop print") {
        sender->stopPrint();
    } else {
        sender->startPrint();
        QCOMPARE(sender->getInfo(), QString("Please wait until the current transfer has ended."));
    }
    QVERIFY(waitIdle());
    if (command == "stop print") {
        QVERIFY(printer.commands.mid(commandsBefore).contains("M33"));
    } else {
        QVERIFY(sender->heldPreviewBytes().size() == file.size());
        QCOMPARE(printer.printed.size(), printedBefore);
    }
}

// The user picks another file while a download starts: the download still
// fetches the file it was asked for.
void TestNetSending::downloadKeepsTheFileItWasAskedFor()
{
    QVERIFY(waitIdle());
    QVERIFY(waitListEnded());
    printer.files.insert("wanted.bin", patterned(2500, 17));
    printer.files.insert("other.bin", patterned(900, 19));
    const auto restore = qScopeGuard([&] {
        printer.files.remove("wanted.bin");
        printer.files.remove("other.bin");
    });
    sender->scanFile();
    QVERIFY(waitUntil([&] { return rowOf("wanted.bin") >= 0 && rowOf("other.bin") >= 0; }));
    QVERIFY(waitListEnded());
    sender->transferPollMs = 50;
    sender->setSelectFileIndex(rowOf("wanted.bin"));
    const QString target = work.filePath("wanted-back.bin");
    sender->startReceiving(target);
    sender->setSelectFileIndex(rowOf("other.bin"));
    QVERIFY(waitIdle());
    QFile back(target);
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), printer.files.value("wanted.bin"));
}

// A real scan's slicing result, hundreds of packets long, sent under a name
// with a blank and letters beyond ASCII: the printer gets the very bytes a
// save of the same result writes (a format without a per-save key).
void TestNetSending::slicedScanArrivesAsSaved()
{
    SlicedScan scan;
    scan.slice("wuson", 256, 160, 143.43, 89.6);
    if (!scan.job)
        QSKIP("the scan is not installed");
    const auto restore = qScopeGuard([&] { scene.slice(5, 64, 40); });
    QVERIFY(scan.job->sliceDataValid);
    scan.install(scene);
    CurrentMachinePara::getInstance()->resolutionX = 256;
    CurrentMachinePara::getInstance()->resolutionY = 160;
    const qint64 firstSecond = QDateTime::currentSecsSinceEpoch();
    const QString saved = work.filePath("wuson saved.goo");
    MeshLoaderBase* writer = MeshLoaderProxy::getInstance()->loaderForPath(saved);
    QVERIFY(writer);
    QCOMPARE(writer->save(saved), 0);
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray expected = file.readAll();
    QVERIFY(expected.size() > 200 * 512);

    QVERIFY(waitIdle());
    QVERIFY(waitListEnded());
    const QString name = QStringLiteral("Wü son \u6a21\u578b.goo");
    sender->startSending(name, 0);
    QVERIFY(answer("Slice file transfer completed, start printing?", false));
    QVERIFY(waitIdle());
    QByteArray received = printer.files.value(name);
    QCOMPARE(received.size(), expected.size());
    // The header says when the file was written, to the second: the two
    // saves may fall in different seconds.
    for (qint64 second = firstSecond; second <= QDateTime::currentSecsSinceEpoch(); ++second) {
        expected.replace(QByteArray::number(second), QByteArray(10, '0'));
        received.replace(QByteArray::number(second), QByteArray(10, '0'));
    }
    QVERIFY(received == expected);
}

QTEST_MAIN(TestNetSending)
#include "tst_NetSending.moc"
