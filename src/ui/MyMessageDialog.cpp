/*
 * Shows one message at a time through notifying properties and queues those that arrive while a
 * question waits. Each show operation builds a Message for show_, which presents it at once or
 * appends it to pending. When the box is hidden, setVisible schedules showNextPending_ on the
 * event loop, and the answer invokables run the stored handler with userValue. Button captions are
 * written before the show call they are meant for, so captionWritten has to tell them from those
 * of the message still on screen.
 */
#include "ui/MyMessageDialog.h"

#include <QMetaObject>

MyMessageDialog* MyMessageDialog::getInstance()
{
    // Created at the first call and never deleted, so no destructor runs at program exit.
    static MyMessageDialog* instance = new MyMessageDialog();
    return instance;
}

// --- showing ----------------------------------------------------------------

bool MyMessageDialog::awaitsAnswer_() const
{
    // A hidden box never counts as waiting, even if its handlers are still stored; they stay until
    // the next message replaces them.
    return visible && !answered && (acceptHandler || rejectHandler || closeHandler);
}

bool MyMessageDialog::show_(Message next)
{
    // The caption setters write straight to the properties, so the current texts are taken as the
    // ones meant for the new message.
    const QString current[3] = {btn1Text, btn2Text, btn3Text};
    for (int i = 0; i < 3; ++i)
        next.captions[i] = current[i];
    if (awaitsAnswer_()) {
        // Replacing the question would drop the answer its asker waits for.
        // Captions written since it was shown belong to the waiting message.
        for (int i = 0; i < 3; ++i)
            if (!captionWritten[i])
                next.captions[i].clear();
        // If the question shows "Save" and a caller then writes "Retry" to the first button, the
        // queued message gets "Retry" and two empty captions, and the box goes back to "Save".
        pending.append(std::move(next));
        // The setters called in here mark captions as written, so the flags must be cleared after
        // this, not before.
        setCaptions_(shownCaptions);
        for (bool& written : captionWritten)
            written = false;
        return true;
    }
    present_(next);
    return true;
}

void MyMessageDialog::present_(const Message& next)
{
    // The old handlers go before the first notify signal, so a slot reacting to the new texts
    // cannot run a handler of the former message.
    clearCallbacks();
    setTitle(next.title);
    setMessage(next.message);
    setType(next.type);
    // Also clears answered, so the message counts as waiting once a handler is stored below.
    setVisible(true);
    acceptHandler = next.accept;
    rejectHandler = next.reject;
    closeHandler = next.close;
    userValue = next.userValue;
    for (int i = 0; i < 3; ++i) {
        shownCaptions[i] = next.captions[i];
        captionWritten[i] = false;
    }
}

// Calls a setter only where the text differs, which avoids needless notify signals. Both callers
// reset captionWritten afterwards, directly or through present_.
void MyMessageDialog::setCaptions_(const QString (&captions)[3])
{
    if (btn1Text != captions[0])
        setBtn1Text(captions[0]);
    if (btn2Text != captions[1])
        setBtn2Text(captions[1]);
    if (btn3Text != captions[2])
        setBtn3Text(captions[2]);
}

// Runs after the view's hide and the answer that follows it, so the answer
// still reaches the handlers of the message it was given to.
void MyMessageDialog::showNextPending_()
{
    // Cleared before the early return below; otherwise no later hide could schedule this call
    // again.
    nextScheduled = false;
    // The box may have been shown again since the call was queued. The messages then stay in line
    // until the next hide, which schedules a new call.
    if (visible || pending.isEmpty())
        return;
    const Message next = pending.takeFirst();
    // Must come before present_, which records the captions as shown but does not write them to
    // the properties.
    setCaptions_(next.captions);
    present_(next);
}

bool MyMessageDialog::showError(const QString& newTitle, const QString& newMessage)
{
    // The captions stay empty here; show_ fills them in.
    return show_({newTitle, newMessage, QStringLiteral("error"), nullptr, nullptr, nullptr, nullptr, {}});
}

bool MyMessageDialog::showInfo(const QString& newTitle, const QString& newMessage, Handler close, void* value)
{
    return show_({newTitle, newMessage, QStringLiteral("info"), nullptr, nullptr, std::move(close), value, {}});
}

bool MyMessageDialog::showQuestion(const QString& newTitle, const QString& newMessage, Handler accept, void* value)
{
    return show_({newTitle, newMessage, QStringLiteral("question"), std::move(accept), nullptr, nullptr, value, {}});
}

bool MyMessageDialog::showYesNo(const QString& newTitle, const QString& newMessage, Handler accept, Handler reject,
                                Handler close, void* value)
{
    return show_({newTitle, newMessage, QStringLiteral("yesNo"), std::move(accept), std::move(reject),
                  std::move(close), value, {}});
}

