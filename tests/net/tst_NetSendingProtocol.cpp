#include <QTest>

#include "net/NetSendingPreview.h"
#include "net/NetSendingProtocol.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

using namespace NetSendingProtocol;

// The first-generation wire format: numbers after a prefix, the data packet
// and its check byte, the rename command, file-list lines, discovery
// replies and the preview picture of a file header.
class TestNetSendingProtocol : public QObject
{
    Q_OBJECT
private slots:
    void numberAfterPrefix_data();
    void numberAfterPrefix();
    void packetRoundTrip();
    void packetCheckCoversPayloadAndPosition();
    void renameReplacesAmpersandBeforeTheCheck();
    void fileLines_data();
    void fileLines();
    void discoveryReplies_data();
    void discoveryReplies();
    void codecFromStartReply_data();
    void codecFromStartReply();
    void previewDecodesRuns();
    void previewWaitsForItsBytes();
};

void TestNetSendingProtocol::numberAfterPrefix_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("absent gives fallback") << "ok" << "L:" << qint64(-1);
    QTest::newRow("count") << "ok L:12\r\n" << "L:" << qint64(12);
    QTest::newRow("beyond 16 MiB stays exact") << "ok 33554433/40000000" << "ok " << qint64(33554433);
    QTest::newRow("empty run") << "resend " << "resend " << qint64(0);
    QTest::newRow("storage") << "ok D1" << "ok D" << qint64(1);
}

void TestNetSendingProtocol::numberAfterPrefix()
{
    QFETCH(QString, text);
    QFETCH(QString, prefix);
    QFETCH(qint64, expected);
    QCOMPARE(numberAfter(text, prefix, -1), expected);
}

void TestNetSendingProtocol::packetRoundTrip()
{
    const QByteArray payload("abcdef");
    const QByteArray packet = buildPacket(payload, 70000);
    QCOMPARE(packet.size(), payload.size() + 6);
    QVERIFY(isDataPacket(packet));
    QVERIFY(packetCheckMatches(packet));
    QCOMPARE(packetPosition(packet), quint32(70000));
    QCOMPARE(packetPayload(packet), payload);
    // An empty payload is still a packet.
    const QByteArray empty = buildPacket(QByteArray(), 5);
    QVERIFY(isDataPacket(empty));
    QVERIFY(packetPayload(empty).isEmpty());
    QVERIFY(!isDataPacket("ok"));
}

void TestNetSendingProtocol::packetCheckCoversPayloadAndPosition()
{
    QByteArray packet = buildPacket("xy", 0x01020304);
    QCOMPARE(packet.at(6), char('x' ^ 'y' ^ 0x04 ^ 0x03 ^ 0x02 ^ 0x01));
    QCOMPARE(packet.at(7), char(0x83));
    packet[4] = char(packet.at(4) ^ 1);
    QVERIFY(!packetCheckMatches(packet));
}

void TestNetSendingProtocol::renameReplacesAmpersandBeforeTheCheck()
{
    const QByteArray command = renameCommand("a&b");
    const QByteArray text("U100 'a%b'");
    char check = 0;
    for (char c : text)
        check ^= c;
    QCOMPARE(command, text + "&" + QByteArray::number(int(static_cast<unsigned char>(check))) + "&");
}

void TestNetSendingProtocol::fileLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("isFile");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::newRow("plain") << "part.vxr 1234" << true << "part.vxr" << qint64(1234);
    QTest::newRow("name with a blank") << "my part.vxr 99" << true << "my part.vxr" << qint64(99);
    QTest::newRow("folder mark") << "->sub 0" << false << "" << qint64(0);
    QTest::newRow("one word") << "lonely" << false << "" << qint64(0);
    QTest::newRow("size no number") << "Begin file list" << false << "" << qint64(0);
    QTest::newRow("size with unit") << "part.vxr 12KB" << false << "" << qint64(0);
    QTest::newRow("size negative") << "part.vxr -5" << false << "" << qint64(0);
    QTest::newRow("size beyond 64 bits") << "part.vxr 99999999999999999999" << false << "" << qint64(0);
}

void TestNetSendingProtocol::fileLines()
{
    QFETCH(QString, line);
    QFETCH(bool, isFile);
    QString name;
    qint64 size = 0;
    QCOMPARE(parseFileLine(line, &name, &size), isFile);
    if (isFile) {
        QTEST(name, "name");
        QTEST(size, "size");
    }
}

