#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

struct mosquitto;
struct mosquitto_message;

// One MQTT 3.1.1 client connection on libmosquitto: connect, publish,
// subscribe and poll, with the connection's events turned into virtual
// handler calls. It knows nothing of the printer protocol.
//
// The library is driven from the owner's poll thread; publish and subscribe
// may be called from another thread too: every library call and every
// handler runs under libraryMutex(), which owners also use for the state
// their handlers share with other threads.
class MqttClient
{
public:
    // What onMqttMessage receives; valid only during the call.
    struct message
    {
        int id = 0;
        const char* topic = nullptr;
        const char* payload = nullptr;
        uint32_t length = 0;
        int qos = 0;
        QByteArray topicCopy;
    };

    explicit MqttClient(const QByteArray& clientId);
    virtual ~MqttClient();

    MqttClient(const MqttClient&) = delete;
    MqttClient& operator=(const MqttClient&) = delete;

    // Starts a connection attempt (MQTT 3.1.1, clean session, no login, no
    // will). 0 when one is under way already or the library took the
    // attempt, -1 when it refused it.
    int connect(const QString& host, int port, uint16_t keepAliveSeconds);
    // Waits at most ms for traffic and handles it; returns at once without a
    // connection.
    void poll(int ms);
    // -1 without a connection, else 0 once the library has the message.
    int publish(const QByteArray& topic, const QByteArray& payload, int qos, bool retain);
    int subscribe(const QByteArray& topic, int qos);
    // Ends the connection; onMqttClose follows (at the next poll when the
    // DISCONNECT could not be written at once).
    void disconnect();

    bool hasConnection() const { return connectionOpen; }
    QByteArray clientId() const { return id; }

protected:
    // The broker answered the CONNECT: 0 accepted, else its refusal code
    // (the connection then closes).
    virtual void onMqttOpen(int code);
    virtual void onMqttClose(int code);
    virtual void onMqttMessage(const message* msg);
    // Every 5 s while connected, first at the first poll.
    virtual void onMqttTimer();

    std::recursive_mutex& libraryMutex() const { return mutex; }

private:
    static void connectCallback_(mosquitto*, void* self, int code);
    static void disconnectCallback_(mosquitto*, void* self, int code);
    static void messageCallback_(mosquitto*, void* self, const mosquitto_message* msg);
    void closed_(int code);
    void runTimer_();

    QByteArray id;
    mosquitto* handle = nullptr;
    std::atomic<bool> connectionOpen{false};
    int64_t lastTimerMs = -1;
    mutable std::recursive_mutex mutex;
};
