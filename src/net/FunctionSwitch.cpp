/*
 * Asks the service for the feature switches as soon as the instance is first created, then applies
 * each switch found in the reply through a handler looked up by name. A failed request is only
 * logged, so the features stay as they were.
 */
#include "net/FunctionSwitch.h"

#include "net/NetLog.h"
#include "net/WebServiceSettings.h"
#include "platform/PcInfo.h"
#include "settings/ConfigSet.h"

#include <cmath>

FunctionSwitch* FunctionSwitch::getInstance()
{
    static FunctionSwitch* service = new FunctionSwitch;
    return service;
}

FunctionSwitch::FunctionSwitch() : NetworkBase(QStringLiteral("functionSwitch"))
{
    // The handlers are filled in before the request at the end of the constructor, since
    // handleRecveDat depends on them.
    switches.insert(QStringLiteral("repair"), [](const QJsonValue& value) {
        ConfigSet::getInstance()->setSoftwareIsShowRepairModule(switchValue_(value) != 0);
    });
    switches.insert(QStringLiteral("aboutProDownloadBtn"), [](const QJsonValue& value) {
        PcInfo::getInstance()->setIsProUIshow(switchValue_(value) != 0);
    });
    doOperation(QStringLiteral("GetFunctionSwitchInfo"), QString());
}

// Anything that is not a whole number counts as off: 1 gives 1, while 1.5, true and "1" give 0.
int FunctionSwitch::switchValue_(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    return std::floor(number) == number ? int(number) : 0;
}

void FunctionSwitch::doOperation(QString operation, QString)
{
    currentOperation = operation;
    if (operation != QLatin1String("GetFunctionSwitchInfo"))
        return;
    const QJsonObject body{{"softwareId", WebServiceSettings::softwareId()},
                           {"softwareVersion", WebServiceSettings::version()},
                           {"osName", "windows"}};
    sendRequest(WebServiceSettings::updateBase() + QStringLiteral("//v2/pcswitch.do2"), body);
}

void FunctionSwitch::handleRecveDat(QJsonObject reply, QByteArray, QString method, QString)
{
    if (method != QLatin1String("POST"))
        return;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    // Every name listed here needs a handler in switches, because calling an empty std::function
    // throws. A name absent from the reply leaves its feature untouched.
    for (const QString& name : {QStringLiteral("repair"), QStringLiteral("aboutProDownloadBtn")})
        if (data.contains(name))
            switches.value(name)(data.value(name));
}

void FunctionSwitch::handleFail(QString error)
{
    qCWarning(netLog) << "FunctionSwitch::handleFail" << error;
}
