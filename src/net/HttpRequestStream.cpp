/*
 * Wraps a connected socket so that each read and write first waits in poll, bounded by a timeout
 * and by the server's stop. Reads and writes go through waitFor_, which adds the rule for stopping
 * on top of poll_. The socket is not closed here; that stays with the caller.
 */
#include "net/HttpRequestStream.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace {
using AddressGetter = int (*)(int, sockaddr*, socklen_t*);

void addressOf(socket_t sock, AddressGetter getter, std::string& ip, int& port)
{
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    // Cleared first, so a failed lookup leaves an empty address and port 0.
    ip.clear();
    port = 0;
    if (getter(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof(host), service, sizeof(service),
                    NI_NUMERICHOST | NI_NUMERICSERV)
        != 0)
        return;
    ip = host;
    port = std::atoi(service);
}
} // namespace

HttpRequestStream::HttpRequestStream(socket_t sock, Clock::time_point arrivalDeadline, int readTimeoutMs,
                                     int writeTimeoutMs, std::string received, int stopFd)
    : sock(sock), received(std::move(received)), deadline(arrivalDeadline), readTimeoutMs(readTimeoutMs),
      writeTimeoutMs(writeTimeoutMs), stopFd(stopFd)
{
}

int HttpRequestStream::poll_(short events, int timeoutMs, int stopFd) const
{
    // A negative timeout would make poll wait forever, and readWaitMs_ goes negative once the
    // deadline has passed.
    if (timeoutMs <= 0)
        return 0;
    pollfd entries[2] = {{sock, events, 0}, {stopFd, POLLIN, 0}};
    const nfds_t count = stopFd >= 0 ? 2 : 1;
    int ready = 0;
    do
        ready = ::poll(entries, count, timeoutMs);
    while (ready < 0 && errno == EINTR);
    if (ready <= 0)
        return 0;
    // The socket is checked before the stop descriptor, so ready data wins when both fire. Hang-up
    // and error count as ready too, leaving the following recv or send to report them.
    if (entries[0].revents & (events | POLLHUP | POLLERR))
        return 1;
    return count == 2 && entries[1].revents ? -1 : 0;
}

bool HttpRequestStream::waitFor_(short events, int timeoutMs) const
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const int ready = poll_(events, timeoutMs, stopFd);
    if (ready >= 0)
        return ready > 0;
    // Only a stop gets here. Reads end at once; a write goes on if the callback still wants it.
    // With a 5000 ms timeout and a stop after 2000 ms, the second wait lasts at most 3000 ms.
    if (events != POLLOUT || !keepThroughStop || !keepThroughStop())
        return false;
    // Served through the stop: the rest of the wait is the peer's alone.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return poll_(events, int(left), -1) > 0;
}

// The shorter of the read timeout and the time left to the deadline: 1200 ms left with a 5000 ms
// timeout gives 1200.
int HttpRequestStream::readWaitMs_() const
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::min<long long>(left, readTimeoutMs));
}

bool HttpRequestStream::is_readable() const
{
    return receivedAt < received.size() || waitFor_(POLLIN, readWaitMs_());
}

bool HttpRequestStream::is_writable() const
{
    return waitFor_(POLLOUT, writeTimeoutMs);
}

ssize_t HttpRequestStream::read(char* ptr, size_t size)
{
    // Bytes received earlier are handed out first, without waiting and even after the deadline. A
    // call may return fewer than size, as these are not topped up from the socket.
    if (receivedAt < received.size()) {
        const size_t count = std::min(size, received.size() - receivedAt);
        std::copy_n(received.data() + receivedAt, count, ptr);
        receivedAt += count;
        return ssize_t(count);
    }
    if (!is_readable())
        return -1;
    ssize_t got = 0;
    do
        got = ::recv(sock, ptr, size, 0);
    while (got < 0 && errno == EINTR);
    return got;
}

ssize_t HttpRequestStream::write(const char* ptr, size_t size)
{
    if (!is_writable())
        return -1;
    ssize_t sent = 0;
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE, which by default
    // ends the process. The count sent may be less than size.
    do
        sent = ::send(sock, ptr, size, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent;
}

void HttpRequestStream::get_remote_ip_and_port(std::string& ip, int& port) const
{
    addressOf(sock, &::getpeername, ip, port);
}

void HttpRequestStream::get_local_ip_and_port(std::string& ip, int& port) const
{
    addressOf(sock, &::getsockname, ip, port);
}

std::string HttpRequestStream::peerAddress(socket_t sock)
{
    std::string ip;
    int port = 0;
    addressOf(sock, &::getpeername, ip, port);
    return ip;
}
