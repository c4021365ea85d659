#include "net/WebServiceSettings.h"

#include "settings/ConfigSet.h"

const char* const WebServiceSettings::enabledKey = "webServicesEnabled";
const char* const WebServiceSettings::updateBaseKey = "webServiceUpdateBase";
const char* const WebServiceSettings::advertBaseKey = "webServiceAdvertBase";
const char* const WebServiceSettings::accountBaseKey = "webServiceAccountBase";
const char* const WebServiceSettings::loginSiteKey = "webServiceLoginSite";
const char* const WebServiceSettings::softwareIdKey = "webServiceSoftwareId";
const char* const WebServiceSettings::versionKey = "webServiceVersion";
const char* const WebServiceSettings::userAgentKey = "webServiceUserAgent";
const char* const WebServiceSettings::subjectNameKey = "webServiceCertificateSubject";
const char* const WebServiceSettings::issuerUnitKey = "webServiceCertificateIssuerUnit";
const char* const WebServiceSettings::caFileKey = "webServiceCaFile";

QString WebServiceSettings::value_(const char* key, const char* fallback)
{
    return ConfigSet::getInstance()->getGlobalConfParaS(QLatin1String(key), QLatin1String(fallback)).trimmed();
}

bool WebServiceSettings::enabled()
{
    return value_(enabledKey, "0").toInt() != 0;
}

QString WebServiceSettings::updateBase()
{
    return value_(updateBaseKey, "https://update.vexil.invalid");
}

QString WebServiceSettings::advertBase()
{
    return value_(advertBaseKey, "https://ads.vexil.invalid");
}

QString WebServiceSettings::accountBase()
{
    return value_(accountBaseKey, "https://account.vexil.invalid");
}

QString WebServiceSettings::loginSite()
{
    return value_(loginSiteKey, "https://account.vexil.invalid/");
}

QString WebServiceSettings::softwareId()
{
    return value_(softwareIdKey, "17839");
}

QString WebServiceSettings::version()
{
    return value_(versionKey, "v1.9.5");
}

QString WebServiceSettings::userAgent()
{
    return value_(userAgentKey, "VOLMIRAX/1.9.5");
}

QString WebServiceSettings::subjectName()
{
    return value_(subjectNameKey, "*.vexil.invalid");
}

QString WebServiceSettings::issuerUnit()
{
    return value_(issuerUnitKey, "ca.vexil.invalid");
}

QString WebServiceSettings::caFile()
{
    return value_(caFileKey, "");
}
