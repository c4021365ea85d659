#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/GlobalPara.h"
#include "net/CheckUpdate.h"
#include "net/FunctionSwitch.h"
#include "net/NetAdvert.h"
#include "net/PostUserInfo.h"
#include "net/WebServiceJson.h"
#include "net/WebServiceSettings.h"
#include "net/support/LocalWebService.h"
#include "net/support/NetTestSupport.h"
#include "platform/PcInfo.h"
#include "settings/ConfigSet.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>

using namespace NetTestSupport;
using namespace WebServiceJson;

// The web-service clients against a local HTTPS server with a certificate
// authority made for the run: the update check (newer, same, unreadable
// answer), the feature switches, the advert and its link, the usage report,
// a server whose certificate names another host, a plain address, and the
// services turned off.
class TestWebServices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void lookupJsonPathWalksDots_data();
    void lookupJsonPathWalksDots();
    void versionNumbers_data();
    void versionNumbers();
    void updateCheck_data();
    void updateCheck();
    void updateQueryCarriesNoDeviceId();
    void featureSwitches();
    void advertImageAndLink();
    void usageReportOnlyWithFeedback();
    void certificateOfAnotherHostIsRefused();
    void plainAddressIsRefused();
    void nothingIsSentWhileTheServicesAreOff();

private:
    void useServer(const QString& base);
    QTemporaryDir home;
    LocalWebService server;
};

void TestWebServices::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QString why;
    QVERIFY2(server.start(LocalWebService::subjectName, &why), qPrintable(why));
    ConfigSet* settings = ConfigSet::getInstance();
    settings->setGlobalConfParaS(WebServiceSettings::enabledKey, "1");
    settings->setGlobalConfParaS(WebServiceSettings::caFileKey, server.caFile());
    settings->setGlobalConfParaS(WebServiceSettings::subjectNameKey, LocalWebService::subjectName);
    settings->setGlobalConfParaS(WebServiceSettings::issuerUnitKey, LocalWebService::issuerUnit);
    useServer(server.baseUrl());
}

void TestWebServices::useServer(const QString& base)
{
    ConfigSet::getInstance()->setGlobalConfParaS(WebServiceSettings::updateBaseKey, base);
}

void TestWebServices::lookupJsonPathWalksDots_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text code") << QByteArray(R"({"code":"000000"})") << "code" << "000000";
    QTest::newRow("number code") << QByteArray(R"({"code":0})") << "code" << "0";
    QTest::newRow("big number") << QByteArray(R"({"n":1234567})") << "n" << "1.23457e+06";
    QTest::newRow("boolean") << QByteArray(R"({"b":true})") << "b" << "";
    QTest::newRow("array picks the element with the key")
        << QByteArray(R"({"a":[{"x":1},{"b":"second"}]})") << "a.b" << "second";
    QTest::newRow("missing step stays") << QByteArray(R"({"b":"top"})") << "a.b" << "top";
}

void TestWebServices::lookupJsonPathWalksDots()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, path);
    QTEST(lookupJsonPath(QJsonDocument::fromJson(json).object(), path), "expected");
}

void TestWebServices::versionNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::newRow("three") << "v1.9.5" << 1009005;
    QTest::newRow("two") << "V2.0" << 2000000;
    QTest::newRow("four parts") << "v1.2.3.4" << 1002003;
    QTest::newRow("no v") << "1.0.0" << 0;
    QTest::newRow("not a number") << "v1.x.3" << 1000003;
    QTest::newRow("empty") << "" << 0;
}

void TestWebServices::versionNumbers()
{
    QFETCH(QString, text);
    QTEST(parseVersionNumber(text), "number");
}

void TestWebServices::updateCheck_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<QString>("info");
    QTest::newRow("newer") << QByteArray(R"({"code":"000000","data":{"softwareVersionId":"v1.9.6",
        "releaseDate":"0","downloadUrl":"https://example.invalid/get"}})")
                           << true << "Detected a new version of VOLMIRAXv1.9.6. Is it updated immediately?";
    QTest::newRow("same") << QByteArray(R"({"code":"000000","data":{"softwareVersionId":"v1.9.5",
        "releaseDate":0,"downloadUrl":"https://example.invalid/get"}})")
                          << false
                          << QString("Latest version: v1.9.5, release time: %1")
                                 .arg(QDateTime::fromSecsSinceEpoch(0).toString("yyyy-MM-dd"));
    QTest::newRow("refused") << QByteArray(R"({"code":"100001","messages":{"message":"unknown software"}})")
                             << false << "unknown software";
    QTest::newRow("unreadable") << QByteArray("<html>busy</html>") << false
                                << "The update service's answer could not be read.";
}

