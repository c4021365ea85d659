#pragma once

#include "jobs/Job.h"
#include "net/SharedFolderTarget.h"

#include <QSharedPointer>
#include <QStringList>

#include <atomic>
#include <memory>

// Sends a slice file to a printer that takes files through its shared
// folder: saves it in the configuration folder, reaches the share, copies
// the file there on the job thread, and asks whether to print.
class SmabaSharedFolder : public Job
{
    Q_OBJECT
    Q_PROPERTY(float progress READ getProgress WRITE setProgressValue NOTIFY progress_Notify)
    Q_PROPERTY(QString info READ getInfo WRITE setInfo NOTIFY info_Notify)
    Q_PROPERTY(QString userName READ getUserName WRITE setUserName NOTIFY userName_Notify)
    Q_PROPERTY(QString passWord READ getPassWord WRITE setPassWord NOTIFY passWord_Notify)
    Q_PROPERTY(bool rememberMe READ getRememberMe WRITE setRememberMe NOTIFY rememberMe_Notify)
    Q_PROPERTY(QStringList ipAddress READ getIpAddress WRITE setIpAddress NOTIFY ipAddress_Notify)
public:
    static QSharedPointer<SmabaSharedFolder> getInstance();
    explicit SmabaSharedFolder(std::unique_ptr<SharedFolderTarget> target);

    float getProgress() const { return progressValue; }
    void setProgressValue(float value);
    QString getInfo() const { return info; }
    void setInfo(const QString& text);
    QString getUserName() const { return userName; }
    void setUserName(const QString& name);
    QString getPassWord() const { return passWord; }
    void setPassWord(const QString& password);
    bool getRememberMe() const { return rememberMe; }
    void setRememberMe(bool remember);
    QStringList getIpAddress() const { return ipAddress; }
    void setIpAddress(const QStringList& parts);

    Q_INVOKABLE void startTransferFile(QString fileName);
    Q_INVOKABLE void set_ip(QVariantList data);
    Q_INVOKABLE void writePrinterAddress();

    void exec() override;

    QString shareFolder() const { return shareRoot; }

public slots:
    void SmabaSharedFolderDone(Job* job);

signals:
    void progress_Notify();
    void info_Notify();
    void userName_Notify();
    void passWord_Notify();
    void rememberMe_Notify();
    void ipAddress_Notify();

private:
    void readPrinterAddress_();
    bool copyFile_(const QString& source, const QString& targetFolder);

    std::unique_ptr<SharedFolderTarget> target;
    float progressValue = 0;
    QString info;
    QString userName;
    QString passWord;
    bool rememberMe = false;
    QStringList ipAddress;
    QString localFilePath;
    QString sendFileName;
    QString addressFilePath;
    QString shareRoot;
    QString copiedPath;
};
