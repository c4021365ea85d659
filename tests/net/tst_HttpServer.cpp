/*
 * Runs one HttpServer over a temporary folder and fetches from it with curl, and with plain
 * sockets where the test must control when the client reads. The server, its port and the folder
 * are shared by the test functions, which Qt Test runs in the order of their declaration. So a
 * function that announces a further name withdraws it again, and one that stops the server starts
 * it again for those that follow.
 */
#include <QCryptographicHash>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include "common/PatientWaits.h"
#include "net/HttpServer.h"
#include "net/support/NetTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace NetTestSupport;

// The file server with curl: an announced file whole and by byte ranges,
// and 404 for everything that was not announced.
class TestHttpServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void wholeFile();
    void byteRanges_data();
    void byteRanges();
    void onlyAnnouncedNames_data();
    void onlyAnnouncedNames();
    void withdrawnNameIsGone();
    void withdrawnNameEndsARunningDownload();
    void startTwiceStopAndAgain();
    void stopLeavesAnAnnouncedDownloadWhole();
    void portInUseIsReported();

private:
    RunResult curl(const QStringList& extra, const QString& path);
    QString writeLargeFile(const QString& name, qint64 size);

    QTemporaryDir dir;
    QByteArray content;
    // Declared after dir and so destroyed before it: the folder outlives the server that serves
    // from it.
    std::unique_ptr<HttpServer> server;
    int port = 0;
};

void TestHttpServer::initTestCase()
{
    QVERIFY(dir.isValid());
    // The added i / 251 keeps the pattern from repeating every 256 bytes: byte 0 is 0 but byte 256
    // is 1. A range served from an offset wrong by 256 therefore fails the comparison.
    for (int i = 0; i < 300000; ++i)
        content.append(char((i * 7 + i / 251) & 0xff));
    for (const char* name : {"slice.vxr", "other.vxr", "page.html"}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    port = freeTcpPort();
    server.reset(new HttpServer("127.0.0.1", port, dir.path()));
    QCOMPARE(server->state(), int(HttpServer::ServerInit));
    // Only this name stays announced throughout. The other two files exist on disk, so a 404 for
    // them comes from the missing announcement and not from a missing file.
    QVERIFY(server->announce("slice.vxr"));
    // Names with a folder part are refused, even where the path leads out of the folder or into
    // one that exists.
    QVERIFY(!server->announce("../slice.vxr"));
    QVERIFY(!server->announce("sub/x"));
    server->start(false);
    QCOMPARE(server->state(), int(HttpServer::ServerRunning));
}

void TestHttpServer::cleanupTestCase()
{
    server.reset();
}

RunResult TestHttpServer::curl(const QStringList& extra, const QString& path)
{
    // The -w text puts a newline and the status code after the body, for split() to take apart.
    // curl's own limit of 10 seconds lies below the 15000 ms given to run(), so a stuck transfer
    // normally ends with curl's exit code instead of a killed child.
    QStringList args = {"-s", "--noproxy", "*", "--max-time", "10", "-o", "-", "-w", "\n%{http_code}"};
    args << extra << QString("http://127.0.0.1:%1%2").arg(port).arg(path);
    return run("curl", args, 15000);
}

namespace {
// The body and the status code that curl wrote after it.
QPair<QByteArray, int> split(const QByteArray& output)
{
    // The last newline is the one from -w, as the body holds newline bytes of its own: "a\nb\n206"
    // gives the body "a\nb" and the code 206. Output without a code gives 0.
    const int at = output.lastIndexOf('\n');
    return {output.left(at), output.mid(at + 1).toInt()};
}
} // namespace

void TestHttpServer::wholeFile()
{
    const RunResult result = curl({}, "/slice.vxr");
    QCOMPARE(result.exitCode, 0);
    const auto [body, code] = split(result.output);
    QCOMPARE(code, 200);
    QCOMPARE(body.size(), content.size());
    QCOMPARE(QCryptographicHash::hash(body, QCryptographicHash::Md5),
             QCryptographicHash::hash(content, QCryptographicHash::Md5));
}

void TestHttpServer::byteRanges_data()
{
    QTest::addColumn<QString>("range");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("length");
    // Both ends of a range count, so 0-99 is 100 bytes and 1000-70999 is 70000. The content is
    // 300000 bytes long, so "299000-" leaves 1000 bytes and "-10" starts at 299990.
    QTest::newRow("first bytes") << "0-99" << 0 << 100;
    QTest::newRow("middle") << "1000-70999" << 1000 << 70000;
    QTest::newRow("to the end") << "299000-" << 299000 << 1000;
    QTest::newRow("last bytes") << "-10" << 299990 << 10;
}

void TestHttpServer::byteRanges()
{
    QFETCH(QString, range);
    QFETCH(int, from);
    QFETCH(int, length);
    const RunResult result = curl({"-r", range}, "/slice.vxr");
    QCOMPARE(result.exitCode, 0);
    const auto [body, code] = split(result.output);
    QCOMPARE(code, 206);
    QCOMPARE(body, content.mid(from, length));
}

void TestHttpServer::onlyAnnouncedNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("not announced") << "/other.vxr";
    QTest::newRow("folder listing") << "/";
    QTest::newRow("sub folder") << "/sub/";
    QTest::newRow("page with includes") << "/page.html";
    // Climbs out and names the announced file, so a server that merely dropped the ".." would
    // answer 200 and fail the row.
    QTest::newRow("outside the folder") << "/../slice.vxr";
    QTest::newRow("encoded climb") << "/%2e%2e/slice.vxr";
    QTest::newRow("missing") << "/nothing.vxr";
}

