#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// Where the file server's accepted connections wait for their request head:
// one thread watches them all, so a peer that connects and stays silent, or
// trickles its request in, holds no worker, and only a whole head goes to a
// worker. A peer holds only a few connections (more are closed as they
// arrive), a head must arrive in time, and when the room is full its
// longest waiter makes way for the newcomer, so a printer that asks at once
// always gets in.
class HttpWaitingRoom : public httplib::TaskQueue
{
public:
    using Clock = std::chrono::steady_clock;
    // Answers one connection whose head (and maybe more) has arrived, and
    // closes it.
    using Serve = std::function<void(socket_t sock, std::string received)>;

    struct Limits
    {
        int workers = 1;
        int waiting = 1;
        int perPeer = 1;
        int arrivalMs = 1000;
        size_t maxHeadBytes = 8192;
    };

    HttpWaitingRoom(const Limits& limits, Serve serve);
    ~HttpWaitingRoom() override;

    // The library's task for an accepted connection only hands it to
    // admit(), so it runs at once on the accepting thread.
    void enqueue(std::function<void()> task) override { task(); }
    void shutdown() override;

    // Takes sock over; false (and closed) when its peer has its share.
    bool admit(socket_t sock);

private:
    struct Guest
    {
        socket_t sock;
        std::string peer;
        std::string received;
        Clock::time_point deadline;
    };

    void watch_();
    // With the lock held: reads what guest's peer sent; true when it is to
    // leave the room (closed, or handed to a worker).
    bool readFrom_(Guest& guest);
    void handOver_(Guest& guest);
    void turnAway_(Guest& guest);
    int pollTimeoutMs_() const;
    void releasePeer_(const std::string& peer);
    void wake_();

    const Limits limits;
    const Serve serve;
    std::unique_ptr<httplib::ThreadPool> workers;
    std::mutex mutex;
    std::list<Guest> guests; // oldest first
    std::map<std::string, int> connectionsOfPeer;
    int wakeFd = -1;
    std::atomic<bool> stopping{false};
    std::thread watcher;
};
