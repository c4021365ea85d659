#pragma once

#include "net/AccountSecretStore.h"
#include "net/NetworkBase.h"

#include <memory>

// Signs the user in to the maker's account service and out again, fetches
// the captcha image when the service asks for one, and remembers the
// account: its name and state in "userLogin.cfg", its password only in the
// system keyring.
class UserLogin : public NetworkBase
{
    Q_OBJECT
    Q_PROPERTY(QString account READ getAccount WRITE setAccount NOTIFY account_Notify)
    Q_PROPERTY(QString passwd READ getPasswd WRITE setPasswd NOTIFY passwd_Notify)
    Q_PROPERTY(QString verifyCodePath READ getVerifyCodePath NOTIFY verifyCodePath_Notify)
    Q_PROPERTY(QString loginStatusInfo READ getLoginStatusInfo NOTIFY loginStatusInfo_Notify)
    Q_PROPERTY(bool verifyCodeVisible READ getVerifyCodeVisible NOTIFY verifyCodeVisible_Notify)
    Q_PROPERTY(QString verifyCodeObjectName READ getVerifyCodeObjectName NOTIFY verifyCodeObjectName_Notify)
    Q_PROPERTY(bool visible READ getVisible WRITE setVisible NOTIFY visible_Notify)
    Q_PROPERTY(bool isLogin READ getIsLogin WRITE setIsLogin NOTIFY isLogin_Notify)
    Q_PROPERTY(bool bRememberMe READ getBRememberMe WRITE setBRememberMe NOTIFY bRememberMe_Notify)
    Q_PROPERTY(QString loginURLBase READ getLoginURLBase CONSTANT)
public:
    static UserLogin* getInstance();
    // A service with its own keeper of the password (tests, a second start).
    explicit UserLogin(std::shared_ptr<AccountSecretStore> secrets);

    QString getAccount() const { return account; }
    void setAccount(const QString& text);
    QString getPasswd() const { return passwd; }
    void setPasswd(const QString& text);
    QString getVerifyCodePath() const;
    QString getLoginStatusInfo() const { return loginStatusInfo; }
    bool getVerifyCodeVisible() const { return verifyCodeVisible; }
    QString getVerifyCodeObjectName() const { return verifyCodeObjectName; }
    bool getVisible() const { return visible; }
    void setVisible(bool shown);
    bool getIsLogin() const { return isLogin; }
    void setIsLogin(bool signedIn);
    bool getBRememberMe() const { return bRememberMe; }
    void setBRememberMe(bool remember);
    QString getLoginURLBase() const;
    bool getLoginStatus() const { return loginStatus; }

    Q_INVOKABLE void requestVerifyCode();
    Q_INVOKABLE void setLoginStatusInfo(QString info);
    Q_INVOKABLE void writeAccountPasswd();
    void loadRememberedAccount();

public slots:
    void doOperation(QString operation, QString extra) override;
    void handleRecveDat(QJsonObject reply, QByteArray raw, QString method, QString operation) override;
    void handleFail(QString error) override;

signals:
    void account_Notify();
    void passwd_Notify();
    void verifyCodePath_Notify();
    void loginStatusInfo_Notify();
    void verifyCodeVisible_Notify();
    void verifyCodeObjectName_Notify();
    void visible_Notify();
    void isLogin_Notify();
    void bRememberMe_Notify();
    // The remembered account has been read, with its password when kept.
    void rememberedAccountLoaded();

private:
    void login_(const QString& captcha);
    void loginAnswer_(const QJsonObject& reply);
    void setSignedIn_(bool signedIn, bool rewrite);
    QString secretKey_() const;

    std::shared_ptr<AccountSecretStore> secrets;
    QString account;
    QString passwd;
    QString loginStatusInfo;
    bool verifyCodeVisible = false;
    QString verifyCodeObjectName;
    bool visible = false;
    bool isLogin = false;
    bool bRememberMe = true;
    bool loginStatus = false;
    QString storedAccount;
    QString storedPasswd;
    bool storedRememberMe = true;
    QString loginFilePath;
    QString verifyCodeFilePath;
    static int verifyCodeCounter;
};
