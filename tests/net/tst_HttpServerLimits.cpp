#include <QDebug>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "common/PatientWaits.h"
#include "net/HttpServer.h"
#include "net/support/NetTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using namespace NetTestSupport;

namespace {

// A TCP connection to 127.0.0.1:port made from the loopback address `from`,
// so one test can play several hosts.
int connectFrom(const char* from, int port)
{
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(quint16(port));
    inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    if (sock < 0 || ::bind(sock, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0
        || ::connect(sock, reinterpret_cast<sockaddr*>(&remote), sizeof(remote)) != 0) {
        if (sock >= 0)
            ::close(sock);
        return -1;
    }
    return sock;
}

// What the server sent until it closed or timeoutMs passed.
QByteArray readAnswer(int sock, int timeoutMs)
{
    QByteArray answer;
    char buffer[4096];
    pollfd entry{sock, POLLIN, 0};
    while (::poll(&entry, 1, timeoutMs) > 0) {
        const ssize_t got = ::recv(sock, buffer, sizeof(buffer), 0);
        if (got <= 0)
            break;
        answer.append(buffer, int(got));
        if (answer.contains("\r\n\r\n"))
            break;
    }
    return answer;
}

// Clients that send their request one byte at a time and never finish it,
// on a thread of their own so they keep going while the test waits.
class TricklingClients
{
public:
    // Silent ones connect and send nothing at all.
    TricklingClients(const std::vector<const char*>& fromAddresses, int port, bool silent = false) : silent(silent)
    {
        for (const char* from : fromAddresses)
            sockets.push_back(connectFrom(from, port));
        worker = std::thread([this] { trickle_(); });
    }
    ~TricklingClients()
    {
        stopping = true;
        worker.join();
        for (int sock : sockets)
            if (sock >= 0)
                ::close(sock);
    }
    int connected() const { return int(std::count_if(sockets.begin(), sockets.end(), [](int s) { return s >= 0; })); }
    int closedByServer() const { return closed; }

private:
    void trickle_()
    {
        const QByteArray request = "GET /slice.vxr HTTP/1.1\r\nHost: printer\r\nX-Padding: ";
        std::vector<bool> gone(sockets.size(), false);
        for (int sent = 0; !stopping; ++sent) {
            for (size_t i = 0; i < sockets.size(); ++i) {
                if (gone[i] || sockets[i] < 0)
                    continue;
                char probe;
                const ssize_t peek = ::recv(sockets[i], &probe, 1, MSG_DONTWAIT | MSG_PEEK);
                const char byte = sent < request.size() ? request.at(sent) : 'a';
                if (peek == 0 || (peek < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                    || (!silent && ::send(sockets[i], &byte, 1, MSG_NOSIGNAL) < 0)) {
                    gone[i] = true;
                    ++closed;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    const bool silent;
    std::vector<int> sockets;
    std::atomic<bool> stopping{false};
    std::atomic<int> closed{0};
    std::thread worker;
};

// The loopback addresses 127.0.1.1 onwards, each `perHost` times.
std::vector<const char*> manyHosts(int hosts, int perHost)
{
    static std::vector<QByteArray> names;
    names.reserve(names.size() + size_t(hosts));
    std::vector<const char*> out;
    for (int i = 1; i <= hosts; ++i) {
        names.push_back(QByteArray("127.0.1.") + QByteArray::number(i));
        for (int j = 0; j < perHost; ++j)
            out.push_back(names.back().constData());
    }
    return out;
}

} // namespace

// The file server against hosts that misbehave: request bodies are refused
// unread, peers that trickle their requests in cannot keep a printer's
// download from being served, and one host gets only a few connections.
class TestHttpServerLimits : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void bodiesRefusedAtOnce_data();
    void bodiesRefusedAtOnce();
    void downloadServedBesideSlowClients();
    void downloadServedBesideManyHosts_data();
    void downloadServedBesideManyHosts();
    void connectionsPerHostCapped();

private:
    // The printer's download with curl: answered, complete and unchanged.
    bool downloadIsWhole() const;

    QTemporaryDir dir;
    QByteArray content;
    std::unique_ptr<HttpServer> server;
    int port = 0;
};

void TestHttpServerLimits::initTestCase()
{
    QVERIFY(dir.isValid());
    for (int i = 0; i < 2000000; ++i)
        content.append(char((i * 13 + i / 97) & 0xff));
    QFile file(dir.filePath("slice.vxr"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), qint64(content.size()));
    file.close();
    port = freeTcpPort();
    server.reset(new HttpServer("127.0.0.1", port, dir.path()));
    QVERIFY(server->announce("slice.vxr"));
    server->start(false);
    QCOMPARE(server->state(), int(HttpServer::ServerRunning));
}

void TestHttpServerLimits::bodiesRefusedAtOnce_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("status");
    QTest::newRow("huge upload") << QByteArray("POST /slice.vxr HTTP/1.1\r\nContent-Length: 536870912\r\n\r\n")
                                 << QByteArray("405");
    QTest::newRow("chunked upload") << QByteArray("PUT /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n")
                                    << QByteArray("405");
    QTest::newRow("download with a body")
        << QByteArray("GET /slice.vxr HTTP/1.1\r\nContent-Length: 536870912\r\n\r\n") << QByteArray("413");
    QTest::newRow("body after a continue")
        << QByteArray("GET /slice.vxr HTTP/1.1\r\nContent-Length: 536870912\r\nExpect: 100-continue\r\n\r\n")
        << QByteArray("413");
}

// The answer comes while the announced body has barely begun: the server
// never waits for it, let alone keeps it.
void TestHttpServerLimits::bodiesRefusedAtOnce()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, status);
    const int sock = connectFrom("127.0.0.1", port);
    QVERIFY(sock >= 0);
    const QByteArray start = head + QByteArray(32 * 1024, 'x');
    QCOMPARE(::send(sock, start.constData(), size_t(start.size()), MSG_NOSIGNAL), ssize_t(start.size()));
    const QByteArray answer = readAnswer(sock, 10000);
    ::close(sock);
    QVERIFY2(answer.startsWith("HTTP/1.1 " + status), answer.constData());
}

bool TestHttpServerLimits::downloadIsWhole() const
{
    const RunResult result = run("curl", {"-s", "--noproxy", "*", "--max-time", "10", "-o", "-", "-w", "\n%{http_code}",
                                          QString("http://127.0.0.1:%1/slice.vxr").arg(port)},
                                 15000);
    const int at = result.output.lastIndexOf('\n');
    if (result.exitCode == 0 && result.output.mid(at + 1).toInt() == 200 && result.output.left(at) == content)
        return true;
    qWarning() << "curl ended" << result.exitCode << "with" << result.output.mid(at + 1) << result.errors;
    return false;
}

void TestHttpServerLimits::downloadServedBesideSlowClients()
{
    std::vector<const char*> hosts = {"127.0.0.2", "127.0.0.3", "127.0.0.4",  "127.0.0.5",  "127.0.0.6",  "127.0.0.7",
                                      "127.0.0.8", "127.0.0.9", "127.0.0.10", "127.0.0.11", "127.0.0.12", "127.0.0.13"};
    TricklingClients slow(hosts, port);
    QCOMPARE(slow.connected(), 12);
    QVERIFY(downloadIsWhole());
    // A request that never ends is given up on, byte by byte or not.
    QVERIFY(waitUntil([&] { return slow.closedByServer() == 12; }));
}

void TestHttpServerLimits::downloadServedBesideManyHosts_data()
{
    QTest::addColumn<int>("hosts");
    QTest::addColumn<int>("perHost");
    QTest::addColumn<bool>("silent");
    QTest::newRow("idle, more than the server holds") << 40 << 4 << true;
    QTest::newRow("trickling, four times the workers") << 4 * 24 << 1 << false;
}

// Hosts in numbers, each within its own share of connections, neither fill
// the workers nor keep the printer's download waiting; the server does not
// keep them.
void TestHttpServerLimits::downloadServedBesideManyHosts()
{
    QFETCH(int, hosts);
    QFETCH(int, perHost);
    QFETCH(bool, silent);
    TricklingClients crowd(manyHosts(hosts, perHost), port, silent);
    QCOMPARE(crowd.connected(), hosts * perHost);
    QVERIFY(downloadIsWhole());
    QVERIFY(waitUntil([&] { return crowd.closedByServer() == hosts * perHost; }));
}

void TestHttpServerLimits::connectionsPerHostCapped()
{
    TricklingClients slow(std::vector<const char*>(12, "127.0.0.14"), port);
    QCOMPARE(slow.connected(), 12);
    QVERIFY(waitUntil([&] { return slow.closedByServer() >= 8; }));
    // Those over the cap went at once; the others only when their time is up.
    QCOMPARE(slow.closedByServer(), 8);
    QVERIFY(waitUntil([&] { return slow.closedByServer() == 12; }));
}

QTEST_GUILESS_MAIN(TestHttpServerLimits)
#include "tst_HttpServerLimits.moc"
