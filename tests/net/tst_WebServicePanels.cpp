#include <QQuickItem>
#include <QTest>

#include "common/ProgramUnderTest.h"
#include "net/CheckUpdate.h"
#include "net/UserLogin.h"
#include "net/WebServiceSettings.h"
#include "net/support/LocalWebService.h"
#include "settings/ConfigSet.h"


// The account and update panels as a user meets them in the real program,
// against a local HTTPS server: with the services off the start sends
// nothing; the Account menu turns them on, signs in with a wrong and then
// the right password, and checks for updates.
class TestWebServicePanels : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void signInFromTheAccountMenu();
    void checkForUpdatesFromTheAccountMenu();

private:
    LocalWebService server;
    ProgramUnderTest program{ProgramUnderTest::Visible | ProgramUnderTest::Enabled | ProgramUnderTest::HasWidth
                             | ProgramUnderTest::WaitFor};
};

void TestWebServicePanels::initTestCase()
{
    QString why;
    QVERIFY2(server.start(LocalWebService::subjectName, &why), qPrintable(why));
    ConfigSet* settings = ConfigSet::getInstance();
    settings->setGlobalConfParaS(WebServiceSettings::caFileKey, server.caFile());
    settings->setGlobalConfParaS(WebServiceSettings::subjectNameKey, LocalWebService::subjectName);
    settings->setGlobalConfParaS(WebServiceSettings::issuerUnitKey, LocalWebService::issuerUnit);
    settings->setGlobalConfParaS(WebServiceSettings::accountBaseKey, server.baseUrl());
    settings->setGlobalConfParaS(WebServiceSettings::updateBaseKey, server.baseUrl());
    server.answer("/open/software/version/newest.do2",
                  R"({"code":"000000","data":{"softwareVersionId":"v2.0.0","releaseDate":0,
                      "downloadUrl":"https://127.0.0.1/none"}})");

    QVERIFY(program.start());
    // Off until the user turns them on: the start asked nothing.
    QTest::qWait(500);
    QVERIFY(server.requests().isEmpty());
}

void TestWebServicePanels::cleanupTestCase()
{
    program.shutdown();
}

void TestWebServicePanels::signInFromTheAccountMenu()
{
    program.chooseFromMenu("accountMenu", "webServicesItem");
    QTRY_COMPARE(ConfigSet::getInstance()->getGlobalConfParaS(WebServiceSettings::enabledKey), QString("1"));
    program.chooseFromMenu("accountMenu", "signInItem");
    QTRY_VERIFY(program.item("userLoginPanel")->isVisible());

    server.answer("/login.do", R"({"code":"100003","messages":{"field":"password","message":" is wrong"}})");
    program.typeInto(program.item("userLoginAccount"), QStringLiteral("maker"), false);
    program.typeInto(program.item("userLoginPassword"), QStringLiteral("wrong"), false);
    program.click(program.item("userLoginButton"));
    QTRY_COMPARE_WITH_TIMEOUT(UserLogin::getInstance()->getLoginStatusInfo(), QString("password is wrong"), 10000);
    QVERIFY(!UserLogin::getInstance()->getIsLogin());
    program.shot(QStringLiteral("sign-in-refused.png"));

    server.answer("/login.do", R"({"code":"000000"})");
    program.typeInto(program.item("userLoginPassword"), QStringLiteral("right"), false);
    program.click(program.item("userLoginButton"));
    QTRY_VERIFY_WITH_TIMEOUT(UserLogin::getInstance()->getIsLogin(), 10000);
    QTRY_VERIFY(!program.item("userLoginPanel")->isVisible());
    const QJsonObject last = server.requests().last();
    QCOMPARE(last.value("path").toString(), QString("/login.do"));
    QVERIFY(last.value("body").toString().contains("\"right\""));
}

void TestWebServicePanels::checkForUpdatesFromTheAccountMenu()
{
    program.chooseFromMenu("accountMenu", "checkUpdateItem");
    QTRY_VERIFY(program.item("checkUpdatePanel")->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(program.item("checkUpdateInfo")->property("text").toString(),
                              QString("Detected a new version of VOLMIRAXv2.0.0. Is it updated immediately?"), 10000);
    QVERIFY(program.item("checkUpdateDownload")->isVisible());
    program.shot(QStringLiteral("update-found.png"));
    program.click(program.item("checkUpdateClose"));
    QTRY_VERIFY(!program.item("checkUpdatePanel")->isVisible());
}

QTEST_MAIN(TestWebServicePanels)
#include "tst_WebServicePanels.moc"
