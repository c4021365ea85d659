/*
 * Drives UserLogin end to end against a LocalWebService, with MemorySecrets standing where the
 * system keyring would be. Each test sets the server's next answer, lets UserLogin send its
 * request, waits for the status text, then checks the account file, the keyring map and the
 * recorded requests. The tests share one home directory, one server and one keyring, and Qt Test
 * runs them in the order declared. That order matters: the account "maker:one" stored by
 * rightPassword() is what later tests find remembered, until withoutRememberingNothingIsKept()
 * clears it.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "net/UserLogin.h"
#include "net/WebServiceSettings.h"
#include "net/support/LocalWebService.h"
#include "net/support/NetTestSupport.h"
#include "settings/ConfigSet.h"

#include <QFile>
#include <QMetaProperty>

#include "platform/ConfigScrambler.h"
#include <QJsonDocument>
#include <QMap>
#include <QTimer>

using namespace NetTestSupport;

namespace {
// A keyring in memory; "unavailable" makes it refuse everything, as a
// system without a keyring does.
class MemorySecrets : public AccountSecretStore
{
public:
    // The answer is settled at the time of the call and copied into the callback, so a later
    // change to the map does not alter it.
    void read(const QString& key, ReadDone done) override
    {
        const bool found = !unavailable && secrets.contains(key);
        const QString secret = secrets.value(key);
        // Delivered from the event loop, never inside read(), so callers meet the same delay as
        // with a real keyring. The timer has no context object: the callback still runs if the
        // asker has been destroyed meanwhile.
        QTimer::singleShot(0, [done, found, secret] { done(found, secret); });
    }
    void write(const QString& key, const QString& secret, WriteDone done) override
    {
        // The map changes at once and only the report is delayed, so a UserLogin destroyed
        // straight after writing still leaves its password here.
        if (!unavailable)
            secrets.insert(key, secret);
        const bool stored = !unavailable;
        QTimer::singleShot(0, [done, stored] { done(stored); });
    }
    void remove(const QString& key) override { secrets.remove(key); }

    QMap<QString, QString> secrets;
    bool unavailable = false;
};
} // namespace

// The account login against a local HTTPS server: right and wrong
// password, a captcha asked for, an expired session at the next start,
// logout; the account file holds no password and only this user reads it.
class TestUserLogin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyWritablePropertyAnnouncesItsChange();
    void emptyFieldsSendNothing();
    void rightPassword();
    void wrongPasswordAsksForCaptcha();
    void nextStartSignsInAndMeetsAnExpiredSession();
    void withoutRememberingNothingIsKept();
    void withoutKeyringThePasswordIsNotKept();
    void logoutWhateverTheCode();

private:
    bool waitForInfo(UserLogin& login, const QString& text);
    // The file's text, and the bytes as stored.
    QByteArray loginFile() const;
    QByteArray storedLoginFile() const;

    QTemporaryDir home;
    LocalWebService server;
    // Shared by the UserLogin objects of all tests, so that a second object finds what the first
    // one stored, as a restarted program would.
    std::shared_ptr<MemorySecrets> secrets = std::make_shared<MemorySecrets>();
};

void TestUserLogin::initTestCase()
{
    // Set before this test first asks for ConfigSet, so that a configuration folder looked up
    // through this variable lies in the temporary directory and not in the user's own.
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QString why;
    QVERIFY2(server.start(LocalWebService::subjectName, &why), qPrintable(why));
    ConfigSet* settings = ConfigSet::getInstance();
    // The server has to be running by now, because the address and the certificate file are read
    // from it.
    settings->setGlobalConfParaS(WebServiceSettings::enabledKey, "1");
    settings->setGlobalConfParaS(WebServiceSettings::caFileKey, server.caFile());
    settings->setGlobalConfParaS(WebServiceSettings::subjectNameKey, LocalWebService::subjectName);
    settings->setGlobalConfParaS(WebServiceSettings::issuerUnitKey, LocalWebService::issuerUnit);
    settings->setGlobalConfParaS(WebServiceSettings::accountBaseKey, server.baseUrl());
    server.answer("/verify/kaptcha/login.do", "JPEGDATA");
}

// Returns a bool instead of using QVERIFY inside, since a failing QVERIFY would only leave this
// helper and not the test. Callers wrap it in QVERIFY; on a timeout the text last shown is logged.
bool TestUserLogin::waitForInfo(UserLogin& login, const QString& text)
{
    if (waitUntil([&] { return login.getLoginStatusInfo() == text; }))
        return true;
    qWarning() << "login shows" << login.getLoginStatusInfo();
    return false;
}

// A file that cannot be opened reads as empty, so a check that some text is present fails on a
// missing file.
QByteArray TestUserLogin::storedLoginFile() const
{
    QFile file(ConfigSet::getInstance()->getPath(4, "userLogin.cfg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Running the scrambling over the stored bytes gives back the plain text. It works in place on
// this copy; the file stays as it is.
QByteArray TestUserLogin::loginFile() const
{
    QByteArray text = storedLoginFile();
    scrambleConfigBytes(text);
    return text;
}

// The login panel binds its fields to these: a write that stays silent
// leaves the panel showing the old value.
void TestUserLogin::everyWritablePropertyAnnouncesItsChange()
{
    UserLogin login(secrets);
    const QMetaObject* meta = login.metaObject();
    int checked = 0;
    // Starting at propertyOffset() leaves out inherited properties such as objectName.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.isWritable())
            continue;
        QVERIFY2(property.hasNotifySignal(), property.name());
        const QVariant before = property.read(&login);
        // The new value must differ from the old, or a setter may rightly stay silent: true
        // becomes false, and "maker" becomes "makerchanged". A writable property that is neither a
        // bool nor text needs a case of its own here.
        const QVariant changed = before.type() == QVariant::Bool ? QVariant(!before.toBool())
                                                                 : QVariant(before.toString() + "changed");
        // The leading "2" is the code the SIGNAL() macro puts before a signature; QSignalSpy needs
        // it when given a name built at run time.
        QSignalSpy announced(&login, QByteArray("2") + property.notifySignal().methodSignature());
        QVERIFY(property.write(&login, changed));
        QCOMPARE(property.read(&login), changed);
        QVERIFY2(announced.count() == 1, property.name());
        ++checked;
    }
    // Without this the test would pass even if the loop had found nothing to check.
    QVERIFY(checked > 0);
}

void TestUserLogin::emptyFieldsSendNothing()
{
    UserLogin login(secrets);
    server.clearRequests();
    login.doOperation("login", QString());
    QCOMPARE(login.getLoginStatusInfo(), QString("Account and password numbers cannot be empty!"));
    QVERIFY(!login.getIsLogin());
    // Something that must not happen cannot be waited for, so a request gets 200 ms of running
    // event loop in which to show up.
    QTest::qWait(200);
    QVERIFY(server.requests().isEmpty());
}

void TestUserLogin::rightPassword()
{
    server.answer("/login.do", R"({"code":"000000"})");
    UserLogin login(secrets);
    login.setAccount("maker:one");
    login.setPasswd("s3cret pass");
    login.setVisible(true);
    server.clearRequests();
    login.doOperation("login", QString());
    // No event loop has run since doOperation(), so this text must be set within the call itself,
    // before any answer.
    QCOMPARE(login.getLoginStatusInfo(), QString("Loging ... ..."));
    QVERIFY(waitForInfo(login, "login successful"));
    QVERIFY(login.getIsLogin());
    QVERIFY(!login.getVisible());
    const QJsonObject body =
        QJsonDocument::fromJson(server.requests().first().value("body").toString().toUtf8()).object();
    QCOMPARE(body.value("account").toString(), QString("maker:one"));
    QCOMPARE(body.value("password").toString(), QString("s3cret pass"));
    QVERIFY(!body.contains("captcha"));
    // The file names the account, never the password, and is this user's alone.
    // Stored scrambled: its text does not read in an editor.
    const QByteArray stored = storedLoginFile();
    QVERIFY(!stored.contains("account"));
    QVERIFY(!stored.contains("maker:one"));
    const QByteArray file = loginFile();
    QVERIFY(file.contains("account:maker:one\n"));
    QVERIFY(file.contains("loginStatus:1\n"));
    QVERIFY(!file.contains("s3cret"));
    // Only the group and other bits are compared: a file with mode 0600 gives an empty set, while
    // 0640 would leave ReadGroup and fail.
    const QFile::Permissions others = QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther;
    QCOMPARE(QFile(ConfigSet::getInstance()->getPath(4, "userLogin.cfg")).permissions() & others,
             QFile::Permissions());
    // The keyring key is "account:" followed by the account name, so the colon inside "maker:one"
    // stays part of the name.
    QCOMPARE(secrets->secrets.value("account:maker:one"), QString("s3cret pass"));
}

void TestUserLogin::wrongPasswordAsksForCaptcha()
{
    // The status text is the field and the message joined as they come, "password" + " is wrong",
    // which is why the message starts with a space.
    server.answer("/login.do",
                  R"({"code":"100003","messages":{"field":"password","message":" is wrong"},"needVerifyCodee":"1"})");
    UserLogin login(secrets);
    // No account is set here: it comes from the file rightPassword() left behind.
    login.setPasswd("wrong");
    QSignalSpy captcha(&login, &UserLogin::verifyCodeObjectName_Notify);
    login.currentOperation = "login";
    login.doOperation("login", QString());
    QVERIFY(waitForInfo(login, "password is wrong"));
    QVERIFY(!login.getIsLogin());
    // The picture comes from a request of its own and may arrive after the status text, so the
    // file is read only once the signal has come.
    QVERIFY(waitUntil([&] { return !captcha.isEmpty(); }));
    QVERIFY(login.getVerifyCodeVisible());
    QFile image(ConfigSet::getInstance()->getPath(4, "verifyCode.jpeg"));
    QVERIFY(image.open(QIODevice::ReadOnly));
    QCOMPARE(image.readAll(), QByteArray("JPEGDATA"));
    QVERIFY(loginFile().contains("loginStatus:0\n"));
}

void TestUserLogin::nextStartSignsInAndMeetsAnExpiredSession()
{
    // The remembered account signs in by itself; the service says the
    // session has run out.
    server.answer("/login.do", R"({"code":"100010","messages":{"message":"session expired"}})");
    {
        // The refused login before this left loginStatus:0 in the file; the remembered account is
        // tried all the same.
        UserLogin first(secrets);
        // It signs in by itself too; let that answer come first.
        QVERIFY(waitForInfo(first, "session expired"));
        first.setPasswd("s3cret pass");
        first.writeAccountPasswd();
    }
    server.clearRequests();
    UserLogin login(secrets);
    // The keyring answers after the panel may already show the fields.
    QSignalSpy passwordShown(&login, &UserLogin::passwd_Notify);
    // The account is there as soon as the object is built, while the password needs a turn of the
    // event loop. That is why the spy above, made after the constructor, still catches its signal.
    QCOMPARE(login.getAccount(), QString("maker:one"));
    QVERIFY(waitForInfo(login, "session expired"));
    QVERIFY(!login.getIsLogin());
    QCOMPARE(login.getPasswd(), QString("s3cret pass"));
    QCOMPARE(passwordShown.count(), 1);
    // One request in all: an expired session is not followed by another attempt.
    QCOMPARE(server.requests().size(), 1);
}

void TestUserLogin::withoutRememberingNothingIsKept()
{
    server.answer("/login.do", R"({"code":"000000"})");
    UserLogin login(secrets);
    login.setBRememberMe(false);
    login.setPasswd("another");
    login.doOperation("login", QString());
    QVERIFY(waitForInfo(login, "login successful"));
    QVERIFY(loginFile().startsWith("account:\nbRememberMe:0\n"));
    // Turning remembering off also has to remove the password that earlier logins put in the
    // keyring.
    QVERIFY(!secrets->secrets.contains("account:maker:one"));
    // The next start does not sign in.
    server.clearRequests();
    UserLogin next(secrets);
    QTest::qWait(300);
    QVERIFY(server.requests().isEmpty());
    QVERIFY(!next.getIsLogin());
}

void TestUserLogin::withoutKeyringThePasswordIsNotKept()
{
    // From here reads find nothing and writes report failure, yet the login itself must still
    // succeed.
    secrets->unavailable = true;
    server.answer("/login.do", R"({"code":"000000"})");
    UserLogin login(secrets);
    login.setAccount("plain");
    login.setBRememberMe(true);
    login.setPasswd("kept nowhere");
    login.doOperation("login", QString());
    QVERIFY(waitForInfo(login, "login successful"));
    QVERIFY(!loginFile().contains("kept nowhere"));
    server.clearRequests();
    UserLogin next(secrets);
    QSignalSpy loaded(&next, &UserLogin::rememberedAccountLoaded);
    // This signal comes even when the keyring had no password to give, so it marks the end of
    // loading without a fixed wait.
    QVERIFY(waitUntil([&] { return !loaded.isEmpty(); }));
    QVERIFY(next.getPasswd().isEmpty());
    QVERIFY(server.requests().isEmpty());
    secrets->unavailable = false;
}

void TestUserLogin::logoutWhateverTheCode()
{
    // A code other than the "000000" of a successful login: the user ends up signed out whatever
    // the service replies.
    server.answer("/out.do", R"({"code":"999999"})");
    UserLogin login(secrets);
    login.setIsLogin(true);
    login.currentOperation = "logout";
    login.doOperation("logout", QString());
    QVERIFY(waitForInfo(login, "logout successful"));
    QVERIFY(!login.getIsLogin());
}

// The .moc file is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestUserLogin)
#include "tst_UserLogin.moc"
