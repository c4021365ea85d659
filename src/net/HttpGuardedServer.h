#pragma once

#include <httplib.h>

#include <functional>
#include <mutex>
#include <string>

class HttpWaitingRoom;

// The library's server with the limits a file server on the printers'
// network needs: connections wait for their request outside the workers
// (a waiting room of bounded size), one request per connection, a request
// that must have arrived within a few seconds, a few connections per peer,
// and no request bodies. A stop ends at once what waits (the listening,
// requests on their way, closing connections, answers the peer does not
// take) but lets a download that is still wanted run to its end.
class HttpGuardedServer : public httplib::Server
{
public:
    static constexpr int kMaxConnectionsPerPeer = 4;
    static constexpr int kWorkerThreads = 24;
    static constexpr int kRequestArrivalSeconds = 5;
    // Connections waiting for their request at once.
    static constexpr int kMaxWaitingConnections = 128;

    HttpGuardedServer();
    ~HttpGuardedServer() override;

    // Runs the listen loop of a bound server until stopServing().
    bool listenUntilStopped();
    // From any thread; the loop then ends once the running downloads that
    // are still wanted have ended.
    void stopServing();

    // For a handler: the answer it gives on this worker goes on through a
    // stop for as long as stillWanted says so.
    static void serveThroughStop(std::function<bool()> stillWanted);

private:
    // Called for each accepted connection: hands it to the waiting room.
    bool process_and_close_socket(socket_t sock) override;
    // On a worker, once the request head has arrived.
    void serve_(socket_t sock, std::string received);

    static HandlerResponse refuseBodies_(const httplib::Request& request, httplib::Response& response);

    // The room of the running listen loop; made and used on its thread.
    HttpWaitingRoom* room = nullptr;
    // Turns readable, and stays so, once the server stops.
    int stopFd = -1;
    std::mutex listenMutex;
    bool listenEnded = false;
};
