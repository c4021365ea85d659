/*
 * Holds the state of the update dialog as properties, each paired with a signal that bindings
 * listen to. The one instance comes from getInstance, since the constructor is private. A request
 * goes out through doOperation, and the reply slots fill the fields that the getters return.
 */
#pragma once

#include "net/NetworkBase.h"

// Asks the update service for the newest version of the program and
// prepares the texts of the update dialog.
class CheckUpdate : public NetworkBase
{
    Q_OBJECT
    Q_PROPERTY(QString releaseNote READ getReleaseNote WRITE setReleaseNote NOTIFY releaseNote_Notify)
    Q_PROPERTY(bool isNewRealease READ getIsNewRealease NOTIFY isNewRealease_Notify)
    Q_PROPERTY(QString downUrl READ getDownUrl NOTIFY downUrl_Notify)
    Q_PROPERTY(bool uiVisible READ getUiVisible WRITE setUiVisible NOTIFY uiVisible_Notify)
    Q_PROPERTY(bool checkAtBoot READ getCheckAtBoot WRITE setCheckAtBoot NOTIFY checkAtBoot_Notify)
    Q_PROPERTY(QString currVersionInfo READ getCurrVersionInfo NOTIFY currVersionInfo_Notify)
public:
    static CheckUpdate* getInstance();

    // Not const: each call reads the note file again and keeps its text in releaseNote.
    QString getReleaseNote();
    void setReleaseNote(const QString& text);
    bool getIsNewRealease() const { return isNewRealease; }
    QString getDownUrl() const { return downUrl; }
    bool getUiVisible() const { return uiVisible; }
    void setUiVisible(bool visible);
    bool getCheckAtBoot() const { return checkAtBoot; }
    void setCheckAtBoot(bool check);
    QString getCurrVersionInfo() const { return currVersionInfo; }

    // The check of the program's start: only when the user wants it.
    void checkAtStart();

public slots:
    void doOperation(QString operation, QString extra) override;
    void handleRecveDat(QJsonObject reply, QByteArray raw, QString method, QString operation) override;
    void handleFail(QString error) override;
    // Changes no data; it only makes bindings fetch the note again, which then follows the current
    // language.
    void retranslate() { emit releaseNote_Notify(); }

signals:
    void releaseNote_Notify();
    void isNewRealease_Notify();
    void downUrl_Notify();
    void uiVisible_Notify();
    void checkAtBoot_Notify();
    void currVersionInfo_Notify();

private:
    CheckUpdate();
    // Private because the property has no WRITE: the text comes only from replies and failures.
    void setCurrVersionInfo_(const QString& text);

    QString releaseNote;
    bool isNewRealease = false;
    QString downUrl;
    bool uiVisible = false;
    // Replaced in the constructor by the stored setting, which also defaults to on.
    bool checkAtBoot = true;
    QString currVersionInfo;
};