void TestWebServices::updateCheck()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, isNew);
    QFETCH(QString, info);
    server.answer("/open/software/version/newest.do2", answer);
    CheckUpdate* update = CheckUpdate::getInstance();
    QSignalSpy texts(update, &CheckUpdate::currVersionInfo_Notify);
    update->doOperation(QString(), QString());
    QCOMPARE(update->getNetworkStatus(), 0);
    QVERIFY(waitUntil([&] { return !texts.isEmpty(); }));
    QCOMPARE(update->getNetworkStatus(), 1);
    QCOMPARE(update->getCurrVersionInfo(), info);
    QCOMPARE(update->getIsNewRealease(), isNew);
}

void TestWebServices::updateQueryCarriesNoDeviceId()
{
    server.clearRequests();
    CheckUpdate* update = CheckUpdate::getInstance();
    QSignalSpy texts(update, &CheckUpdate::currVersionInfo_Notify);
    update->doOperation(QString(), QString());
    QVERIFY(waitUntil([&] { return !texts.isEmpty(); }));
    const QList<QJsonObject> requests = server.requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().value("method").toString(), QString("GET"));
    QCOMPARE(requests.first().value("query").toString(), QString("softwareId=17839"));
    const QJsonObject headers = requests.first().value("headers").toObject();
    QCOMPARE(headers.value("User-Agent").toString(), WebServiceSettings::userAgent());
    QCOMPARE(headers.value("Accept-Language").toString(), QString("en"));
}

void TestWebServices::featureSwitches()
{
    ConfigSet* settings = ConfigSet::getInstance();
    PcInfo* pc = PcInfo::getInstance();
    settings->setSoftwareIsShowRepairModule(false);
    pc->setIsProUIshow(true);
    server.answer("/v2/pcswitch.do2", R"({"data":{"repair":1}})");
    server.clearRequests();
    QSignalSpy repair(settings, &ConfigSet::softwareIsShowRepairModule_Notify);
    FunctionSwitch::getInstance();
    QVERIFY(waitUntil([&] { return !repair.isEmpty(); }));
    QVERIFY(settings->getSoftwareIsShowRepairModule());
    // A switch that is absent leaves its flag.
    QVERIFY(pc->getIsProUIshow());
    const QJsonObject body =
        QJsonDocument::fromJson(server.requests().first().value("body").toString().toUtf8()).object();
    QCOMPARE(body.value("softwareId").toString(), QString("17839"));
    QCOMPARE(body.value("softwareVersion").toString(), QString("v1.9.5"));

    // true is no number: the switch turns off.
    server.answer("/v2/pcswitch.do2", R"({"data":{"repair":true,"aboutProDownloadBtn":0}})");
    FunctionSwitch::getInstance()->doOperation("GetFunctionSwitchInfo", QString());
    QVERIFY(waitUntil([&] { return repair.count() == 2; }));
    QVERIFY(!settings->getSoftwareIsShowRepairModule());
    QVERIFY(!pc->getIsProUIshow());
}

namespace {
QByteArray advertAnswer(const QString& image, const QString& link)
{
    const QJsonObject data{{"coverImgUrl", image}, {"linkUrl", link}};
    return QJsonDocument(QJsonObject{{"code", "000000"}, {"data", data}}).toJson();
}
} // namespace

void TestWebServices::advertImageAndLink()
{
    ConfigSet::getInstance()->setGlobalConfParaS(WebServiceSettings::advertBaseKey, server.baseUrl());
    server.answer("/img.png", "PNGDATA");
    server.answer("/client/pull/ads.do", advertAnswer(server.baseUrl() + "/img.png", "https://127.0.0.1/offer"));
    NetAdvert* advert = NetAdvert::getInstance();
    QSignalSpy renamed(advert, &NetAdvert::netAdvertObjectName_Notify);
    advert->doOperation("GET1", "softwareId=17839");
    QVERIFY(waitUntil([&] { return !renamed.isEmpty(); }));
    QCOMPARE(advert->getLinkUrl(), QString("https://127.0.0.1/offer"));
    QVERIFY(!advert->getImagePath().isEmpty());
    QFile image(advert->imageFile());
    QVERIFY(image.open(QIODevice::ReadOnly));
    QCOMPARE(image.readAll(), QByteArray("PNGDATA"));
    image.close();

    // A plain link is not offered.
    server.answer("/client/pull/ads.do", advertAnswer(server.baseUrl() + "/img.png", "http://127.0.0.1/offer"));
    advert->doOperation("GET1", "softwareId=17839");
    QVERIFY(waitUntil([&] { return renamed.count() == 2; }));
    QVERIFY(advert->getLinkUrl().isEmpty());

    // No image named: the stored one goes.
    server.answer("/client/pull/ads.do", R"({"code":"000000","data":{"coverImgUrl":""}})");
    advert->doOperation("GET1", "softwareId=17839");
    QVERIFY(waitUntil([&] { return renamed.count() == 3; }));
    QVERIFY(advert->getImagePath().isEmpty());
}

