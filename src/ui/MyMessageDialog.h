#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "settings/MessagePort.h"

// The one message box of the program; its properties drive the view's
// message window. It shows one message at a time. A new message replaces a
// shown one that awaits no answer (an error, a note without handler, or a
// question already answered), dropping its handlers unrun; while a question
// still awaits its answer, new messages wait in line and are shown, in
// order, once the view has hidden the box. GUI thread only.
//
// The view hides the box itself (writes visible = false) and then calls the
// answer invokable; answering neither hides the box nor drops the handlers.
class MyMessageDialog : public QObject, public MessagePort
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ getVisible WRITE setVisible NOTIFY visible_Notify)
    Q_PROPERTY(QString title READ getTitle WRITE setTitle NOTIFY title_Notify)
    Q_PROPERTY(QString message READ getMessage WRITE setMessage NOTIFY message_Notify)
    Q_PROPERTY(QString type READ getType WRITE setType NOTIFY type_Notify)
    Q_PROPERTY(QString btn1Text READ getBtn1Text WRITE setBtn1Text NOTIFY btn1Text_Notify)
    Q_PROPERTY(QString btn2Text READ getBtn2Text WRITE setBtn2Text NOTIFY btn2Text_Notify)
    Q_PROPERTY(QString btn3Text READ getBtn3Text WRITE setBtn3Text NOTIFY btn3Text_Notify)
public:
    using LinkHandler = std::function<void(const QString&)>;

    static MyMessageDialog* getInstance();

    bool showError(const QString& title, const QString& message) override;
    bool showInfo(const QString& title, const QString& message, Handler close, void* userValue) override;
    bool showInfo(const QString& title, const QString& message) { return showInfo(title, message, nullptr, nullptr); }
    bool showQuestion(const QString& title, const QString& message, Handler accept, void* userValue) override;
    bool showYesNo(const QString& title, const QString& message, Handler accept, Handler reject, Handler close,
                   void* userValue) override;
    bool showYesNo(const QString& title, const QString& message, Handler accept, Handler reject,
                   void* userValue) override;
    bool showYesNoCancel(const QString& title, const QString& message, Handler accept, Handler reject,
                         void* userValue) override;
    // Drops every handler of the shown message and its user value.
    void clearCallbacks();

    // Canned messages.
    void showNoPluginInFolder() override;
    void showUnsupportedSuffix(const QString& suffix) override;
    Q_INVOKABLE bool textInputError();
    bool askQuit(Handler accept, void* userValue) override;
    bool askDeleteSupport(Handler accept, void* userValue) override;
    bool askFactorySetting(Handler accept, void* userValue) override;
    bool askOutOfBounds(Handler accept, void* userValue) override;

    bool getVisible() const { return visible; }
    void setVisible(bool value);
    QString getTitle() const { return title; }
    void setTitle(const QString& value);
    QString getMessage() const { return message; }
    void setMessage(const QString& value);
    QString getType() const { return type; }
    void setType(const QString& value);
    // Button captions; the view shows "Yes", "No" and "Cancel" while empty.
    QString getBtn1Text() const { return btn1Text; }
    void setBtn1Text(const QString& value) override;
    QString getBtn2Text() const { return btn2Text; }
    void setBtn2Text(const QString& value) override;
    QString getBtn3Text() const { return btn3Text; }
    void setBtn3Text(const QString& value) override;

    // Messages waiting for the shown question to be answered.
    int pendingCount() const { return pending.size(); }

    Q_INVOKABLE void link(QString url);
    Q_INVOKABLE void accept();
    Q_INVOKABLE void reject();
    Q_INVOKABLE void closeFun();

signals:
    void visible_Notify();
    void title_Notify();
    void message_Notify();
    void type_Notify();
    void btn1Text_Notify();
    void btn2Text_Notify();
    void btn3Text_Notify();

private:
    // One message as a show operation asked for it, with the captions that
    // were set for it.
    struct Message
    {
        QString title;
        QString message;
        QString type;
        Handler accept;
        Handler reject;
        Handler close;
        void* userValue = nullptr;
        QString captions[3];
    };

    MyMessageDialog() = default;
    bool show_(Message next);
    void present_(const Message& next);
    bool awaitsAnswer_() const;
    void setCaptions_(const QString (&captions)[3]);
    void showNextPending_();
    void run_(const Handler& handler);

    bool visible = false;
    QString title;
    QString message;
    QString type;
    QString btn1Text;
    QString btn2Text;
    QString btn3Text;
    LinkHandler linkHandler;
    Handler acceptHandler;
    Handler rejectHandler;
    Handler closeHandler;
    void* userValue = nullptr;

    // The captions the shown message was shown with.
    QString shownCaptions[3];
    // A caption was written since the shown message was shown.
    bool captionWritten[3] = {false, false, false};
    // An answer invokable ran for the shown message.
    bool answered = false;
    bool nextScheduled = false;
    QList<Message> pending;
};
