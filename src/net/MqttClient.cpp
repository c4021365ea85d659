#include "net/MqttClient.h"

#include "net/NetLog.h"

#include <QDateTime>

#include <mosquitto.h>
#include <poll.h>

namespace {
const int64_t kTimerPeriodMs = 5000;

void initLibraryOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}
} // namespace

MqttClient::MqttClient(const QByteArray& clientId) : id(clientId)
{
    if (id.isEmpty())
        return; // a search key: never connects
    initLibraryOnce();
    handle = mosquitto_new(id.constData(), true, this);
    if (!handle)
        return;
    mosquitto_int_option(handle, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(handle, &MqttClient::connectCallback_);
    mosquitto_disconnect_callback_set(handle, &MqttClient::disconnectCallback_);
    mosquitto_message_callback_set(handle, &MqttClient::messageCallback_);
}

MqttClient::~MqttClient()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (handle)
        mosquitto_destroy(handle);
    handle = nullptr;
}

int MqttClient::connect(const QString& host, int port, uint16_t keepAliveSeconds)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (connectionOpen)
        return 0;
    if (!handle)
        return -1;
    const int rc = mosquitto_connect_async(handle, host.toUtf8().constData(), port, keepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) {
        qCWarning(netLog) << "\nmqtt connect refused" << host << port << mosquitto_strerror(rc);
        return -1;
    }
    connectionOpen = true;
    lastTimerMs = -1;
    return 0;
}

void MqttClient::poll(int ms)
{
    int fd = -1;
    bool wantWrite = false;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        if (!connectionOpen)
            return;
        fd = mosquitto_socket(handle);
        wantWrite = mosquitto_want_write(handle);
        if (fd < 0) {
            closed_(MOSQ_ERR_NO_CONN);
            return;
        }
    }
    // Wait outside the lock, so a publish from another thread never waits
    // for a whole poll.
    pollfd entry{fd, short(POLLIN | (wantWrite ? POLLOUT : 0)), 0};
    ::poll(&entry, 1, ms);

    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!connectionOpen || mosquitto_socket(handle) != fd)
        return;
    runTimer_();
    int rc = MOSQ_ERR_SUCCESS;
    if (entry.revents & (POLLIN | POLLHUP | POLLERR))
        rc = mosquitto_loop_read(handle, 1);
    // What the handlers queued goes out even when the read ended the
    // connection (a handler that disconnected): answers before DISCONNECT.
    if (connectionOpen && mosquitto_want_write(handle)) {
        const int written = mosquitto_loop_write(handle, 1);
        if (rc == MOSQ_ERR_SUCCESS)
            rc = written;
    }
    if (rc == MOSQ_ERR_SUCCESS && connectionOpen)
        rc = mosquitto_loop_misc(handle);
    if (rc != MOSQ_ERR_SUCCESS)
        closed_(rc);
}

int MqttClient::publish(const QByteArray& topic, const QByteArray& payload, int qos, bool retain)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!connectionOpen)
        return -1;
    const int rc = mosquitto_publish(handle, nullptr, topic.constData(), payload.size(), payload.constData(), qos,
                                     retain);
    return rc == MOSQ_ERR_SUCCESS ? 0 : -1;
}

int MqttClient::subscribe(const QByteArray& topic, int qos)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!connectionOpen)
        return -1;
    return mosquitto_subscribe(handle, nullptr, topic.constData(), qos) == MOSQ_ERR_SUCCESS ? 0 : -1;
}

void MqttClient::disconnect()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!connectionOpen)
        return;
    // The library closes the socket once DISCONNECT is written (at once, or
    // at the next poll when called from a handler) and reports the close.
    if (mosquitto_disconnect(handle) != MOSQ_ERR_SUCCESS)
        closed_(MOSQ_ERR_NO_CONN);
}

void MqttClient::onMqttOpen(int) {}
void MqttClient::onMqttClose(int) {}
void MqttClient::onMqttMessage(const message*) {}
void MqttClient::onMqttTimer() {}

void MqttClient::runTimer_()
{
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    if (lastTimerMs >= 0 && now - lastTimerMs < kTimerPeriodMs)
        return;
    lastTimerMs = now;
    onMqttTimer();
}

// Both the library's disconnect callback and a failed loop call end here;
// the owner hears of one close only.
void MqttClient::closed_(int code)
{
    if (!connectionOpen)
        return;
    connectionOpen = false;
    onMqttClose(code);
}

void MqttClient::connectCallback_(mosquitto*, void* self, int code)
{
    static_cast<MqttClient*>(self)->onMqttOpen(code);
}

void MqttClient::disconnectCallback_(mosquitto*, void* self, int code)
{
    static_cast<MqttClient*>(self)->closed_(code);
}

void MqttClient::messageCallback_(mosquitto*, void* self, const mosquitto_message* msg)
{
    message record;
    record.id = msg->mid;
    record.topicCopy = QByteArray(msg->topic);
    record.topic = record.topicCopy.constData();
    record.payload = static_cast<const char*>(msg->payload);
    record.length = uint32_t(msg->payloadlen);
    record.qos = msg->qos;
    static_cast<MqttClient*>(self)->onMqttMessage(&record);
}
