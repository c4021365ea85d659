#include "net/UserLogin.h"

#include "net/ConfigLineFile.h"
#include "net/NetLog.h"
#include "net/WebServiceJson.h"
#include "net/WebServiceSettings.h"
#include "settings/ConfigSet.h"

#include <QDebug>
#include <QRandomGenerator>

using namespace WebServiceJson;

int UserLogin::verifyCodeCounter = 0;

UserLogin* UserLogin::getInstance()
{
    static UserLogin* service = new UserLogin(AccountSecretStore::keyring());
    return service;
}

UserLogin::UserLogin(std::shared_ptr<AccountSecretStore> store)
    : NetworkBase(QStringLiteral("userLogin")), secrets(std::move(store))
{
    ConfigSet* settings = ConfigSet::getInstance();
    loginFilePath = settings->getPath(ConfigSet::configFolderKind, QStringLiteral("userLogin.cfg"));
    verifyCodeFilePath = settings->getPath(ConfigSet::configFolderKind, QStringLiteral("verifyCode.jpeg"));
    loadRememberedAccount();
}

QString UserLogin::secretKey_() const
{
    return QStringLiteral("account:") + account;
}

QString UserLogin::getVerifyCodePath() const
{
    return QStringLiteral("file:///") + verifyCodeFilePath;
}

QString UserLogin::getLoginURLBase() const
{
    return WebServiceSettings::loginSite();
}

// The fields and the check box are bound to these: a change from the panel,
// a test or the keyring's late answer must reach them.
void UserLogin::setAccount(const QString& text)
{
    if (account == text)
        return;
    account = text;
    emit account_Notify();
}

void UserLogin::setPasswd(const QString& text)
{
    if (passwd == text)
        return;
    passwd = text;
    emit passwd_Notify();
}

void UserLogin::setBRememberMe(bool remember)
{
    if (bRememberMe == remember)
        return;
    bRememberMe = remember;
    emit bRememberMe_Notify();
}

void UserLogin::setVisible(bool shown)
{
    visible = shown;
    emit visible_Notify();
}

void UserLogin::setIsLogin(bool signedIn)
{
    isLogin = signedIn;
    loginStatus = signedIn;
    emit isLogin_Notify();
}

void UserLogin::setLoginStatusInfo(QString info)
{
    loginStatusInfo = info;
    emit loginStatusInfo_Notify();
}

void UserLogin::loadRememberedAccount()
{
    const ConfigLineFile::Lines lines = ConfigLineFile::read(loginFilePath);
    storedAccount = ConfigLineFile::value(lines, QStringLiteral("account"));
    setAccount(storedAccount);
    const QString remember = ConfigLineFile::value(lines, QStringLiteral("bRememberMe"));
    if (!remember.isEmpty()) {
        storedRememberMe = remember.toInt() != 0;
        setBRememberMe(storedRememberMe);
    }
    loginStatus = ConfigLineFile::value(lines, QStringLiteral("loginStatus")).toInt() != 0;
    if (account.isEmpty() || !bRememberMe) {
        setIsLogin(false);
        emit rememberedAccountLoaded();
        return;
    }
    secrets->read(secretKey_(), [this](bool found, const QString& secret) {
        if (found && !secret.isEmpty()) {
            storedPasswd = secret;
            setPasswd(secret);
            if (WebServiceSettings::enabled()) {
                // Signing in again by itself, without a captcha.
                login_(QString());
                emit rememberedAccountLoaded();
                return;
            }
        }
        setIsLogin(false);
        emit rememberedAccountLoaded();
    });
}

void UserLogin::writeAccountPasswd()
{
    storedRememberMe = bRememberMe;
    storedPasswd = passwd;
    storedAccount = account;
    const bool written =
        ConfigLineFile::write(loginFilePath, {{QStringLiteral("account"), bRememberMe ? account : QString()},
                                              {QStringLiteral("bRememberMe"), bRememberMe ? "1" : "0"},
                                              {QStringLiteral("loginStatus"), isLogin ? "1" : "0"}});
    if (!written)
        qCWarning(netLog).noquote() << "the account was not remembered: cannot write" << loginFilePath;
    if (account.isEmpty())
        return;
    if (bRememberMe && !passwd.isEmpty())
        secrets->write(secretKey_(), passwd, [](bool) {});
    else
        secrets->remove(secretKey_());
}

void UserLogin::doOperation(QString operation, QString extra)
{
    if (operation == QLatin1String("login"))
        login_(extra);
    else if (operation == QLatin1String("logout"))
        sendRequest(WebServiceSettings::accountBase() + QStringLiteral("/out.do"), QJsonObject());
}

void UserLogin::login_(const QString& captcha)
{
    if (account.isEmpty() || passwd.isEmpty()) {
        setLoginStatusInfo(tr("Account and password numbers cannot be empty!"));
        setIsLogin(false);
        return;
    }
    QJsonObject body{{"account", account}, {"password", passwd}};
    if (!captcha.isEmpty())
        body.insert(QStringLiteral("captcha"), captcha);
    if (bRememberMe != storedRememberMe || passwd != storedPasswd || account != storedAccount)
        writeAccountPasswd();
    if (sendRequest(WebServiceSettings::accountBase() + QStringLiteral("/login.do"), body))
        setLoginStatusInfo(tr("Loging ... ..."));
}

void UserLogin::requestVerifyCode()
{
    sendRequest(WebServiceSettings::accountBase()
                    + QStringLiteral("/verify/kaptcha/login.do?t=%1").arg(QRandomGenerator::global()->generate()),
                QJsonObject(), verifyCodeFilePath);
}

void UserLogin::handleRecveDat(QJsonObject reply, QByteArray, QString method, QString operation)
{
    if (method == QLatin1String("POST")) {
        loginAnswer_(reply);
        return;
    }
    if (operation == QLatin1String("login")) {
        emit verifyCodePath_Notify();
        verifyCodeVisible = true;
        verifyCodeObjectName = QString::number(verifyCodeCounter++);
        emit verifyCodeObjectName_Notify();
        emit verifyCodeVisible_Notify();
    } else if (operation == QLatin1String("logout")) {
        setIsLogin(false);
        setLoginStatusInfo(tr("logout successful"));
    }
}

void UserLogin::loginAnswer_(const QJsonObject& reply)
{
    bool result = false;
    if (lookupJsonPath(reply, QStringLiteral("code")) == QLatin1String("000000")) {
        verifyCodeVisible = false;
        emit verifyCodeVisible_Notify();
        setLoginStatusInfo(tr("login successful"));
        setVisible(false);
        result = true;
    } else {
        QString message = lookupJsonPath(reply, QStringLiteral("messages"));
        if (message.isEmpty())
            message = lookupJsonPath(reply, QStringLiteral("messages.message"));
        setLoginStatusInfo(lookupJsonPath(reply, QStringLiteral("messages.field")) + message);
        QString need = lookupJsonPath(reply, QStringLiteral("needVerifyCodee"));
        if (need.isEmpty())
            need = lookupJsonPath(reply, QStringLiteral("needCaptcha"));
        if (need.toInt() > 0)
            requestVerifyCode();
    }
    if (result != isLogin || result != loginStatus)
        setSignedIn_(result, true);
}

void UserLogin::setSignedIn_(bool signedIn, bool rewrite)
{
    setIsLogin(signedIn);
    if (rewrite)
        writeAccountPasswd();
}

void UserLogin::handleFail(QString error)
{
    if (isLogin || loginStatus)
        setSignedIn_(false, true);
    setLoginStatusInfo(error);
}
