#pragma once

#include <QEnableSharedFromThis>
#include <QMutex>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>

class HttpGuardedServer;

// Serves the files of one folder over HTTP, so that a printer can download
// the slice file it was told of. Only names that were announced are served,
// whole or by byte ranges; everything else, folders included, is 404, and
// requests with bodies are refused unread. The server listens on one address
// and runs on a thread of its own.
class HttpServer : public QEnableSharedFromThis<HttpServer>
{
public:
    using ptr = QSharedPointer<HttpServer>;

    enum State { ServerNotInit = 0, ServerInit = 1, ServerRunning = 2, ServerStopping = 3 };

    // Listens at once; ServerNotInit (and errorString()) when it cannot.
    HttpServer(const QString& host, int port, const QString& root);
    virtual ~HttpServer();

    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Runs the server, on the calling thread when blocking, else on a thread
    // of its own (nothing when it runs already).
    virtual void start(bool blocking);
    // Ends a running server; returns the state it found.
    virtual int stop();

    int state() const { return serverState; }
    QString errorString() const { return error; }
    QString rootFolder() const { return root; }
    QString host() const { return listenHost; }
    int port() const { return listenPort; }

    // Makes root/name downloadable as /name; false for a name that is not a
    // plain file name in the root folder.
    bool announce(const QString& name);
    void withdraw(const QString& name);
    bool isAnnounced(const QString& name) const;

    static bool isPlainFileName(const QString& name);

private:
    bool bind_();
    void installHandlers_();
    void runLoop_();

    QString listenHost;
    int listenPort = 0;
    QString root;
    std::unique_ptr<HttpGuardedServer> server;
    std::atomic<int> serverState{ServerNotInit};
    std::thread pollThread;
    std::atomic<bool> loopEnded{false};
    QString error;

    mutable QMutex announcedMutex;
    QSet<QString> announced;
};
