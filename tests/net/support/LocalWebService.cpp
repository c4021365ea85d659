/*
 * Runs an HTTPS server as a child process for tests, with certificates made by the openssl
 * command. Everything passes through files in one temporary directory: start() writes certificates
 * and routes there and hands their paths to the script, and requests() reads back the log. The
 * answers live in routes, which answer() changes and writes out whole, so those set before start()
 * are there when the server comes up.
 */
#include "LocalWebService.h"

#include "NetTestSupport.h"
#include "common/PatientWaits.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>

const char* const LocalWebService::subjectName = "*.vexil.test";
const char* const LocalWebService::otherSubjectName = "*.elsewhere.test";
// Becomes the OU of the authority's subject, and so of the issuer in the server certificates it
// signs.
const char* const LocalWebService::issuerUnit = "ca.vexil.test";

namespace {
bool openssl(const QStringList& arguments, QString* why)
{
    const NetTestSupport::RunResult result = NetTestSupport::run("openssl", arguments, 30000);
    if (result.finished && result.exitCode == 0)
        return true;
    *why = QStringLiteral("openssl %1: %2").arg(arguments.first(), QString::fromLocal8Bit(result.errors));
    return false;
}
} // namespace

bool LocalWebService::makeCertificates_(const QString& subject, QString* why)
{
    // The authority is made once per directory and then reused, so caFile() stays good when
    // start() is called again with another subject; the server key and certificate are made anew.
    const QString ca = dir.filePath("ca.pem");
    const QString caKey = dir.filePath("ca.key");
    if (!QFile::exists(ca)
        && !openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", caKey, "-out", ca, "-days", "2",
                     "-subj", QStringLiteral("/C=US/OU=%1/CN=Test authority").arg(issuerUnit)},
                    why))
        return false;
    QFile extensions(dir.filePath("server.ext"));
    if (!extensions.open(QIODevice::WriteOnly))
        return false;
    // Clients connect by address, as baseUrl() gives it, so the certificate has to name the IP.
    // Signing with x509 takes this from the extension file.
    extensions.write("subjectAltName=IP:127.0.0.1\n");
    // Closing flushes the buffered text before openssl reads the file.
    extensions.close();
    return openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", dir.filePath("server.key"), "-out",
                    dir.filePath("server.csr"), "-subj", "/CN=" + subject},
                   why)
           && openssl({"x509", "-req", "-in", dir.filePath("server.csr"), "-CA", ca, "-CAkey", caKey,
                       "-CAcreateserial", "-out", dir.filePath("server.pem"), "-days", "2", "-extfile",
                       extensions.fileName()},
                      why);
}

bool LocalWebService::writeRoutes_()
{
    QFile file(dir.filePath("routes.json"));
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(routes).toJson()) > 0;
}

bool LocalWebService::start(const QString& subject, QString* why)
{
    stop();
    if (!dir.isValid() || !makeCertificates_(subject, why) || !writeRoutes_())
        return false;
    const QString script = QStringLiteral(VOLMIRAX_SOURCE_DIR "/tests/net/support/web_service_server.py");
    server = NetTestSupport::startChild("python3", {script, dir.filePath("server.pem"), dir.filePath("server.key"),
                                                     dir.filePath("routes.json"), dir.filePath("requests.log")});
    if (!server || !server->waitForReadyRead(kPatientWaitMs)) {
        *why = QStringLiteral("the test server did not start: %1")
                   .arg(server ? QString::fromLocal8Bit(server->readAllStandardError()) : QString());
        return false;
    }
    // The script's first output line is its port. Text that is no number becomes 0, which counts
    // as failure.
    port = server->readLine().trimmed().toInt();
    return port > 0;
}

void LocalWebService::stop()
{
    // Destroying a QProcess kills a child that still runs.
    server.reset();
    port = 0;
}

QString LocalWebService::baseUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(port);
}

void LocalWebService::answer(const QString& path, const QByteArray& body, int status)
{
    routes.insert(path, QJsonObject{{"status", status}, {"body", QString::fromUtf8(body)}});
    writeRoutes_();
}

QList<QJsonObject> LocalWebService::requests() const
{
    QList<QJsonObject> list;
    QFile file(dir.filePath("requests.log"));
    if (!file.open(QIODevice::ReadOnly))
        return list;
    // The log holds one JSON object per line; the split leaves an empty piece after the last
    // newline, which is skipped.
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            list << QJsonDocument::fromJson(line).object();
    return list;
}

void LocalWebService::clearRequests()
{
    QFile::remove(dir.filePath("requests.log"));
}
