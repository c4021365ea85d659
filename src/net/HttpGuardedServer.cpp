#include "net/HttpGuardedServer.h"

#include "net/HttpRequestStream.h"
#include "net/HttpWaitingRoom.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// After a refused body the peer may still be sending it; closing at once
// would reset the connection and lose our answer, so the rest is read and
// dropped for a short while first.
constexpr int kLingerMs = 1000;
constexpr size_t kLingerBytes = 4 * 1024 * 1024;

// The stream of the answer this worker is giving.
thread_local HttpRequestStream* servedStream = nullptr;

void lingerAndClose(socket_t sock, int stopFd)
{
    ::shutdown(sock, SHUT_WR);
    char sink[16 * 1024];
    size_t dropped = 0;
    const auto end = HttpRequestStream::Clock::now() + std::chrono::milliseconds(kLingerMs);
    while (dropped < kLingerBytes) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - HttpRequestStream::Clock::now()).count();
        pollfd entries[2] = {{sock, POLLIN, 0}, {stopFd, POLLIN, 0}};
        if (left <= 0 || ::poll(entries, 2, int(left)) <= 0 || entries[1].revents)
            break;
        const ssize_t got = ::recv(sock, sink, sizeof(sink), 0);
        if (got <= 0)
            break;
        dropped += size_t(got);
    }
    ::close(sock);
}

bool carriesBody(const httplib::Request& request)
{
    if (request.has_header("Transfer-Encoding"))
        return true;
    if (!request.has_header("Content-Length"))
        return false;
    const std::string length = request.get_header_value("Content-Length");
    return length.find_first_not_of('0') != std::string::npos;
}
} // namespace

HttpGuardedServer::HttpGuardedServer() : stopFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    new_task_queue = [this] {
        HttpWaitingRoom::Limits limits;
        limits.workers = kWorkerThreads;
        limits.waiting = kMaxWaitingConnections;
        limits.perPeer = kMaxConnectionsPerPeer;
        limits.arrivalMs = kRequestArrivalSeconds * 1000;
        room = new HttpWaitingRoom(limits, [this](socket_t sock, std::string received) {
            serve_(sock, std::move(received));
        });
        return room;
    };
    set_payload_max_length(0);
    set_pre_routing_handler(&HttpGuardedServer::refuseBodies_);
    // Answered before the peer sends the body it announces.
    set_expect_100_continue_handler([](const httplib::Request& request, httplib::Response& response) {
        return refuseBodies_(request, response) == HandlerResponse::Handled ? response.status : 100;
    });
}

HttpGuardedServer::~HttpGuardedServer()
{
    if (stopFd >= 0)
        ::close(stopFd);
}

bool HttpGuardedServer::listenUntilStopped()
{
    const bool ended = listen_after_bind();
    std::lock_guard<std::mutex> lock(listenMutex);
    listenEnded = true;
    // The loop has closed the socket on its way out.
    svr_sock_ = INVALID_SOCKET;
    return ended;
}

// The library's own stop forgets the listening socket at once, and its
// answers end at their next piece when that socket is gone: a download
// still wanted would be cut. Shutting the socket down wakes the loop while
// the running answers go on.
void HttpGuardedServer::stopServing()
{
    ::eventfd_write(stopFd, 1);
    std::lock_guard<std::mutex> lock(listenMutex);
    if (!listenEnded && svr_sock_ != INVALID_SOCKET)
        ::shutdown(svr_sock_, SHUT_RDWR);
}

void HttpGuardedServer::serveThroughStop(std::function<bool()> stillWanted)
{
    if (servedStream)
        servedStream->serveThroughStop(std::move(stillWanted));
}

// Only downloads are served: anything but GET and HEAD, and any request
// that carries a body, is answered at once without reading it.
httplib::Server::HandlerResponse HttpGuardedServer::refuseBodies_(const httplib::Request& request,
                                                                  httplib::Response& response)
{
    if (request.method != "GET" && request.method != "HEAD") {
        response.status = 405;
        response.set_header("Allow", "GET, HEAD");
        return HandlerResponse::Handled;
    }
    if (carriesBody(request)) {
        response.status = 413;
        return HandlerResponse::Handled;
    }
    return HandlerResponse::Unhandled;
}

bool HttpGuardedServer::process_and_close_socket(socket_t sock)
{
    if (!room) {
        ::close(sock);
        return false;
    }
    return room->admit(sock);
}

void HttpGuardedServer::serve_(socket_t sock, std::string received)
{
    const auto deadline = HttpRequestStream::Clock::now() + std::chrono::seconds(kRequestArrivalSeconds);
    const int readMs = int(read_timeout_sec_ * 1000 + read_timeout_usec_ / 1000);
    const int writeMs = int(write_timeout_sec_ * 1000 + write_timeout_usec_ / 1000);
    {
        HttpRequestStream stream(sock, deadline, readMs, writeMs, std::move(received), stopFd);
        servedStream = &stream;
        bool connectionClosed = false;
        process_request(stream, true, connectionClosed, nullptr);
        servedStream = nullptr;
    }
    lingerAndClose(sock, stopFd);
}
