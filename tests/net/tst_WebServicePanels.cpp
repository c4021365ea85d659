#include <QDesktopServices>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "app/GlobalPara.h"
#include "common/ProgramUnderTest.h"
#include "net/NetAdvert.h"
#include "platform/PcInfo.h"
#include "net/CheckUpdate.h"
#include "net/UserLogin.h"
#include "net/WebServiceSettings.h"
#include "net/support/LocalWebService.h"
#include "settings/ConfigSet.h"


// Takes the addresses the program hands to the desktop, so that no test
// opens a browser or reaches beyond this machine.
class BrowserStandIn : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// The account and update panels as a user meets them in the real program,
// against a local HTTPS server: with the services off the start sends
// nothing; the Account menu turns them on, signs in with a wrong and then
// the right password, opens the account site's pages, and checks for
// updates.
class TestWebServicePanels : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void signInFromTheAccountMenu();
    void accountSiteLinksOpenInTheBrowser_data();
    void accountSiteLinksOpenInTheBrowser();
    void checkForUpdatesFromTheAccountMenu();
    void advertWhileServicesAreOn();
    void featureSwitchesReachTheWindow();
    void usageReportsAreTheUsersChoice();

private:
    BrowserStandIn browser;
    LocalWebService server;
    ProgramUnderTest program{ProgramUnderTest::Visible | ProgramUnderTest::Enabled | ProgramUnderTest::HasWidth
                             | ProgramUnderTest::WaitFor};
};

