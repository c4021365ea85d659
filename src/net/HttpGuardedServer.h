#pragma once

#include <httplib.h>

#include <map>
#include <mutex>
#include <string>

// The library's server with the limits a file server on the printers'
// network needs: one request per connection, a request that must have
// arrived within a few seconds, a few connections per peer, enough workers
// that slow peers cannot take them all, and no request bodies.
class HttpGuardedServer : public httplib::Server
{
public:
    static constexpr int kMaxConnectionsPerPeer = 4;
    static constexpr int kWorkerThreads = 24;
    static constexpr int kRequestArrivalSeconds = 5;

    HttpGuardedServer();

private:
    bool process_and_close_socket(socket_t sock) override;

    bool takePeerSlot_(const std::string& peer);
    void releasePeerSlot_(const std::string& peer);
    static HandlerResponse refuseBodies_(const httplib::Request& request, httplib::Response& response);

    std::mutex peersMutex;
    std::map<std::string, int> connectionsOfPeer;
};