void TestNetSendingProtocol::discoveryReplies_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("counts");
    QTest::addColumn<quint64>("packageSize");
    QTest::newRow("full") << "ok IP:1.2.3.4 NAME:p BUFSIZE:4096" << true << quint64(4096);
    QTest::newRow("zero size") << "ok IP:1.2.3.4 NAME:p BUFSIZE:0" << true << quint64(1280);
    QTest::newRow("no size") << "ok IP:1.2.3.4 NAME:p" << true << quint64(1280);
    QTest::newRow("no blank after IP") << "ok NAME:p IP:1.2.3.4" << false << quint64(1280);
    QTest::newRow("no name") << "ok IP:1.2.3.4 BUFSIZE:9" << false << quint64(9);
    QTest::newRow("not ok") << "Error IP:1.2.3.4 NAME:p" << false << quint64(1280);
}

void TestNetSendingProtocol::discoveryReplies()
{
    QFETCH(QString, reply);
    QTEST(discoveryReplyCounts(reply), "counts");
    QTEST(packageSizeFromReply(reply), "packageSize");
}

void TestNetSendingProtocol::codecFromStartReply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("codec");
    QTest::newRow("none") << "ok" << "utf-8";
    QTest::newRow("quoted") << "ok U:'GBK'" << "GBK";
    QTest::newRow("last wins") << "ok U:\"GBK\" U:'UTF-8'" << "UTF-8";
}

void TestNetSendingProtocol::codecFromStartReply()
{
    QFETCH(QString, reply);
    QTEST(codecNameFromReply(reply), "codec");
}

namespace {
// A 112-byte header, the preview header at 112, then the pixel words.
QByteArray previewFile(const QVector<quint16>& words, quint32 width, quint32 height)
{
    QByteArray bytes(112 + 32, '\0');
    qToLittleEndian<quint32>(112, bytes.data() + 60);
    qToLittleEndian<quint32>(width, bytes.data() + 112);
    qToLittleEndian<quint32>(height, bytes.data() + 116);
    qToLittleEndian<quint32>(144, bytes.data() + 120);
    qToLittleEndian<quint32>(quint32(words.size() * 2), bytes.data() + 124);
    for (quint16 w : words) {
        char two[2];
        qToLittleEndian<quint16>(w, two);
        bytes.append(two, 2);
    }
    return bytes;
}

QImage imageOf(const QString& dataUrl)
{
    const QString prefix("data:image/png;base64,");
    return QImage::fromData(QByteArray::fromBase64(dataUrl.mid(prefix.size()).toLatin1()), "PNG");
}
} // namespace

void TestNetSendingProtocol::previewDecodesRuns()
{
    // Pure red with a run of 3 (bit 5 set, so the colour's green carries it),
    // then one blue pixel.
    const quint16 red = 0xF800 | 0x20;
    const QByteArray file = previewFile({red, 2, 0x001F}, 2, 2);
    QString url;
    QVERIFY(NetSendingPreview::decode("a.vxr", file, &url));
    const QImage image = imageOf(url);
    QCOMPARE(image.size(), QSize(2, 2));
    QCOMPARE(image.pixel(0, 0), qRgb(0xFD, 0x05, 0x05));
    QCOMPARE(image.pixel(0, 1), qRgb(0xFD, 0x05, 0x05));
    QCOMPARE(image.pixel(1, 1), qRgb(0x05, 0x01, 0xFD));
}

void TestNetSendingProtocol::previewWaitsForItsBytes()
{
    const QByteArray file = previewFile({0x1234, 0x0001}, 2, 1);
    QString url = "old";
    QVERIFY(!NetSendingPreview::decode("a.vxr", file.left(112), &url));
    QVERIFY(!NetSendingPreview::decode("a.vxr", file.left(file.size() - 1), &url));
    QCOMPARE(url, QString("old"));
    QVERIFY(NetSendingPreview::decode("a.vxr", file, &url));
    QVERIFY(!imageOf(url).isNull());
    // Names with no preview are done at once, with none.
    QVERIFY(NetSendingPreview::decode("a.gcode", QByteArray(), &url));
    QVERIFY(url.isEmpty());
}

QTEST_MAIN(TestNetSendingProtocol)
#include "tst_NetSendingProtocol.moc"
