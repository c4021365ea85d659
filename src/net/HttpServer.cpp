#include "net/HttpServer.h"

#include "net/HttpGuardedServer.h"
#include "net/NetLog.h"

#include <QFileInfo>

#include <sys/socket.h>

#include <fstream>
#include <stdexcept>

namespace {
const char* const kContentType = "application/octet-stream";
const size_t kChunk = 64 * 1024;

void logRequest(const httplib::Request& request, const httplib::Response& response)
{
    const std::string length =
        response.has_header("Content-Length") ? response.get_header_value("Content-Length") : std::string("?");
    qCDebug(netLog, "%s %s %d %s", request.method.c_str(), request.path.c_str(), response.status, length.c_str());
}
} // namespace

HttpServer::HttpServer(const QString& host, int port, const QString& root)
    : listenHost(host), listenPort(port), root(root)
{
    qCDebug(netLog, "init %s:%d", host.toUtf8().constData(), port);
    if (bind_())
        serverState = ServerInit;
}

HttpServer::~HttpServer()
{
    stop();
    if (pollThread.joinable())
        pollThread.join();
    serverState = ServerNotInit;
    server.reset();
}

bool HttpServer::bind_()
{
    server = std::make_unique<HttpGuardedServer>();
    // The library's default shares the port with any later socket of this
    // user (SO_REUSEPORT); a port of ours stays ours.
    server->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    installHandlers_();
    if (!server->bind_to_port(listenHost.toStdString(), listenPort)) {
        error = QStringLiteral("server init error");
        server.reset();
        return false;
    }
    return true;
}

void HttpServer::installHandlers_()
{
    server->set_logger(&logRequest);
    server->Get(R"(/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
        const QString name = QString::fromStdString(request.matches[1].str());
        if (!isAnnounced(name)) {
            response.status = 404;
            return;
        }
        const QString path = root + QLatin1Char('/') + name;
        auto file = std::make_shared<std::ifstream>(QFile::encodeName(path).constData(), std::ios::binary);
        const QFileInfo info(path);
        if (!*file || !info.isFile()) {
            response.status = 404;
            return;
        }
        // A stop of the server (the window closes, the network changes)
        // leaves a download of a file still announced to its end.
        HttpGuardedServer::serveThroughStop([this, name] { return isAnnounced(name); });
        response.set_content_provider(
            size_t(info.size()), kContentType,
            [this, file, name](size_t offset, size_t length, httplib::DataSink& sink) {
                // A withdrawn file (its send was cancelled) stops short of
                // the announced length, so the printer never holds it whole.
                if (!isAnnounced(name))
                    return false;
                std::vector<char> buffer(std::min(length, kChunk));
                file->clear();
                file->seekg(std::streamoff(offset));
                file->read(buffer.data(), std::streamsize(buffer.size()));
                const std::streamsize got = file->gcount();
                if (got <= 0)
                    return false; // the file shrank or went away
                return sink.write(buffer.data(), size_t(got));
            });
    });
}

void HttpServer::start(bool blocking)
{
    if (serverState != ServerInit) {
        if (serverState == ServerRunning)
            qCDebug(netLog, "server have been running");
        return;
    }
    // A stopped server closed its socket: join its ended thread and listen
    // again before running.
    if (pollThread.joinable())
        pollThread.join();
    if (!server && !bind_()) {
        serverState = ServerNotInit;
        return;
    }
    serverState = ServerRunning;
    loopEnded = false;
    if (blocking)
        runLoop_();
    else
        pollThread = std::thread([this] { runLoop_(); });
}

void HttpServer::runLoop_()
{
    server->listenUntilStopped();
    loopEnded = true;
    int running = ServerRunning;
    serverState.compare_exchange_strong(running, ServerInit);
}

int HttpServer::stop()
{
    const int found = serverState;
    if (found != ServerRunning)
        return found;
    serverState = ServerStopping;
    // Also ends a loop that has not begun yet: its listening socket is shut.
    server->stopServing();
    if (pollThread.joinable() && pollThread.get_id() != std::this_thread::get_id())
        pollThread.join();
    server.reset();
    serverState = ServerInit;
    return found;
}

bool HttpServer::isPlainFileName(const QString& name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/'))
           && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

bool HttpServer::announce(const QString& name)
{
    if (!isPlainFileName(name))
        return false;
    QMutexLocker lock(&announcedMutex);
    announced.insert(name);
    return true;
}

void HttpServer::withdraw(const QString& name)
{
    QMutexLocker lock(&announcedMutex);
    announced.remove(name);
}

bool HttpServer::isAnnounced(const QString& name) const
{
    QMutexLocker lock(&announcedMutex);
    return announced.contains(name);
}
