#include "net/NetworkBase.h"

#include "net/NetLog.h"
#include "net/WebServiceSettings.h"
#include "settings/GlobalParaPort.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

namespace {
const char* const kMethod = "vxMethod";
const char* const kDownload = "vxDownload";
const char* const kOperation = "vxOperation";

bool onlyEntryIs(const QStringList& entries, const QString& expected)
{
    return entries.size() == 1 && entries.first() == expected;
}
} // namespace

NetworkBase::NetworkBase(const QString& name) : serviceName(name), accessManager(new QNetworkAccessManager)
{
    httpRequest.setRawHeader("Accept", "*/*");
    httpRequest.setRawHeader("Accept-Language", "zh-CN,zh;q=0.9");
    httpRequest.setRawHeader("Content-Type", "application/json");
    httpRequest.setRawHeader("User-Agent", WebServiceSettings::userAgent().toUtf8());
    httpRequest.setRawHeader("X-Requested-With", "XMLHttpRequest");
    connect(accessManager, &QNetworkAccessManager::finished, this, &NetworkBase::onFinished);
}

NetworkBase::~NetworkBase()
{
    delete accessManager;
}

void NetworkBase::setNetworkStatus(int status)
{
    networkStatus = status;
    emit networkStatus_Notify();
}

void NetworkBase::doOperation(QString operation, QString extra)
{
    qCWarning(netLog) << "!!!!!!!!!!!!!!! not init doOperation" << operation << extra;
}

void NetworkBase::handleRecveDat(QJsonObject, QByteArray, QString, QString)
{
    qCWarning(netLog) << "!!!!!!!!!!!!!!! not init handleRecveDat";
}

void NetworkBase::handleFail(QString error)
{
    qCWarning(netLog) << "!!!!!!!!!!!!!!! not init handleFail" << error;
}

bool NetworkBase::sendRequest(const QString& url, const QJsonObject& body, const QString& download,
                              const Headers& extra)
{
    if (!WebServiceSettings::enabled()) {
        handleFail(tr("The web services are turned off in the settings."));
        return false;
    }
    const QUrl address(url, QUrl::TolerantMode);
    // Certificates are what make the answers trustworthy: plain addresses
    // are never used.
    if (address.scheme() != QLatin1String("https")) {
        handleFail(tr("The web service address is not a secure (https) one."));
        return false;
    }
    const bool chinese = GlobalParaPort::instance()->getLanguageName() == QLatin1String("zh_CN");
    httpRequest.setRawHeader("Accept-Language", chinese ? "zh-CN,zh;q=0.9" : "en");
    for (const auto& header : extra)
        httpRequest.setRawHeader(header.first.toUtf8(), header.second.toUtf8());
    httpRequest.setUrl(address);
    const QString caFile = WebServiceSettings::caFile();
    if (!caFile.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(QSslCertificate::fromPath(caFile));
        httpRequest.setSslConfiguration(ssl);
    }
    requestBody = QJsonDocument(body).toJson(QJsonDocument::Indented);
    QNetworkReply* reply = nullptr;
    if (body.isEmpty()) {
        requestMethod = QStringLiteral("GET");
        downloadPath = download;
        reply = accessManager->get(httpRequest);
    } else {
        requestMethod = QStringLiteral("POST");
        reply = accessManager->post(httpRequest, requestBody);
    }
    reply->setProperty(kMethod, requestMethod);
    reply->setProperty(kDownload, body.isEmpty() ? download : QString());
    reply->setProperty(kOperation, currentOperation);
    ++outstanding;
    setNetworkStatus(0);
    return true;
}

bool NetworkBase::certificateMatches_(QNetworkReply* reply) const
{
    const QSslCertificate peer = reply->sslConfiguration().peerCertificate();
    return !peer.isNull() && onlyEntryIs(peer.subjectInfo(QSslCertificate::CommonName), WebServiceSettings::subjectName())
           && onlyEntryIs(peer.issuerInfo(QSslCertificate::OrganizationalUnitName), WebServiceSettings::issuerUnit())
           && onlyEntryIs(peer.issuerInfo(QSslCertificate::CountryName), QStringLiteral("US"));
}

void NetworkBase::onFinished(QNetworkReply* reply)
{
    if (--outstanding <= 0) {
        outstanding = 0;
        setNetworkStatus(1);
    }
    finish_(reply);
    reply->deleteLater();
}

void NetworkBase::finish_(QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        qCWarning(netLog) << "ErrorStatus =" << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        handleFail(reply->errorString());
        return;
    }
    if (!certificateMatches_(reply)) {
        handleFail(tr("The server's certificate is not the web service's; its answer was not used."));
        return;
    }
    const QString method = reply->property(kMethod).toString();
    const QString operation = reply->property(kOperation).toString();
    const QString download = reply->property(kDownload).toString();
    const QByteArray raw = reply->readAll();
    if (method == QLatin1String("GET") && !download.isEmpty()) {
        // Written beside the target, so a broken download keeps the old file.
        QSaveFile file(download);
        if (!file.open(QIODevice::WriteOnly) || file.write(raw) != raw.size() || !file.commit()) {
            handleFail(tr("The downloaded file could not be written."));
            return;
        }
        handleRecveDat(QJsonObject(), QByteArray(), method, operation);
        return;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(raw, &error);
    const QJsonObject object =
        error.error == QJsonParseError::NoError && document.isObject() ? document.object() : QJsonObject();
    if (method == QLatin1String("POST") && object.isEmpty()) {
        handleFail(tr("The web service's answer could not be read."));
        return;
    }
    handleRecveDat(object, raw, method, operation);
}