void TestWebServices::usageReportOnlyWithFeedback()
{
    ConfigSet::getInstance()->setGlobalConfParaS(WebServiceSettings::advertBaseKey, server.baseUrl());
    server.answer("/client/push/report.do2", R"({"code":"000000"})");
    server.clearRequests();
    GlobalPara::getInstance()->setEnableFeedBack(false);
    PostUserInfo::getInstance()->doOperation("suffix", "vxr");
    QTest::qWait(300);
    QVERIFY(server.requests().isEmpty());

    GlobalPara::getInstance()->setEnableFeedBack(true);
    PostUserInfo::getInstance()->doOperation("suffix", "vxr");
    QVERIFY(waitUntil([&] { return !server.requests().isEmpty(); }));
    const QJsonObject body =
        QJsonDocument::fromJson(server.requests().first().value("body").toString().toUtf8()).object();
    QCOMPARE(body.value("deviceId").toString(), PcInfo::getInstance()->getDeviceId());
    QCOMPARE(body.value("logData").toObject().value("suffix").toString(), QString("vxr"));
    QCOMPARE(body.value("logType").toString(), QString("1"));
    GlobalPara::getInstance()->setEnableFeedBack(false);
}

void TestWebServices::certificateOfAnotherHostIsRefused()
{
    LocalWebService other;
    QString why;
    QVERIFY2(other.start(LocalWebService::otherSubjectName, &why), qPrintable(why));
    // Trust the other server's authority too: only the names differ.
    ConfigSet::getInstance()->setGlobalConfParaS(WebServiceSettings::caFileKey, other.caFile());
    other.answer("/open/software/version/newest.do2",
                 R"({"code":"000000","data":{"softwareVersionId":"v9.9.9","releaseDate":0}})");
    useServer(other.baseUrl());
    CheckUpdate* update = CheckUpdate::getInstance();
    QSignalSpy texts(update, &CheckUpdate::currVersionInfo_Notify);
    update->doOperation(QString(), QString());
    QVERIFY(waitUntil([&] { return !texts.isEmpty(); }));
    QCOMPARE(update->getCurrVersionInfo(),
             QString("The server's certificate is not the web service's; its answer was not used."));
    QVERIFY(!update->getIsNewRealease());
    QCOMPARE(update->getNetworkStatus(), 1);

    // An authority the program does not trust fails the handshake.
    ConfigSet::getInstance()->setGlobalConfParaS(WebServiceSettings::caFileKey, QString());
    update->doOperation(QString(), QString());
    QVERIFY(waitUntil([&] { return texts.count() == 2; }));
    QVERIFY(!update->getCurrVersionInfo().isEmpty());
    QVERIFY(!update->getIsNewRealease());
    ConfigSet::getInstance()->setGlobalConfParaS(WebServiceSettings::caFileKey, server.caFile());
    useServer(server.baseUrl());
}

void TestWebServices::plainAddressIsRefused()
{
    useServer(QString(server.baseUrl()).replace("https:", "http:"));
    server.clearRequests();
    CheckUpdate* update = CheckUpdate::getInstance();
    update->doOperation(QString(), QString());
    QCOMPARE(update->getCurrVersionInfo(), QString("The web service address is not a secure (https) one."));
    QCOMPARE(update->getNetworkStatus(), 1);
    QTest::qWait(200);
    QVERIFY(server.requests().isEmpty());
    useServer(server.baseUrl());
}

void TestWebServices::nothingIsSentWhileTheServicesAreOff()
{
    ConfigSet::getInstance()->setGlobalConfParaS(WebServiceSettings::enabledKey, "0");
    server.clearRequests();
    CheckUpdate* update = CheckUpdate::getInstance();
    update->checkAtStart();
    update->doOperation(QString(), QString());
    QCOMPARE(update->getCurrVersionInfo(), QString("The web services are turned off in the settings."));
    // With the services on but the check at start unwanted, the start sends nothing.
    ConfigSet::getInstance()->setGlobalConfParaS(WebServiceSettings::enabledKey, "1");
    update->setCheckAtBoot(false);
    update->checkAtStart();
    QTest::qWait(300);
    QVERIFY(server.requests().isEmpty());
    update->setCheckAtBoot(true);
}

QTEST_MAIN(TestWebServices)
#include "tst_WebServices.moc"
