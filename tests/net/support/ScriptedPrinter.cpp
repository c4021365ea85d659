/*
 * Plays a printer in two stages. A UDP search datagram is answered with the status and attributes,
 * and a connect datagram names the broker port to which the MQTT side then connects. From there
 * each accepted request is recorded, signalled and answered by its command number. A download
 * request starts an HTTP GET whose progress and finished signals publish the states of the
 * transfer. One flag, silent, mutes the UDP and MQTT answers alike, and the whole relies on the
 * test's event loop turning.
 */
#include "net/support/ScriptedPrinter.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QNetworkReply>

namespace {
// The id passed in is the discovery id in each call here, while the topics end in the mainboard
// id; the two must not be swapped.
QByteArray wrap(const QByteArray& id, const QJsonObject& data)
{
    QJsonObject wrapper;
    wrapper.insert("Id", QString::fromUtf8(id));
    wrapper.insert("Data", data);
    return QJsonDocument(wrapper).toJson(QJsonDocument::Compact);
}
} // namespace

ScriptedPrinter::ScriptedPrinter(const QByteArray& mainboardId, const QByteArray& discoveryId)
    : MqttClient(mainboardId), mainboard(mainboardId), discovery(discoveryId)
{
    // Downloads from loopback must go straight to the test's server, whatever proxy the machine
    // has set.
    network.setProxy(QNetworkProxy::NoProxy);
    QObject::connect(&socket, &QUdpSocket::readyRead, this, &ScriptedPrinter::readDatagrams_);
    QObject::connect(&pollTimer, &QTimer::timeout, this, [this] { poll(0); });
    pollTimer.start(10);
    status = QJsonObject{{"CurrentStatus", 0}, {"PreviousStatus", 0}};
}

ScriptedPrinter::~ScriptedPrinter()
{
    // Done while the members still exist: abort() emits finished, which runs downloadFinished_ on
    // reply, downloaded and heldRequest.
    pollTimer.stop();
    if (reply)
        reply->abort();
}

bool ScriptedPrinter::bind()
{
    return socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
}

QList<int> ScriptedPrinter::commands() const
{
    QList<int> out;
    for (const QJsonObject& r : requests)
        out.append(r.value("Cmd").toInt());
    return out;
}

// Searches from the newest request back and gives an empty object when none matches. A request
// without a "Cmd" reads as command 0.
QJsonObject ScriptedPrinter::lastRequest(int command) const
{
    for (int i = requests.size() - 1; i >= 0; --i)
        if (requests.at(i).value("Cmd").toInt() == command)
            return requests.at(i);
    return QJsonObject();
}

void ScriptedPrinter::readDatagrams_()
{
    while (socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket.receiveDatagram();
        const QByteArray text = datagram.data();
        // The datagram has been taken from the socket already, so a silent printer still drains
        // its queue and the loop ends.
        if (silent)
            continue;
        if (text == "M99999") {
            ++discoveryRequests;
            // Bound at the first search that needs it and kept, so later foreign replies come from
            // the same port.
            if (!foreignReplies.isEmpty() && foreignSocket.state() != QAbstractSocket::BoundState)
                foreignSocket.bind(QHostAddress("127.0.0.2"), 0);
            for (const QByteArray& foreign : foreignReplies)
                foreignSocket.writeDatagram(foreign, datagram.senderAddress(), quint16(datagram.senderPort()));
            QJsonObject data{{"Status", status}, {"Attributes", attributes}};
            socket.writeDatagram(wrap(discovery, data), datagram.senderAddress(), quint16(datagram.senderPort()));
        } else if (text.startsWith("M66666 ")) {
            ++connectRequests;
            // The port follows the seven characters of "M66666 ": "M66666 1883" gives 1883.
            brokerPort = text.mid(7).toInt();
            // A connect request that is repeated is counted but does not open a second connection.
            if (!hasConnection() && !ignoresConnect)
                MqttClient::connect("127.0.0.1", brokerPort, 30);
        }
    }
}

void ScriptedPrinter::onMqttOpen(int code)
{
    mqttOpen = code == 0;
    if (mqttOpen)
        subscribe(QByteArray("/kvtp/request/") + mainboard, 1);
}

void ScriptedPrinter::onMqttClose(int)
{
    mqttOpen = false;
}

