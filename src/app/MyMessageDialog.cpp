/*
 * Shows one message at a time and keeps the handlers that answer it. Each show method goes through
 * present_, which drops the old handlers, sets the texts and makes the box visible; only then does
 * it store its own handlers. The view's answer arrives in accept, reject or closeFun, which pass
 * the matching handler and the shared userValue to run_.
 */
#include "app/MyMessageDialog.h"

MyMessageDialog* MyMessageDialog::getInstance()
{
    static MyMessageDialog* instance = new MyMessageDialog();
    return instance;
}

void MyMessageDialog::present_(const QString& newTitle, const QString& newMessage, const QString& newType)
{
    // Comes first so that an answer to this message can't run a handler of the previous one. For
    // the same reason callers store their handlers after present_, which would otherwise erase
    // them.
    clearCallbacks();
    setTitle(newTitle);
    setMessage(newMessage);
    setType(newType);
    setVisible(true);
}

bool MyMessageDialog::showError(const QString& newTitle, const QString& newMessage)
{
    present_(newTitle, newMessage, "error");
    return true;
}

void MyMessageDialog::showUnsupportedSuffix(const QString& suffix)
{
    showError(tr("Error"),
              tr("The suffix %1 is not supported. Please ask the device vendor for the relevant suffix plugin.")
                  .arg(suffix));
}

bool MyMessageDialog::showYesNo(const QString& newTitle, const QString& newMessage, Handler accept, Handler reject,
                                void* value)
{
    present_(newTitle, newMessage, "yesNo");
    acceptHandler = std::move(accept);
    // Copied here and moved on the next line, since both answers need it; moving it first could
    // leave the close handler empty.
    rejectHandler = reject;
    closeHandler = std::move(reject);
    userValue = value;
    return true;
}

bool MyMessageDialog::showYesNoCancel(const QString& newTitle, const QString& newMessage, Handler accept,
                                      Handler reject, void* value)
{
    present_(newTitle, newMessage, "yesNoCancel");
    acceptHandler = std::move(accept);
    rejectHandler = std::move(reject);
    userValue = value;
    return true;
}

bool MyMessageDialog::askDeleteSupport(Handler accept, void* value)
{
    // No reject or close handler is stored, so those answers do nothing.
    present_(tr("Delete support"), tr("The operation will remove the support. Do you want to continue?"), "question");
    acceptHandler = std::move(accept);
    userValue = value;
    return true;
}

bool MyMessageDialog::showInfo(const QString& newTitle, const QString& newMessage, Handler close, void* value)
{
    present_(newTitle, newMessage, "info");
    closeHandler = std::move(close);
    userValue = value;
    return true;
}

void MyMessageDialog::clearCallbacks()
{
    acceptHandler = nullptr;
    rejectHandler = nullptr;
    closeHandler = nullptr;
    userValue = nullptr;
}

void MyMessageDialog::setVisible(bool value)
{
    visible = value;
    emit visible_Notify();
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

void MyMessageDialog::run_(const Handler& handler)
{
    // A copy: the handler may show the next message, which replaces the stored one.
    Handler call = handler;
    void* value = userValue;
    // An empty std::function would throw when called; an answer without a handler is simply
    // ignored.
    if (call)
        call(value);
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

void MyMessageDialog::setBtn1Text(const QString& value)
{
    // present_ doesn't reset the caption, so it stays for later messages until set again.
    btn1Text = value;
    emit btn1Text_Notify();
}
