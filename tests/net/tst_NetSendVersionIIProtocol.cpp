/*
 * Checks how printer requests are built and how printer replies are read, using JSON text held in
 * memory, with no printer or socket. Requests are parsed back for their values and also searched
 * as raw text, because a parsed object no longer shows indentation, key order or the spelling of
 * numbers. Replies go through parse and unwrap, or straight into readFrom of a status or
 * attributes record, whose fields are then compared. Functions ending in _data fill a table, and
 * Qt Test runs the function of the same name without that ending once for each row. Each test
 * builds its own records, so none relies on another having run.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "net/NetSendVersionIIAttributes.h"
#include "net/NetSendVersionIIProtocol.h"
#include "net/NetSendVersionIIStatus.h"

using P = NetSendVersionIIProtocol;

// The printer-control messages: the request text as printers read it, the
// wrapper filter and the readers of the printers' records.
class TestNetSendVersionIIProtocol : public QObject
{
    Q_OBJECT
private slots:
    void requestWithoutPayload();
    void transferPayloadInKeyOrder_data();
    void transferPayloadInKeyOrder();
    void requestIdsDiffer();
    void unwrapFiltersById_data();
    void unwrapFiltersById();
    void numbersAndTexts_data();
    void numbersAndTexts();
    void partialStatusKeepsTheRest();
    void statusThatIsNoNumberKeepsTheField_data();
    void statusThatIsNoNumberKeepsTheField();
    void splitsAtTheLastSeparator_data();
    void splitsAtTheLastSeparator();
    void capabilitiesReplaceTheList();
};

void TestNetSendVersionIIProtocol::requestWithoutPayload()
{
    // A default QJsonValue is null, and the Data key must still be written for it. The last
    // argument decides From: true gives 0 here, false gives 1 in the second request below.
    const QByteArray text = P::buildRequest(P::CmdPausePrint, QJsonValue(), "MB1", "ID1", true);
    const QJsonObject wrapper = QJsonDocument::fromJson(text).object();
    QCOMPARE(wrapper.value("Id").toString(), QString("ID1"));
    const QJsonObject envelope = wrapper.value("Data").toObject();
    // keys() returns the names sorted, so the list is alphabetical. Comparing the whole list also
    // catches an extra key.
    QCOMPARE(envelope.keys(), QStringList({"Cmd", "Data", "From", "MainboardID", "RequestID", "TimeStamp"}));
    // Written as a number and not as the constant, so that a changed constant fails here.
    QCOMPARE(envelope.value("Cmd").toInt(), 129);
    QVERIFY(envelope.value("Data").isNull());
    QCOMPARE(envelope.value("From").toInt(), 0);
    QCOMPARE(envelope.value("MainboardID").toString(), QString("MB1"));
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(envelope.value("RequestID").toString()).hasMatch());
    // Indented with four blanks, "Data" before "Id", the time an integer.
    QVERIFY(text.startsWith("{\n    \"Data\": {\n        \"Cmd\": 129,"));
    // The first "Data" is the wrapper's own. The opening quote keeps "Id" from matching inside a
    // longer key.
    QVERIFY(text.indexOf("\"Data\"") < text.indexOf("\"Id\""));
    // The line break straight after the digits rules out a fraction, an exponent and a comma, so
    // this is also the last key of its object.
    QVERIFY(QRegularExpression("\"TimeStamp\": [0-9]{13}\n").match(QString::fromUtf8(text)).hasMatch());
    const QJsonObject remote = QJsonDocument::fromJson(P::buildRequest(0, QJsonValue(), "MB1", "", false))
                                   .object()
                                   .value("Data")
                                   .toObject();
    QCOMPARE(remote.value("From").toInt(), 1);
}

void TestNetSendVersionIIProtocol::transferPayloadInKeyOrder_data()
{
    QTest::addColumn<bool>("compress");
    QTest::addColumn<int>("expected");
    QTest::newRow("compress") << true << 1;
    QTest::newRow("plain") << false << 0;
}

void TestNetSendVersionIIProtocol::transferPayloadInKeyOrder()
{
    QFETCH(bool, compress);
    QFETCH(int, expected);
    QJsonObject data;
    data.insert("Filename", "a.vxr");
    data.insert("MD5", "00ff");
    // Beyond 32 bits, whose unsigned range ends at 4294967295. The last check wants all ten
    // digits, not a form such as 5e+09.
    data.insert("FileSize", qint64(5000000000));
    data.insert("URL", "http://${ipaddr}:5000/x.vxr");
    data.insert("Compress", compress ? 1 : 0);
    data.insert("CleanCache", 1);
    data.insert("Check", 0);
    const QString text = QString::fromUtf8(P::buildRequest(P::CmdStartTransfer, data, "MB", "ID", true));
    // Sorted by character code, not by insertion: "FileSize" comes before "Filename" because a
    // capital S sorts before a small n.
    const QStringList order = {"Check", "CleanCache", "Compress", "FileSize", "Filename", "MD5", "URL"};
    // Starting at "Cmd", which lies inside the envelope, skips the wrapper's "Data" and finds the
    // payload's.
    int at = text.indexOf("\"Data\": {", text.indexOf("\"Cmd\""));
    for (const QString& key : order) {
        // Each search starts at the key before, so a key out of order is not found. indexOf then
        // gives -1, which fails the check and names the key.
        const int next = text.indexOf('"' + key + '"', at);
        QVERIFY2(next > at, qPrintable(key));
        at = next;
    }
    QVERIFY(text.contains(QString("\"Compress\": %1,").arg(expected)));
    QVERIFY(text.contains("\"FileSize\": 5000000000,"));
}

void TestNetSendVersionIIProtocol::requestIdsDiffer()
{
    const auto idOf = [](const QByteArray& text) {
        return QJsonDocument::fromJson(text).object().value("Data").toObject().value("RequestID").toString();
    };
    QSet<QString> ids;
    for (int i = 0; i < 50; ++i)
        ids.insert(idOf(P::buildRequest(0, QJsonValue(), "MB", "ID", true)));
    // The set drops duplicates: one repeated id would leave 49.
    QCOMPARE(ids.size(), 50);
}

void TestNetSendVersionIIProtocol::unwrapFiltersById_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("same id") << QByteArray(R"({"Id":"Abc","Data":{"Cmd":1}})") << true;
    QTest::newRow("other case") << QByteArray(R"({"Id":"abc","Data":{"Cmd":1}})") << false;
    QTest::newRow("no id") << QByteArray(R"({"Data":{"Cmd":1}})") << false;
    // The id matches here, so the array alone must cause the refusal.
    QTest::newRow("data not an object") << QByteArray(R"({"Id":"Abc","Data":[1]})") << false;
    QTest::newRow("not json") << QByteArray("{\"Id\":") << false;
}

void TestNetSendVersionIIProtocol::unwrapFiltersById()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, accepted);
    // Broken JSON passes through both calls as well: whatever is refused must come out as an
    // object without "Cmd".
    const QJsonObject data = P::unwrap(P::parse(payload), "Abc");
    QCOMPARE(data.contains("Cmd"), accepted);
}

void TestNetSendVersionIIProtocol::numbersAndTexts_data()
{
    // Raw JSON text, so that one column can carry numbers, strings and booleans.
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("integer") << QByteArray("3") << 3 << "3";
    QTest::newRow("rounded") << QByteArray("2.6") << 3 << "2.6";
    // Rounds to the nearest number below zero too. Adding 0.5 and cutting off the fraction would
    // turn -2.4 into -1.
    QTest::newRow("negative") << QByteArray("-2.4") << -2 << "-2.4";
    QTest::newRow("numeric text") << QByteArray("\"42\"") << 42 << "42";
    QTest::newRow("other text") << QByteArray("\"x1\"") << 0 << "x1";
    QTest::newRow("boolean") << QByteArray("true") << 0 << "";
    // Held at the largest int, since converting a double outside the int range is undefined in
    // C++.
    QTest::newRow("huge") << QByteArray("1e20") << INT_MAX << "1e+20";
}

void TestNetSendVersionIIProtocol::numbersAndTexts()
{
    QFETCH(QByteArray, value);
    QFETCH(int, number);
    QFETCH(QString, text);
    // The value is wrapped in an object because a QJsonDocument holds an object or an array, not a
    // bare value.
    const QJsonObject object = QJsonDocument::fromJson("{\"v\":" + value + "}").object();
    QCOMPARE(P::intOf(object.value("v")), number);
    QCOMPARE(P::textOf(object.value("v")), text);
}

void TestNetSendVersionIIProtocol::partialStatusKeepsTheRest()
{
    NetSendVersionIIStatus status;
    // Before any reply the status is -1, which keeps "not known yet" apart from a reported 0.
    QCOMPARE(status.currentStatus, -1);
    status.readFrom(QJsonDocument::fromJson(R"({"CurrentStatus":2,"PreviousStatus":0,
        "PrintInfo":{"Status":1,"ErrorNumber":4,"Filename":"p.vxr"},
        "FileTransferInfo":{"Status":0,"DownloadOffset":10,"FileTotalSize":100,"Filename":"f.vxr"}})")
                        .object());
    status.readFrom(QJsonDocument::fromJson(R"({"CurrentStatus":0})").object());
    // The step from 2 to 0 shows that a reported zero is stored and not mistaken for a missing
    // key.
    QCOMPARE(status.currentStatus, 0);
    QCOMPARE(status.previousStatus, 0);
    QCOMPARE(status.printInfo.errorNumber, 4);
    QCOMPARE(status.printInfo.filename, QString("p.vxr"));
    QCOMPARE(status.fileTransferInfo.downloadOffset, 10);
    QCOMPARE(status.fileTransferInfo.fileTotalSize, 100);
    // Merging works inside nested records too: the offset goes from 10 to 50 while the file name,
    // absent here, stays.
    status.readFrom(QJsonDocument::fromJson(R"({"FileTransferInfo":{"DownloadOffset":50}})").object());
    QCOMPARE(status.fileTransferInfo.downloadOffset, 50);
    QCOMPARE(status.fileTransferInfo.filename, QString("f.vxr"));
}

void TestNetSendVersionIIProtocol::statusThatIsNoNumberKeepsTheField_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a word") << QByteArray("\"busy\"") << "busy";
    // Starts with a digit, yet must not be read as 2: the whole text has to be a number.
    QTest::newRow("a number with a word behind") << QByteArray("\"2 of 3\"") << "2 of 3";
    QTest::newRow("a flag") << QByteArray("true") << "";
    QTest::newRow("nothing") << QByteArray("null") << "";
}

// A garbled status in a printer's reply must not read as status 0 (idle):
// the last one known stays, and the log names the key.
void TestNetSendVersionIIProtocol::statusThatIsNoNumberKeepsTheField()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, shown);
    NetSendVersionIIStatus status;
    // Both starting values differ from 0, so a field reset to 0 would be noticed.
    status.readFrom(QJsonDocument::fromJson(R"({"CurrentStatus":1,"PrintInfo":{"CurrentLayer":7}})").object());
    // The expected warnings must be registered before the reply is read. Qt Test fails the test if
    // one of them does not appear, so both the outer and the nested key have to be reported.
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QString(R"(printer reply value ignored: "CurrentStatus" is not a number ("%1"))").arg(shown)));
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QString(R"(printer reply value ignored: "CurrentLayer" is not a number ("%1"))").arg(shown)));
    status.readFrom(QJsonDocument::fromJson(R"({"CurrentStatus":)" + value + R"(,"PrintInfo":{"CurrentLayer":)" + value +
                                            "}}")
                        .object());
    QCOMPARE(status.currentStatus, 1);
    QCOMPARE(status.printInfo.currentLayer, 7);
}

void TestNetSendVersionIIProtocol::splitsAtTheLastSeparator_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("resolution") << "Resolution" << "1920x1080" << "1920" << "1080";
    // Without a separator both halves receive the whole text.
    QTest::newRow("one number") << "Resolution" << "1920" << "1920" << "1920";
    // Only the last x divides the text, so the first half keeps its own: "4x1920" and "1080".
    QTest::newRow("last x") << "Resolution" << "4x1920x1080" << "4x1920" << "1080";
    QTest::newRow("address") << "KVTPAddress" << "192.168.1.5:3030" << "192.168.1.5" << "3030";
    QTest::newRow("local address") << "LocalKVTPAddress" << "127.0.0.1:4711" << "127.0.0.1" << "4711";
}

void TestNetSendVersionIIProtocol::splitsAtTheLastSeparator()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, first);
    QFETCH(QString, second);
    NetSendVersionIIAttributes attributes;
    QJsonObject object;
    object.insert(key, value);
    attributes.readFrom(object);
    if (key == "Resolution") {
        QCOMPARE(attributes.resolutionWidth, first);
        QCOMPARE(attributes.resolutionHeight, second);
    } else if (key == "KVTPAddress") {
        QCOMPARE(attributes.kvtpHost, first);
        QCOMPARE(attributes.kvtpPort, second);
    } else {
        QCOMPARE(attributes.localKvtpHost, first);
        QCOMPARE(attributes.localKvtpPort, second);
    }
}

void TestNetSendVersionIIProtocol::capabilitiesReplaceTheList()
{
    NetSendVersionIIAttributes attributes;
    attributes.readFrom(QJsonDocument::fromJson(R"({"Capabilities":["FILE_TRANSFER","VIDEO_STREAM"],
        "Name":"P1","KVTPStatus":"1"})").object());
    QVERIFY(attributes.hasCapability("FILE_TRANSFER"));
    QVERIFY(!attributes.hasCapability("PRINT_CONTROL"));
    QCOMPARE(attributes.kvtpStatus, 1);
    // The second list replaces the first, so "FILE_TRANSFER" is gone. Entries keep their letter
    // case, the number 7 becomes the text "7", and the name, absent from this reply, stays.
    attributes.readFrom(QJsonDocument::fromJson(R"({"Capabilities":["print_control", 7]})").object());
    QCOMPARE(attributes.capabilities, QStringList({"print_control", "7"}));
    QCOMPARE(attributes.name, QString("P1"));
}

// Needs no display, as it starts a core application only. The moc output is included after it
// because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(TestNetSendVersionIIProtocol)
#include "tst_NetSendVersionIIProtocol.moc"