void TestHttpServer::onlyAnnouncedNames()
{
    QFETCH(QString, path);
    // Without --path-as-is curl resolves "/../" itself and would ask for /slice.vxr, which is
    // announced.
    const RunResult result = curl({"--path-as-is"}, path);
    QCOMPARE(result.exitCode, 0);
    const auto [body, code] = split(result.output);
    QCOMPARE(code, 404);
    // A 404 must not carry the start of the file in its body either.
    QVERIFY(!body.contains(content.left(64)));
}

void TestHttpServer::withdrawnNameIsGone()
{
    QVERIFY(server->announce("other.vxr"));
    QCOMPARE(split(curl({}, "/other.vxr").output).second, 200);
    server->withdraw("other.vxr");
    QCOMPARE(split(curl({}, "/other.vxr").output).second, 404);
}

// A send that is cancelled while the printer downloads its copy: the
// download stops short of the length the answer announced, so the printer
// does not end up with the whole file. The client reads a little, stops
// reading until the name is withdrawn, then reads whatever still comes;
// the file is far larger than what the sockets buffer meanwhile.
void TestHttpServer::withdrawnNameEndsARunningDownload()
{
    // 64 MiB, or 67108864 bytes.
    const qint64 size = qint64(64) << 20;
    QVERIFY(!writeLargeFile("large.vxr", size).isEmpty());
    QVERIFY(server->announce("large.vxr"));

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, quint16(port));
    QVERIFY(client.waitForConnected(kPatientWaitMs));
    // Once 64 KiB wait unread, QTcpSocket stops taking data from the system. The system's buffers
    // then fill up and the server cannot finish sending before the name is withdrawn.
    client.setReadBufferSize(64 * 1024);
    client.write("GET /large.vxr HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray head;
    while (!head.contains("\r\n\r\n") && client.waitForReadyRead(kPatientWaitMs))
        head += client.readAll();
    QVERIFY2(head.startsWith("HTTP/1.1 200"), head.left(200).constData());
    QVERIFY(head.contains("Content-Length: " + QByteArray::number(size)));
    // The last read of the head may have brought the first bytes of the body, which count as
    // received.
    qint64 received = head.size() - (head.indexOf("\r\n\r\n") + 4);

    server->withdraw("large.vxr");
    // 0 lifts the limit, so whatever still comes can be read to the end.
    client.setReadBufferSize(0);
    while (client.state() == QAbstractSocket::ConnectedState && client.waitForReadyRead(kPatientWaitMs))
        received += client.readAll().size();
    // waitForReadyRead() also returns false when the connection closes, and bytes may then still
    // lie in the socket's buffer.
    received += client.readAll().size();
    QVERIFY2(received < size, qPrintable(QString("%1 of %2 bytes").arg(received).arg(size)));
    QFile::remove(dir.filePath("large.vxr"));
}

