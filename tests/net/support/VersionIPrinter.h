#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUdpSocket>

// A first-generation printer for the tests, on 127.0.0.1: it answers
// discovery, takes uploads packet by packet, lists, deletes, selects and
// sends back its files and answers the print and storage commands. It can
// be told to drop packets or to fall silent.
class VersionIPrinter : public QObject
{
    Q_OBJECT
public:
    VersionIPrinter();

    bool bind();
    int udpPort() const { return socket.localPort(); }

    QString name = QStringLiteral("Bench1");
    int bufferSize = 512;
    int sendChunk = 300;
    bool hasStorage = true;
    // Stops answering once this many upload packets arrived (-1: never).
    int silentAfterPackets = -1;
    // Asks once for this position again after the first packet beyond it.
    qint64 resendOnceAt = -1;
    // Sends one packet with a broken check byte in a download.
    bool corruptOnce = false;
    // Answers the closing of an upload with an error and keeps no file.
    bool refuseClose = false;
    // A slow printer: its answers leave one by one, this far apart (0: at
    // once), so the answers to one command are still on their way when the
    // next command comes.
    int answerGapMs = 0;
    // Answers each search this many times.
    int searchAnswers = 1;

    QMap<QString, QByteArray> files;
    QStringList commands;
    QStringList printed;
    int packetsReceived = 0;
    int storageType = 0;
    // Commands (not data packets) heard while answers to earlier ones were
    // still waiting to go out.
    QStringList heardWhileAnswering;

private slots:
    void readDatagrams_();

private:
    void handle_(const QByteArray& datagram);
    void handlePacket_(const QByteArray& packet);
    void handleCommand_(const QString& text);
    void sendFrom_(qint64 position);
    void reply_(const QByteArray& text);
    // Every datagram to the computer, in order, paced by answerGapMs.
    void send_(const QByteArray& datagram);
    void sendNextQueued_();
    static QString quotedName_(const QString& text);

    QUdpSocket socket;
    QHostAddress peer;
    quint16 peerPort = 0;
    QString writing;
    QByteArray incoming;
    QString reading;
    qint64 next = 0;
    struct Outgoing
    {
        QByteArray datagram;
        QHostAddress peer;
        quint16 port = 0;
    };
    QList<Outgoing> outgoing;
    QTimer pacer;
};
