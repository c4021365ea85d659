#pragma once

#include "net/NetworkBase.h"

// Sends a usage report (for each exported slice file, its suffix) when the
// user has allowed feedback.
class PostUserInfo : public NetworkBase
{
    Q_OBJECT
public:
    static PostUserInfo* getInstance();

    // The report of one key and value, as it would be sent.
    static QJsonObject reportBody(const QString& key, const QString& value);

public slots:
    void doOperation(QString key, QString value) override;
    void handleRecveDat(QJsonObject reply, QByteArray raw, QString method, QString operation) override;
    void handleFail(QString error) override;

private:
    PostUserInfo();
};