void TestHttpServer::startTwiceStopAndAgain()
{
    server->start(false); // runs already: nothing changes
    QCOMPARE(server->state(), int(HttpServer::ServerRunning));
    // stop() returns the state it found: running the first time, stopped already the second.
    QCOMPARE(server->stop(), int(HttpServer::ServerRunning));
    QCOMPARE(server->state(), int(HttpServer::ServerInit));
    QCOMPARE(server->stop(), int(HttpServer::ServerInit));
    QVERIFY(curl({}, "/slice.vxr").exitCode != 0); // nobody listens
    server->start(false);
    QCOMPARE(server->state(), int(HttpServer::ServerRunning));
    QCOMPARE(split(curl({}, "/slice.vxr").output).second, 200);
}

// Returns the full path, or an empty string when opening or writing fails. It writes whole blocks
// of 1 MiB, so a size between two blocks is rounded up: 1.5 MiB would give a file of 2 MiB.
QString TestHttpServer::writeLargeFile(const QString& name, qint64 size)
{
    QFile large(dir.filePath(name));
    if (!large.open(QIODevice::WriteOnly))
        return QString();
    const QByteArray block(1 << 20, 'L');
    for (qint64 written = 0; written < size; written += block.size())
        if (large.write(block) != block.size())
            return QString();
    return large.fileName();
}

// The window closes or the network changes while a printer downloads a file
// that is still announced: the server stops listening, but the printer gets
// the whole file. The printer holds its reading until the stop has begun,
// and the file is far larger than what the sockets buffer meanwhile.
void TestHttpServer::stopLeavesAnAnnouncedDownloadWhole()
{
    const qint64 size = qint64(64) << 20;
    const QString path = writeLargeFile("kept.vxr", size);
    QVERIFY(!path.isEmpty());
    const auto removed = qScopeGuard([&] { QFile::remove(path); });
    QVERIFY(server->announce("kept.vxr"));
    // Guards run in reverse order, so the name is withdrawn before its file is removed, also when
    // a check returns early.
    const auto withdrawn = qScopeGuard([&] { server->withdraw("kept.vxr"); });
    server->start(false);

    // Stays -1 until the download has ended, so a client that could not connect cannot pass for
    // one that received the file.
    std::atomic<qint64> received{-1};
    std::atomic<bool> headRead{false};
    // The client needs a thread of its own, because the test's thread is inside stop() while the
    // rest of the file is read.
    std::thread printer([&] {
        const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const QByteArray request = "GET /kept.vxr HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
            || ::send(sock, request.constData(), size_t(request.size()), MSG_NOSIGNAL) != request.size()) {
            ::close(sock);
            // Set on failure too, so that the test's wait for the head ends at once.
            headRead = true;
            return;
        }
        QByteArray head;
        char buffer[64 * 1024];
        ssize_t got = 0;
        while (!head.contains("\r\n\r\n") && (got = ::recv(sock, buffer, sizeof(buffer), 0)) > 0)
            head.append(buffer, int(got));
        qint64 body = head.size() - (head.indexOf("\r\n\r\n") + 4);
        headRead = true;
        // ServerInit is accepted as well, since the stopping state may come and go between two
        // looks a millisecond apart.
        while (server->state() != HttpServer::ServerStopping && server->state() != HttpServer::ServerInit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // recv() returns 0 when the server closes the connection after the last byte and -1 on an
        // error; both end the count.
        while ((got = ::recv(sock, buffer, sizeof(buffer), 0)) > 0)
            body += got;
        ::close(sock);
        received = body;
    });
    QVERIFY(waitUntil([&] { return headRead.load(); }));
    QCOMPARE(server->stop(), int(HttpServer::ServerRunning));
    // The count is stored at the end of the thread, so it is read only after the join.
    printer.join();
    QCOMPARE(received.load(), size);
    QCOMPARE(server->state(), int(HttpServer::ServerInit));
    server->start(false);
    QCOMPARE(split(curl({}, "/slice.vxr").output).second, 200);
}

void TestHttpServer::portInUseIsReported()
{
    // Needs the shared server still listening on this port. The failure shows in the state and
    // error text right after construction, and start() does not change that state.
    HttpServer second("127.0.0.1", port, dir.path());
    QCOMPARE(second.state(), int(HttpServer::ServerNotInit));
    QCOMPARE(second.errorString(), QString("server init error"));
    second.start(false);
    QCOMPARE(second.state(), int(HttpServer::ServerNotInit));
}

QTEST_GUILESS_MAIN(TestHttpServer)
#include "tst_HttpServer.moc"
