#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPair>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// Base of the clients of the maker's web services: one request with fixed
// headers per service, GET or POST, the download of an answer into a file,
// the check of the server's certificate and the dispatch of each answer to
// the service. Every answer is handled as the request that produced it
// asked, whatever was sent since. GUI thread only.
class NetworkBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int networkStatus READ getNetworkStatus WRITE setNetworkStatus NOTIFY networkStatus_Notify)
public:
    explicit NetworkBase(const QString& name);
    ~NetworkBase() override;

    int getNetworkStatus() const { return networkStatus; }
    void setNetworkStatus(int status);
    QString getServiceName() const { return serviceName; }
    QString getRequestMethod() const { return requestMethod; }
    QByteArray getRequestBody() const { return requestBody; }
    QNetworkRequest lastRequest() const { return httpRequest; }

    QString currentOperation;

public slots:
    virtual void doOperation(QString operation, QString extra);
    // An answer that arrived whole and passed the certificate check. method
    // and operation are those of the request it answers.
    virtual void handleRecveDat(QJsonObject reply, QByteArray raw, QString method, QString operation);
    virtual void handleFail(QString error);

signals:
    void networkStatus_Notify();

protected:
    using Headers = QList<QPair<QString, QString>>;
    // False (after handleFail) when the services are off or the address is
    // not a secure one.
    bool sendRequest(const QString& url, const QJsonObject& body, const QString& downloadPath = QString(),
                     const Headers& extra = Headers());

private slots:
    void onFinished(QNetworkReply* reply);

private:
    bool certificateMatches_(QNetworkReply* reply) const;
    void finish_(QNetworkReply* reply);

    int networkStatus = 1;
    const QString serviceName;
    QNetworkRequest httpRequest;
    QNetworkAccessManager* accessManager;
    QByteArray requestBody;
    QString requestMethod;
    QString downloadPath;
    int outstanding = 0;
};
