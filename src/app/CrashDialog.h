#pragma once

#include <QObject>
#include <QString>

#include "settings/CrashReportPort.h"

// Shows a fatal condition to the user; with kind 1, doAction ends the program.
class CrashDialog : public QObject, public CrashReportPort
{
    Q_OBJECT
    Q_PROPERTY(QString crashInfo READ getCrashInfo NOTIFY crashInfoSig)
    Q_PROPERTY(bool crashVisible READ getCrashVisible WRITE setCrashVisible NOTIFY crashVisibleSig)
public:
    static CrashDialog* getInstance();

    void show(const QString& text, int kind) override;

    QString getCrashInfo() const { return crashInfo; }
    bool getCrashVisible() const { return crashVisible; }
    void setCrashVisible(bool visible);
    int getKind() const { return kind; }

    Q_INVOKABLE void doAction();

signals:
    void crashInfoSig();
    void crashVisibleSig();

private:
    CrashDialog() = default;

    QString crashInfo = "not initial";
    bool crashVisible = false;
    int kind = 0;
};
