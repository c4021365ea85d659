#include "net/NetAdvert.h"

#include "net/NetLog.h"
#include "net/WebServiceJson.h"
#include "net/WebServiceSettings.h"
#include "settings/ConfigSet.h"

#include <QFile>
#include <QRandomGenerator>
#include <QUrl>

using namespace WebServiceJson;

namespace {

// Links and images from the service are followed only over https.
bool isSecure(const QString& url)
{
    return QUrl(url).scheme() == QLatin1String("https");
}
} // namespace

NetAdvert* NetAdvert::getInstance()
{
    static NetAdvert* service = new NetAdvert;
    return service;
}

NetAdvert::NetAdvert() : NetworkBase(QStringLiteral("netAdvert"))
{
    imageFilePath = ConfigSet::getInstance()->getPath(ConfigSet::configFolderKind, QStringLiteral("advert.png"));
}

void NetAdvert::setNetAdvertObjectName(const QString& name)
{
    netAdvertObjectName = name;
    emit netAdvertObjectName_Notify();
}

QString NetAdvert::getImagePath() const
{
    return QFile::exists(imageFilePath) ? QStringLiteral("file:///") + imageFilePath : QString();
}

void NetAdvert::setLinkUrl(const QString& url)
{
    linkUrl = url;
    emit linkUrl_Notify();
}

void NetAdvert::renameObject_()
{
    setNetAdvertObjectName(QString::number(QRandomGenerator::global()->generate()));
}

void NetAdvert::doOperation(QString operation, QString extra)
{
    if (operation == QLatin1String("GET1")) {
        sendRequest(WebServiceSettings::advertBase() + QStringLiteral("/client/pull/ads.do?") + extra, QJsonObject());
    } else if (operation == QLatin1String("GET")) {
        if (!extra.isEmpty()) {
            sendRequest(extra, QJsonObject(), imageFilePath);
        } else if (QFile::exists(imageFilePath)) {
            QFile::remove(imageFilePath);
            renameObject_();
        }
    }
}

void NetAdvert::handleRecveDat(QJsonObject reply, QByteArray, QString, QString)
{
    if (reply.isEmpty()) {
        renameObject_();
        return;
    }
    if (lookupJsonPath(reply, QStringLiteral("code")) != QLatin1String("000000"))
        return;
    QString image = lookupJsonPath(reply, QStringLiteral("data.coverImgUrl"));
    if (!image.isEmpty() && !isSecure(image))
        image.clear();
    const QString link = lookupJsonPath(reply, QStringLiteral("data.linkUrl"));
    setLinkUrl(!image.isEmpty() && isSecure(link) ? link : QString());
    doOperation(QStringLiteral("GET"), image);
}

void NetAdvert::handleFail(QString error)
{
    qCWarning(netLog) << "errorInfo:" << error;
}
