#pragma once

#include <QString>

#include <functional>

// The program's message box as the layers below the window use it: errors,
// questions with answer handlers and notes. The window's message box
// (MyMessageDialog) implements it and is installed at start-up; until then a
// message goes to the log, no question is answered and every call returns false.
class MessagePort
{
public:
    static MessagePort* instance();
    static void install(MessagePort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(MessagePort* (*maker)());

    virtual ~MessagePort();

    // Runs with the value given to the question once the user answers.
    using Handler = std::function<void(void*)>;

    virtual bool showError(const QString& title, const QString& message);
    virtual void showUnsupportedSuffix(const QString& suffix);
    // The reject handler also answers the title-bar close.
    virtual bool showYesNo(const QString& title, const QString& message, Handler accept, Handler reject,
                           void* userValue);
    // Cancel and the title-bar close run neither handler.
    virtual bool showYesNoCancel(const QString& title, const QString& message, Handler accept, Handler reject,
                                 void* userValue);
    // Asks whether supports may be removed; accept runs only on acceptance.
    virtual bool askDeleteSupport(Handler accept, void* userValue);
    // The handler answers the title-bar close only.
    virtual bool showInfo(const QString& title, const QString& message, Handler close, void* userValue);
    // Caption of the accept button of the next question.
    virtual void setBtn1Text(const QString& text);
};