bool MyMessageDialog::showYesNo(const QString& newTitle, const QString& newMessage, Handler accept, Handler reject,
                                void* value)
{
    // Closing the box counts as rejecting in this overload. The copy is made first because reject
    // is moved from in the next call.
    Handler close = reject;
    return showYesNo(newTitle, newMessage, std::move(accept), std::move(reject), std::move(close), value);
}

bool MyMessageDialog::showYesNoCancel(const QString& newTitle, const QString& newMessage, Handler accept,
                                      Handler reject, void* value)
{
    return show_({newTitle, newMessage, QStringLiteral("yesNoCancel"), std::move(accept), std::move(reject), nullptr,
                  value, {}});
}

// Touches the shown message only; queued messages keep their own handlers.
void MyMessageDialog::clearCallbacks()
{
    linkHandler = nullptr;
    acceptHandler = nullptr;
    rejectHandler = nullptr;
    closeHandler = nullptr;
    userValue = nullptr;
}

// --- canned messages --------------------------------------------------------

void MyMessageDialog::showNoPluginInFolder()
{
    showError(tr("Error"), tr("The folder does not contain plugins!"));
}

void MyMessageDialog::showUnsupportedSuffix(const QString& suffix)
{
    showError(tr("Error"),
              tr("The suffix %1 is not supported. Please ask the device vendor for the relevant suffix plugin.")
                  .arg(suffix));
}

bool MyMessageDialog::textInputError()
{
    showError(tr("Error"), tr("The file name contains invalid characters: %, #, :"));
    return true;
}

bool MyMessageDialog::askQuit(Handler accept, void* value)
{
    return showQuestion(tr("Close"), tr("Are you sure you want to quit?"), std::move(accept), value);
}

bool MyMessageDialog::askDeleteSupport(Handler accept, void* value)
{
    return showQuestion(tr("Delete support"), tr("The operation will remove the support. Do you want to continue?"),
                        std::move(accept), value);
}

bool MyMessageDialog::askFactorySetting(Handler accept, void* value)
{
    return showQuestion(tr("Factory setting"),
                        tr("The operation will restore all the setting. Do you want to continue?"), std::move(accept),
                        value);
}

bool MyMessageDialog::askOutOfBounds(Handler accept, void* value)
{
    return showQuestion(tr("Out Of Bounds"),
                        tr("The model has exceeded the printing platform, do you want to continue?"),
                        std::move(accept), value);
}

// --- properties -------------------------------------------------------------

void MyMessageDialog::setVisible(bool value)
{
    // Hiding leaves answered and the handlers alone, since the view gives its answer only after
    // the hide.
    visible = value;
    if (value)
        answered = false;
    emit visible_Notify();
    // The flag keeps repeated hides from queuing more than one call. Each call shows one message,
    // and hiding that one schedules the next.
    if (!value && !pending.isEmpty() && !nextScheduled) {
        nextScheduled = true;
        QMetaObject::invokeMethod(this, &MyMessageDialog::showNextPending_, Qt::QueuedConnection);
    }
}

void MyMessageDialog::setTitle(const QString& value)
{
    title = value;
    emit title_Notify();
}

void MyMessageDialog::setMessage(const QString& value)
{
    message = value;
    emit message_Notify();
}

void MyMessageDialog::setType(const QString& value)
{
    type = value;
    emit type_Notify();
}

void MyMessageDialog::setBtn1Text(const QString& value)
{
    btn1Text = value;
    // Set even when the text stays the same, since the write alone claims the caption for the next
    // message.
    captionWritten[0] = true;
    emit btn1Text_Notify();
}

void MyMessageDialog::setBtn2Text(const QString& value)
{
    btn2Text = value;
    captionWritten[1] = true;
    emit btn2Text_Notify();
}

void MyMessageDialog::setBtn3Text(const QString& value)
{
    btn3Text = value;
    captionWritten[2] = true;
    emit btn3Text_Notify();
}

// --- answers ----------------------------------------------------------------

void MyMessageDialog::run_(const Handler& handler)
{
    // Set before the handler runs, so that a message shown by the handler is presented at once
    // instead of waiting behind this one. A missing handler still counts as an answer.
    answered = true;
    // Copies: the handler may show the next message, which replaces the stored one.
    Handler call = handler;
    void* value = userValue;
    if (call)
        call(value);
}

// Following a link is no answer: answered stays as it is and a question keeps waiting.
void MyMessageDialog::link(QString url)
{
    LinkHandler call = linkHandler;
    if (call)
        call(url);
}

void MyMessageDialog::accept()
{
    run_(acceptHandler);
}

void MyMessageDialog::reject()
{
    run_(rejectHandler);
}

void MyMessageDialog::closeFun()
{
    run_(closeHandler);
}
