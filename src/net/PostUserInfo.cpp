#include "net/PostUserInfo.h"

#include "net/NetLog.h"
#include "net/WebServiceJson.h"
#include "net/WebServiceSettings.h"
#include "platform/PcInfo.h"
#include "settings/CurrentMachinePara.h"
#include "settings/GlobalParaPort.h"

#include <QDateTime>
#include <QLocale>

PostUserInfo* PostUserInfo::getInstance()
{
    static PostUserInfo* service = new PostUserInfo;
    return service;
}

PostUserInfo::PostUserInfo() : NetworkBase(QStringLiteral("postUserInfo")) {}

// The device is named by the program's own install identity, never by a
// hardware address.
QJsonObject PostUserInfo::reportBody(const QString& key, const QString& value)
{
    QJsonObject data{{"currMachineType", CurrentMachinePara::getInstance()->machineType},
                     {"country", QLocale::countryToString(QLocale().country())},
                     {"language", GlobalParaPort::instance()->getLanguageName()}};
    data.insert(key, value);
    return QJsonObject{{"softwareId", WebServiceSettings::softwareId()},
                       {"softwareVersionId", WebServiceSettings::version()},
                       {"deviceId", PcInfo::getInstance()->getDeviceId()},
                       {"deviceType", PcInfo::getDeviceType()},
                       {"logType", "1"},
                       {"logTime", double(QDateTime::currentMSecsSinceEpoch())},
                       {"logData", data}};
}

void PostUserInfo::doOperation(QString key, QString value)
{
    if (!GlobalParaPort::instance()->getEnableFeedBack() || !WebServiceSettings::enabled())
        return;
    sendRequest(WebServiceSettings::advertBase() + QStringLiteral("/client/push/report.do2"), reportBody(key, value));
}

void PostUserInfo::handleRecveDat(QJsonObject reply, QByteArray, QString, QString)
{
    if (WebServiceJson::lookupJsonPath(reply, QStringLiteral("code")) != QLatin1String("000000"))
        qCWarning(netLog) << "error:" << WebServiceJson::lookupJsonPath(reply, QStringLiteral("messages.message"));
}

void PostUserInfo::handleFail(QString error)
{
    qCWarning(netLog) << "PostUserInfo::handleFail" << error;
}
