#pragma once

#include "net/NetworkBase.h"

// Fetches the advert (an image and a link) from the advert service, keeps
// the image in the configuration folder and offers it to the user
// interface.
class NetAdvert : public NetworkBase
{
    Q_OBJECT
    Q_PROPERTY(QString netAdvertObjectName READ getNetAdvertObjectName WRITE setNetAdvertObjectName NOTIFY
                   netAdvertObjectName_Notify)
    Q_PROPERTY(QString imagePath READ getImagePath WRITE setImagePath NOTIFY imagePath_Notify)
    Q_PROPERTY(QString linkUrl READ getLinkUrl WRITE setLinkUrl NOTIFY linkUrl_Notify)
public:
    static NetAdvert* getInstance();

    QString getNetAdvertObjectName() const { return netAdvertObjectName; }
    void setNetAdvertObjectName(const QString& name);
    QString getImagePath() const;
    void setImagePath(const QString& path) { imageFilePath = path; }
    QString getLinkUrl() const { return linkUrl; }
    void setLinkUrl(const QString& url);
    QString imageFile() const { return imageFilePath; }

public slots:
    void doOperation(QString operation, QString extra) override;
    void handleRecveDat(QJsonObject reply, QByteArray raw, QString method, QString operation) override;
    void handleFail(QString error) override;

signals:
    void netAdvertObjectName_Notify();
    void imagePath_Notify();
    void linkUrl_Notify();

private:
    NetAdvert();
    void renameObject_();

    QString netAdvertObjectName;
    QString imageFilePath;
    QString linkUrl;
};