void TestWebServicePanels::initTestCase()
{
    QString why;
    QVERIFY2(server.start(LocalWebService::subjectName, &why), qPrintable(why));
    for (const char* scheme : {"file", "http", "https"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &browser, "open");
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
    for (const char* scheme : {"file", "http", "https"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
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
    QTRY_COMPARE(UserLogin::getInstance()->getLoginStatusInfo(), QString("password is wrong"));
    QVERIFY(!UserLogin::getInstance()->getIsLogin());
    program.shot(QStringLiteral("sign-in-refused.png"));

    server.answer("/login.do", R"({"code":"000000"})");
    program.typeInto(program.item("userLoginPassword"), QStringLiteral("right"), false);
    program.click(program.item("userLoginButton"));
    QTRY_VERIFY(UserLogin::getInstance()->getIsLogin());
    QTRY_VERIFY(!program.item("userLoginPanel")->isVisible());
    const QJsonObject last = server.requests().last();
    QCOMPARE(last.value("path").toString(), QString("/login.do"));
    QVERIFY(last.value("body").toString().contains("\"right\""));
}

void TestWebServicePanels::accountSiteLinksOpenInTheBrowser_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("pages");
    QTest::newRow("web site") << "https://127.0.0.1/account/" << "https://127.0.0.1/account/";
    QTest::newRow("without the last slash") << "http://127.0.0.1:9/account" << "http://127.0.0.1:9/account/";
    QTest::newRow("a file is not opened") << "file:///etc/" << "";
    QTest::newRow("nor a program") << "javascript:alert(1)/" << "";
}

// The panel's two links open the account site's register and login pages
// in the browser; a setting that names no web site shows no links.
void TestWebServicePanels::accountSiteLinksOpenInTheBrowser()
{
    QFETCH(QString, site);
    QFETCH(QString, pages);
    ConfigSet::getInstance()->setGlobalConfParaS(WebServiceSettings::loginSiteKey, site);
    browser.opened.clear();
    program.chooseFromMenu("accountMenu", "signInItem");
    QTRY_VERIFY(program.item("userLoginPanel")->isVisible());
    QQuickItem* signUp = program.item("userLoginRegister");
    QQuickItem* forgot = program.item("userLoginForgot");
    QVERIFY(signUp && forgot);
    if (pages.isEmpty()) {
        QVERIFY(program.frames(2));
        QVERIFY(!signUp->isVisible() && !forgot->isVisible());
    } else {
        program.click(signUp);
        QTRY_COMPARE(browser.opened.size(), 1);
        QCOMPARE(browser.opened.last(), QUrl(pages + "register"));
        program.click(forgot);
        QTRY_COMPARE(browser.opened.size(), 2);
        QCOMPARE(browser.opened.last(), QUrl(pages + "login"));
        program.shot(QStringLiteral("sign-in-links.png"));
    }
    program.click(program.item("userLoginClose"));
    QTRY_VERIFY(!program.item("userLoginPanel")->isVisible());
    QVERIFY(browser.opened.size() == (pages.isEmpty() ? 0 : 2));
}

void TestWebServicePanels::checkForUpdatesFromTheAccountMenu()
{
    program.chooseFromMenu("accountMenu", "checkUpdateItem");
    QTRY_VERIFY(program.item("checkUpdatePanel")->isVisible());
    QTRY_COMPARE(program.item("checkUpdateInfo")->property("text").toString(),
                 QString("Detected a new version of VOLMIRAXv2.0.0. Is it updated immediately?"));
    QVERIFY(program.item("checkUpdateDownload")->isVisible());
    program.shot(QStringLiteral("update-found.png"));
    program.click(program.item("checkUpdateClose"));
    QTRY_VERIFY(!program.item("checkUpdatePanel")->isVisible());
}

// An advert that was fetched (its picture in the configuration folder) is
// shown while the services are on, until the user closes it.
void TestWebServicePanels::advertWhileServicesAreOn()
{
    QImage picture(240, 80, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 160));
    QVERIFY(picture.save(ConfigSet::getInstance()->getPath(4, "advert.png")));
    NetAdvert* advert = NetAdvert::getInstance();
    advert->setLinkUrl(QStringLiteral("https://127.0.0.1/offer"));
    advert->setNetAdvertObjectName(QStringLiteral("advert-1"));
    QQuickItem* banner = program.item("advertBanner");
    QVERIFY(banner);
    QTRY_VERIFY(banner->isVisible());
    QTRY_VERIFY(program.item("advertPicture")->property("status").toInt() == 1); // Image.Ready
    const QImage shown = program.shot(QStringLiteral("advert.png"));
    const QPointF centre = banner->mapToScene(QPointF(banner->width() / 2, banner->height() / 2));
    QCOMPARE(shown.pixelColor(centre.toPoint()), QColor(200, 40, 160));

    // Off, nothing of the services is shown.
    program.chooseFromMenu("accountMenu", "webServicesItem");
    QTRY_VERIFY(!banner->isVisible());
    program.chooseFromMenu("accountMenu", "webServicesItem");
    QTRY_VERIFY(banner->isVisible());
    program.click(program.item("advertClose"));
    QTRY_VERIFY(!banner->isVisible());
}

// What the maker's feature switches set: the repair entry of the Mesh menu
// and the link to the other edition in the top bar.
void TestWebServicePanels::featureSwitchesReachTheWindow()
{
    QQuickItem* repair = program.item("checkModelItem");
    QVERIFY(repair);
    QQuickItem* meshTitle = program.item("meshMenu");
    QObject* meshMenu = meshTitle->property("menu").value<QObject*>();
    QVERIFY(meshMenu);
    QQuickItem* tools = program.item("meshToolsItem");
    // The menu itself, not one of its entries, says whether it is open: the
    // title is clicked again only once the dismissing click has closed it.
    const auto menuClosed = [meshMenu] {
        return !meshMenu->property("opened").toBool() && !meshMenu->property("visible").toBool();
    };
    ConfigSet::getInstance()->setSoftwareIsShowRepairModule(false);
    program.click(meshTitle);
    QTRY_VERIFY(meshMenu->property("opened").toBool() && tools->isVisible());
    QVERIFY(!repair->isVisible());
    program.dismissMenu();
    QTRY_VERIFY(menuClosed());
    ConfigSet::getInstance()->setSoftwareIsShowRepairModule(true);
    program.click(meshTitle);
    QTRY_VERIFY2(meshMenu->property("opened").toBool() && tools->isVisible(), "the second click opened no menu");
    QTRY_VERIFY2(repair->isVisible() && repair->height() > 0, "the open menu hides the repair entry");
    program.dismissMenu();
    QTRY_VERIFY(menuClosed());

    QQuickItem* pro = program.item("proEditionLink");
    QVERIFY(pro);
    QVERIFY(!pro->isVisible());
    PcInfo::getInstance()->setIsProUIshow(true);
    QTRY_VERIFY(pro->isVisible());
    program.click(pro);
    QTRY_VERIFY(program.item("checkUpdatePanel")->isVisible());
    program.click(program.item("checkUpdateClose"));
    PcInfo::getInstance()->setIsProUIshow(false);
    QTRY_VERIFY(!pro->isVisible());
}

void TestWebServicePanels::usageReportsAreTheUsersChoice()
{
    GlobalPara* settings = GlobalPara::getInstance();
    const bool before = settings->getEnableFeedBack();
    program.chooseFromMenu("accountMenu", "feedbackItem");
    QTRY_COMPARE(settings->getEnableFeedBack(), !before);
    program.chooseFromMenu("accountMenu", "feedbackItem");
    QTRY_COMPARE(settings->getEnableFeedBack(), before);
}

QTEST_MAIN(TestWebServicePanels)
#include "tst_WebServicePanels.moc"
