#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// The web services' stand-in for the tests: a certificate authority made
// for the run, a server certificate it signed for 127.0.0.1, and an HTTPS
// server on 127.0.0.1 whose answers the test sets per path.
class LocalWebService
{
public:
    // The names the certificates carry.
    static const char* const subjectName;
    static const char* const otherSubjectName;
    static const char* const issuerUnit;

    // Makes the certificates and starts the server with the certificate of
    // subject (subjectName or otherSubjectName); false with a reason.
    bool start(const QString& subject, QString* why);
    void stop();
    QString baseUrl() const;
    QString caFile() const { return dir.filePath("ca.pem"); }

    // The answer of a path (a JSON object's text, or any text).
    void answer(const QString& path, const QByteArray& body, int status = 200);
    // Every request so far, as the server logged it.
    QList<QJsonObject> requests() const;
    void clearRequests();

private:
    bool makeCertificates_(const QString& subject, QString* why);
    bool writeRoutes_();

    QTemporaryDir dir;
    std::unique_ptr<QProcess> server;
    int port = 0;
    QJsonObject routes;
};
