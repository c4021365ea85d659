#pragma once

#include <httplib.h>

#include <string>

class HttpWaitingRoom;

// The library's server with the limits a file server on the printers'
// network needs: connections wait for their request outside the workers
// (a waiting room of bounded size), one request per connection, a request
// that must have arrived within a few seconds, a few connections per peer,
// and no request bodies.
class HttpGuardedServer : public httplib::Server
{
public:
    static constexpr int kMaxConnectionsPerPeer = 4;
    static constexpr int kWorkerThreads = 24;
    static constexpr int kRequestArrivalSeconds = 5;
    // Connections waiting for their request at once.
    static constexpr int kMaxWaitingConnections = 128;

    HttpGuardedServer();

private:
    // Called for each accepted connection: hands it to the waiting room.
    bool process_and_close_socket(socket_t sock) override;
    // On a worker, once the request head has arrived.
    void serve_(socket_t sock, std::string received);

    static HandlerResponse refuseBodies_(const httplib::Request& request, httplib::Response& response);

    // The room of the running listen loop; made and used on its thread.
    HttpWaitingRoom* room = nullptr;
};
