#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "net/CheckUpdate.h"
#include "net/UserLogin.h"
#include "net/WebServiceSettings.h"
#include "net/support/LocalWebService.h"
#include "settings/ConfigSet.h"
#include "startup/ProgramStart.h"

#include <memory>

// The account and update panels as a user meets them in the real program,
// against a local HTTPS server: with the services off the start sends
// nothing; the Account menu turns them on, signs in with a wrong and then
// the right password, and checks for updates.
class TestWebServicePanels : public QObject
{
    Q_OBJECT
public:
    TestWebServicePanels();

private slots:
    void initTestCase();
    void cleanupTestCase();
    void signInFromTheAccountMenu();
    void checkForUpdatesFromTheAccountMenu();

private:
    QQuickItem* item_(const char* name) const;
    void click_(QQuickItem* item);
    void chooseFromAccountMenu_(const char* entry);
    void typeInto_(QQuickItem* field, const QByteArray& text);
    QImage shot_(const QString& name);

    QTemporaryDir home;
    LocalWebService server;
    std::unique_ptr<ProgramStart> program;
    QQuickWindow* window = nullptr;
};

TestWebServicePanels::TestWebServicePanels()
{
    for (const char* kind : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(kind, home.filePath(kind).toUtf8());
}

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

    static QByteArray programPath("VOLMIRAX");
    static char* argv[] = {programPath.data(), nullptr};
    program = std::make_unique<ProgramStart>();
    QVERIFY(program->start(1, argv, 1.0f));
    window = program->window();
    QVERIFY(window);
    window->resize(1400, 860);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Off until the user turns them on: the start asked nothing.
    QTest::qWait(500);
    QVERIFY(server.requests().isEmpty());
}

void TestWebServicePanels::cleanupTestCase()
{
    if (program)
        program->shutdown();
}

namespace {
QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}
} // namespace

QQuickItem* TestWebServicePanels::item_(const char* name) const
{
    if (QQuickItem* found = window->findChild<QQuickItem*>(QString::fromLatin1(name)))
        return found;
    return findItem(window->contentItem(), QString::fromLatin1(name));
}

void TestWebServicePanels::click_(QQuickItem* item)
{
    QVERIFY(item);
    QTRY_VERIFY(item->isVisible() && item->isEnabled() && item->width() > 0);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void TestWebServicePanels::chooseFromAccountMenu_(const char* entry)
{
    click_(item_("accountMenu"));
    QQuickItem* choice = item_(entry);
    QVERIFY(choice);
    QTRY_VERIFY(choice->isVisible() && choice->opacity() == 1.0);
    click_(choice);
}

void TestWebServicePanels::typeInto_(QQuickItem* field, const QByteArray& text)
{
    click_(field);
    QTRY_VERIFY(field->hasActiveFocus());
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    for (const char c : text)
        QTest::keyClick(window, c);
}

QImage TestWebServicePanels::shot_(const QString& name)
{
    const QImage image = window->grabWindow();
    const QString folder = qEnvironmentVariable("VOLMIRAX_TEST_SNAPSHOT_DIR");
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(name));
    return image;
}

void TestWebServicePanels::signInFromTheAccountMenu()
{
    chooseFromAccountMenu_("webServicesItem");
    QTRY_COMPARE(ConfigSet::getInstance()->getGlobalConfParaS(WebServiceSettings::enabledKey), QString("1"));
    chooseFromAccountMenu_("signInItem");
    QTRY_VERIFY(item_("userLoginPanel")->isVisible());

    server.answer("/login.do", R"({"code":"100003","messages":{"field":"password","message":" is wrong"}})");
    typeInto_(item_("userLoginAccount"), "maker");
    typeInto_(item_("userLoginPassword"), "wrong");
    click_(item_("userLoginButton"));
    QTRY_COMPARE_WITH_TIMEOUT(UserLogin::getInstance()->getLoginStatusInfo(), QString("password is wrong"), 10000);
    QVERIFY(!UserLogin::getInstance()->getIsLogin());
    shot_(QStringLiteral("sign-in-refused.png"));

    server.answer("/login.do", R"({"code":"000000"})");
    typeInto_(item_("userLoginPassword"), "right");
    click_(item_("userLoginButton"));
    QTRY_VERIFY_WITH_TIMEOUT(UserLogin::getInstance()->getIsLogin(), 10000);
    QTRY_VERIFY(!item_("userLoginPanel")->isVisible());
    const QJsonObject last = server.requests().last();
    QCOMPARE(last.value("path").toString(), QString("/login.do"));
    QVERIFY(last.value("body").toString().contains("\"right\""));
}

void TestWebServicePanels::checkForUpdatesFromTheAccountMenu()
{
    chooseFromAccountMenu_("checkUpdateItem");
    QTRY_VERIFY(item_("checkUpdatePanel")->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(item_("checkUpdateInfo")->property("text").toString(),
                              QString("Detected a new version of VOLMIRAXv2.0.0. Is it updated immediately?"), 10000);
    QVERIFY(item_("checkUpdateDownload")->isVisible());
    shot_(QStringLiteral("update-found.png"));
    click_(item_("checkUpdateClose"));
    QTRY_VERIFY(!item_("checkUpdatePanel")->isVisible());
}

QTEST_MAIN(TestWebServicePanels)
#include "tst_WebServicePanels.moc"
