#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "settings/MessagePort.h"

// The one message box of the program. It holds one message at a time; a new
// message replaces the shown one and drops its answer handlers unrun.
class MyMessageDialog : public QObject, public MessagePort
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ getVisible WRITE setVisible NOTIFY visible_Notify)
    Q_PROPERTY(QString title READ getTitle WRITE setTitle NOTIFY title_Notify)
    Q_PROPERTY(QString message READ getMessage WRITE setMessage NOTIFY message_Notify)
    Q_PROPERTY(QString type READ getType WRITE setType NOTIFY type_Notify)
    Q_PROPERTY(QString btn1Text READ getBtn1Text WRITE setBtn1Text NOTIFY btn1Text_Notify)
public:
    static MyMessageDialog* getInstance();

    bool showError(const QString& title, const QString& message) override;
    void showUnsupportedSuffix(const QString& suffix) override;
    // The reject handler also answers the title-bar close.
    bool showYesNo(const QString& title, const QString& message, Handler accept, Handler reject,
                   void* userValue) override;
    // Cancel and the title-bar close run neither handler.
    bool showYesNoCancel(const QString& title, const QString& message, Handler accept, Handler reject,
                         void* userValue) override;
    // Asks whether supports may be removed; accept runs only on acceptance.
    bool askDeleteSupport(Handler accept, void* userValue) override;
    // The handler answers the title-bar close only.
    bool showInfo(const QString& title, const QString& message, Handler close, void* userValue) override;
    void clearCallbacks();

    bool getVisible() const { return visible; }
    void setVisible(bool value);
    QString getTitle() const { return title; }
    void setTitle(const QString& value);
    QString getMessage() const { return message; }
    void setMessage(const QString& value);
    QString getType() const { return type; }
    void setType(const QString& value);
    // Caption of the accept button; the view shows "Yes" while it is empty.
    QString getBtn1Text() const { return btn1Text; }
    void setBtn1Text(const QString& value) override;

    Q_INVOKABLE void accept();
    Q_INVOKABLE void reject();
    Q_INVOKABLE void closeFun();

signals:
    void visible_Notify();
    void title_Notify();
    void message_Notify();
    void type_Notify();
    void btn1Text_Notify();

private:
    MyMessageDialog() = default;
    void present_(const QString& title, const QString& message, const QString& type);
    void run_(const Handler& handler);

    bool visible = false;
    QString title;
    QString message;
    QString type;
    QString btn1Text;
    Handler acceptHandler;
    Handler rejectHandler;
    Handler closeHandler;
    void* userValue = nullptr;
};
