#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>
#include <string>

// One accepted connection as the library's stream: what was received
// before it was made comes first, and reads end at the deadline by which
// the request must have arrived, so a peer that trickles its request in
// byte by byte cannot hold a worker for long. Once the server stops (its
// stop descriptor turns readable) every wait ends at once, except the
// writes of an answer that is to be served through the stop.
class HttpRequestStream : public httplib::Stream
{
public:
    using Clock = std::chrono::steady_clock;

    HttpRequestStream(socket_t sock, Clock::time_point arrivalDeadline, int readTimeoutMs, int writeTimeoutMs,
                      std::string received = std::string(), int stopFd = -1);

    // Asked when the server stops while a write waits: true keeps the
    // answer going (a download still wanted), false ends it there.
    void serveThroughStop(std::function<bool()> stillWanted) { keepThroughStop = std::move(stillWanted); }

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return sock; }

    // The numeric address of the peer of sock; empty when unknown.
    static std::string peerAddress(socket_t sock);

private:
    bool waitFor_(short events, int timeoutMs) const;
    // 1 when sock is ready, 0 on timeout or error, -1 when stopFd (if not
    // -1) turned readable first.
    int poll_(short events, int timeoutMs, int stopFd) const;
    int readWaitMs_() const;

    socket_t sock;
    std::string received;
    size_t receivedAt = 0;
    Clock::time_point deadline;
    int readTimeoutMs;
    int writeTimeoutMs;
    int stopFd;
    std::function<bool()> keepThroughStop;
};
