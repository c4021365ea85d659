#include "net/HttpWaitingRoom.h"

#include "net/HttpRequestStream.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {
constexpr int kLongestPollMs = 1000;
} // namespace

HttpWaitingRoom::HttpWaitingRoom(const Limits& limits, Serve serve)
    : limits(limits), serve(std::move(serve)), workers(new httplib::ThreadPool(size_t(limits.workers))),
      wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    watcher = std::thread([this] { watch_(); });
}

HttpWaitingRoom::~HttpWaitingRoom()
{
    shutdown();
    if (wakeFd >= 0)
        ::close(wakeFd);
}

void HttpWaitingRoom::shutdown()
{
    if (stopping.exchange(true))
        return;
    wake_();
    watcher.join();
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (Guest& guest : guests)
            turnAway_(guest);
        guests.clear();
    }
    workers->shutdown();
}

bool HttpWaitingRoom::admit(socket_t sock)
{
    const std::string peer = HttpRequestStream::peerAddress(sock);
    std::lock_guard<std::mutex> lock(mutex);
    int& count = connectionsOfPeer[peer];
    if (stopping || count >= limits.perPeer) {
        if (count == 0)
            connectionsOfPeer.erase(peer);
        ::close(sock);
        return false;
    }
    ++count;
    if (int(guests.size()) >= limits.waiting) {
        turnAway_(guests.front());
        guests.pop_front();
    }
    guests.push_back(Guest{sock, peer, std::string(), Clock::now() + std::chrono::milliseconds(limits.arrivalMs)});
    wake_();
    return true;
}

void HttpWaitingRoom::watch_()
{
    std::vector<pollfd> entries;
    while (!stopping) {
        entries.assign(1, pollfd{wakeFd, POLLIN, 0});
        int timeoutMs = kLongestPollMs;
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (const Guest& guest : guests)
                entries.push_back(pollfd{guest.sock, POLLIN, 0});
            timeoutMs = pollTimeoutMs_();
        }
        if (::poll(entries.data(), entries.size(), timeoutMs) < 0 && errno != EINTR)
            break;
        if (entries.front().revents & POLLIN) {
            eventfd_t drained = 0;
            ::eventfd_read(wakeFd, &drained);
        }
        std::lock_guard<std::mutex> lock(mutex);
        const auto now = Clock::now();
        for (auto it = guests.begin(); it != guests.end();) {
            const auto ready = std::find_if(entries.begin() + 1, entries.end(),
                                            [&](const pollfd& entry) { return entry.fd == it->sock; });
            const bool readable = ready != entries.end() && ready->revents != 0;
            if (readable && readFrom_(*it)) {
                it = guests.erase(it);
            } else if (now >= it->deadline) {
                turnAway_(*it);
                it = guests.erase(it);
            } else {
                ++it;
            }
        }
    }
}

bool HttpWaitingRoom::readFrom_(Guest& guest)
{
    char buffer[4096];
    const size_t room = std::min(sizeof(buffer), limits.maxHeadBytes - guest.received.size());
    ssize_t got = 0;
    do
        got = ::recv(guest.sock, buffer, room, MSG_DONTWAIT);
    while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return false;
    if (got <= 0) {
        turnAway_(guest);
        return true;
    }
    guest.received.append(buffer, size_t(got));
    // A head too long to be a download request is answered by the library.
    if (guest.received.find("\r\n\r\n") == std::string::npos && guest.received.size() < limits.maxHeadBytes)
        return false;
    handOver_(guest);
    return true;
}

void HttpWaitingRoom::handOver_(Guest& guest)
{
    const socket_t sock = guest.sock;
    const std::string peer = guest.peer;
    std::string received = std::move(guest.received);
    workers->enqueue([this, sock, peer, received]() mutable {
        serve(sock, std::move(received));
        std::lock_guard<std::mutex> lock(mutex);
        releasePeer_(peer);
    });
}

void HttpWaitingRoom::turnAway_(Guest& guest)
{
    ::close(guest.sock);
    releasePeer_(guest.peer);
}

int HttpWaitingRoom::pollTimeoutMs_() const
{
    if (guests.empty())
        return kLongestPollMs;
    // Every guest has the same time to arrive: the oldest is due first.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(guests.front().deadline - Clock::now()).count();
    return int(std::clamp<long long>(left + 1, 0, kLongestPollMs));
}

void HttpWaitingRoom::releasePeer_(const std::string& peer)
{
    const auto it = connectionsOfPeer.find(peer);
    if (it != connectionsOfPeer.end() && --it->second <= 0)
        connectionsOfPeer.erase(it);
}

void HttpWaitingRoom::wake_()
{
    ::eventfd_write(wakeFd, 1);
}
