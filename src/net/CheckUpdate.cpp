/*
 * Sends one version query to the update service and turns the answer into state the user interface
 * reads. checkAtStart or a direct doOperation call starts the request; the outcome arrives in
 * handleRecveDat or handleFail, and both report through setCurrVersionInfo_. Release notes take a
 * separate path, from local text files chosen by language.
 */
#include "net/CheckUpdate.h"

#include "net/NetLog.h"
#include "net/WebServiceJson.h"
#include "net/WebServiceSettings.h"
#include "settings/ConfigSet.h"
#include "settings/GlobalParaPort.h"

#include <QFile>
#include <QFileInfo>

using namespace WebServiceJson;

namespace {
const char* const kCheckAtBootKey = "checkUpdateAuto";
constexpr int kResourceFolder = 0;
} // namespace

CheckUpdate* CheckUpdate::getInstance()
{
    static CheckUpdate* service = new CheckUpdate;
    return service;
}

CheckUpdate::CheckUpdate() : NetworkBase(QStringLiteral("checkUpdate"))
{
    checkAtBoot = ConfigSet::getInstance()->getGlobalConfParaF(QLatin1String(kCheckAtBootKey), 1) != 0;
    // The note depends on the language, so a language change announces it as changed and readers
    // call getReleaseNote again.
    connect(GlobalParaPort::instance(), &GlobalParaPort::retranslateSig, this, &CheckUpdate::releaseNote_Notify);
}

// Looks for the file of the current language first and falls back to en.txt. If neither opens, the
// text held so far is returned.
QString CheckUpdate::getReleaseNote()
{
    const QString folder = ConfigSet::getInstance()->getPath(kResourceFolder);
    QString path = folder + QStringLiteral("/releaseNote/%1.txt").arg(GlobalParaPort::instance()->getLanguageName());
    if (!QFileInfo(path).isFile())
        path = folder + QStringLiteral("/releaseNote/en.txt");
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        releaseNote = QString::fromUtf8(file.readAll());
    return releaseNote;
}

void CheckUpdate::setReleaseNote(const QString& text)
{
    releaseNote = text;
    emit releaseNote_Notify();
}

void CheckUpdate::setUiVisible(bool visible)
{
    uiVisible = visible;
    emit uiVisible_Notify();
}

void CheckUpdate::setCheckAtBoot(bool check)
{
    checkAtBoot = check;
    // Stored as "1" or "0" because the constructor reads the key back as a number, where anything
    // but 0 means on and a missing key counts as 1.
    ConfigSet::getInstance()->setGlobalConfParaS(QLatin1String(kCheckAtBootKey), check ? "1" : "0");
}

void CheckUpdate::setCurrVersionInfo_(const QString& text)
{
    currVersionInfo = text;
    emit currVersionInfo_Notify();
}

void CheckUpdate::checkAtStart()
{
    if (checkAtBoot && WebServiceSettings::enabled())
        doOperation(QString(), QString());
}

void CheckUpdate::doOperation(QString, QString)
{
    sendRequest(WebServiceSettings::updateBase() + QStringLiteral("//open/software/version/newest.do2?softwareId=")
                    + WebServiceSettings::softwareId(),
                QJsonObject());
}

void CheckUpdate::handleRecveDat(QJsonObject reply, QByteArray, QString, QString)
{
    if (reply.isEmpty()) {
        setCurrVersionInfo_(tr("The update service's answer could not be read."));
        return;
    }
    if (lookupJsonPath(reply, QStringLiteral("code")) != QLatin1String("000000")) {
        setCurrVersionInfo_(lookupJsonPath(reply, QStringLiteral("messages.message")));
        return;
    }
    if (!reply.value(QStringLiteral("data")).isObject())
        return;
    const QString version = lookupJsonPath(reply, QStringLiteral("data.softwareVersionId"));
    bool isNumber = false;
    // The service gives milliseconds, the formatter takes seconds: 1700000000000 becomes
    // 1700000000. A missing, non-numeric or negative date becomes 0.
    const double milliseconds = lookupJsonPath(reply, QStringLiteral("data.releaseDate")).toDouble(&isNumber);
    const QString date = dateTextFromSeconds(isNumber && milliseconds > 0 ? quint64(milliseconds / 1000) : 0);
    downUrl = lookupJsonPath(reply, QStringLiteral("data.downloadUrl"));
    emit downUrl_Notify();
    // Strictly less, so an equal version is not offered as new.
    isNewRealease = parseVersionNumber(WebServiceSettings::version()) < parseVersionNumber(version);
    emit isNewRealease_Notify();
    // Set last, so a slot that reacts to the text already finds the matching link and flag.
    setCurrVersionInfo_(isNewRealease
                            ? tr("Detected a new version of VOLMIRAX%1. Is it updated immediately?").arg(version)
                            : tr("Latest version: %1, release time: %2").arg(version, date));
}

void CheckUpdate::handleFail(QString error)
{
    setCurrVersionInfo_(error);
    qCWarning(netLog) << "errorInfo:" << error;
}