void ScriptedPrinter::onMqttMessage(const message* msg)
{
    const QJsonObject wrapper = QJsonDocument::fromJson(QByteArray(msg->payload, int(msg->length))).object();
    // Requests meant for another printer are dropped before they are recorded.
    if (wrapper.value("Id").toString().toUtf8() != discovery)
        return;
    const QJsonObject envelope = wrapper.value("Data").toObject();
    // Recorded and signalled before the silent check, so a test sees what a mute printer was
    // asked.
    requests.append(envelope);
    const int command = envelope.value("Cmd").toInt();
    emit requestSig(command);
    if (silent)
        return;
    const QJsonObject data = envelope.value("Data").toObject();
    switch (command) {
    case 0:
        answer_(0, {{"Ack", 0}});
        publishStatus_(status);
        break;
    case 1: {
        answer_(1, {{"Ack", 0}});
        const QJsonObject body{{"Attributes", attributes}};
        publish(QByteArray("/kvtp/attributes/") + mainboard, wrap(discovery, body), 1, false);
        break;
    }
    case 64:
        // The printer leaves the broker when the program is done with it.
        MqttClient::disconnect();
        break;
    case 128:
        // A print of no time at all: printing, then idle again.
        answer_(128, {{"Ack", 0}});
        publishStatus_(QJsonObject{{"CurrentStatus", 1}, {"PreviousStatus", 0}});
        // Stored as well as published, so a later command 0 reports idle after printing.
        status = QJsonObject{{"CurrentStatus", 0}, {"PreviousStatus", 1}};
        publishStatus_(status);
        break;
    case 256:
        answer_(256, {{"Ack", 0}});
        startDownload_(data);
        break;
    case 257:
        // abort() emits finished at once, so downloadFinished_ has run and cleared reply before
        // the answer goes out.
        if (reply)
            reply->abort();
        answer_(257, {{"Ack", 0}, {"StopChecking", false}});
        status = transferStatus_(0, 2, 5, 0, 0, 0, QString());
        publishStatus_(status);
        break;
    default:
        break;
    }
}

void ScriptedPrinter::answer_(int command, const QJsonObject& data)
{
    const QJsonObject body{{"Cmd", command}, {"Data", data}};
    publish(QByteArray("/kvtp/response/") + mainboard, wrap(discovery, body), 1, false);
}

void ScriptedPrinter::publishStatus_(const QJsonObject& statusRecord)
{
    publish(QByteArray("/kvtp/status/") + mainboard, wrap(discovery, {{"Status", statusRecord}}), 1, false);
}

QJsonObject ScriptedPrinter::transferStatus_(int current, int previous, int transfer, int offset, int check,
                                             int total, const QString& name) const
{
    return {{"CurrentStatus", current},
            {"PreviousStatus", previous},
            {"FileTransferInfo",
             QJsonObject{{"Status", transfer},
                         {"DownloadOffset", offset},
                         {"CheckOffset", check},
                         {"FileTotalSize", total},
                         {"Filename", name}}}};
}

void ScriptedPrinter::startDownload_(const QJsonObject& data)
{
    downloaded.clear();
    heldRequest = QJsonObject();
    QString url = data.value("URL").toString();
    url.replace("${ipaddr}", "127.0.0.1");
    reply = network.get(QNetworkRequest(QUrl(url)));
    emit downloadStarted();
    const int total = data.value("FileSize").toInt();
    const QString name = data.value("Filename").toString();
    publishStatus_(transferStatus_(2, 0, 0, 0, 0, total, name));
    QObject::connect(reply, &QNetworkReply::downloadProgress, this, [this, total, name](qint64 got, qint64) {
        // Hold reports no progress at all. FallSilent publishes one progress report and then sets
        // silent, which mutes the later ones and the end of the transfer.
        if (silent || download == Download::Hold)
            return;
        publishStatus_(transferStatus_(2, 0, 0, int(got), 0, total, name));
        if (download == Download::FallSilent)
            silent = true;
    });
    QObject::connect(reply, &QNetworkReply::finished, this, [this, data] { downloadFinished_(data); });
}

void ScriptedPrinter::downloadFinished_(const QJsonObject& data)
{
    // Stays 0 when no HTTP answer came, which the check for 200 below then rejects.
    downloadStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    downloaded = reply->readAll();
    reply->deleteLater();
    // A null reply is how finishHeldDownload() knows that the file has come.
    reply = nullptr;
    if (download == Download::Hold)
        heldRequest = data;
    if (silent || download != Download::Complete || downloadStatus != 200)
        return;
    reportDownloaded_(data);
}

// Works on the bytes kept in downloaded. It also switches download to Complete, so the next
// transfer is no longer held.
bool ScriptedPrinter::finishHeldDownload()
{
    if (reply || heldRequest.isEmpty())
        return false;
    download = Download::Complete;
    reportDownloaded_(heldRequest);
    heldRequest = QJsonObject();
    return true;
}

// Publishes a check half done, then the end. For 1000 bytes the check offset goes 500, then 1000,
// with transfer status 2 if the MD5 matches and 4 if not. The digest is compared as lower-case
// hex, so an upper-case "MD5" in the request counts as a mismatch.
void ScriptedPrinter::reportDownloaded_(const QJsonObject& data)
{
    const int total = downloaded.size();
    const QString name = data.value("Filename").toString();
    publishStatus_(transferStatus_(2, 0, 1, total, total / 2, total, name));
    const bool intact =
        QString::fromLatin1(QCryptographicHash::hash(downloaded, QCryptographicHash::Md5).toHex())
        == data.value("MD5").toString();
    publishStatus_(transferStatus_(0, 2, intact ? 2 : 4, total, total, total, name));
}
