/*
 * Plays the part of the message window against the shared MyMessageDialog object and checks which
 * handler each answer reaches. A case shows a message with handlers built by handler_(), answers
 * it through answer() or by calling the box directly, and compares the names collected in ran with
 * the expected ones. The box outlives each case, so init() first closes what is open, drains the
 * queue and drops the old handlers. Messages that had to wait appear only once events are
 * processed, which is why those checks use the QTRY macros.
 */
#include "common/PatientWaits.h"
#include "ui/MyMessageDialog.h"
#include "ui/VenderMessage.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// What the message window does on each answer: hide the box (clearing the
// captions, as the window does whenever it hides), then call the answer.
enum class Answer { Yes, No, Cancel, TitleBarClose, Return, Escape };

// The order matters: a handler may open the next question from inside accept(), as
// handlerMayAskTheNextQuestion() does. Hiding the box or clearing its captions after the call
// would hit that new question instead of the answered one.
void answer(MyMessageDialog* box, Answer how)
{
    box->setVisible(false);
    box->setBtn1Text(QString());
    box->setBtn2Text(QString());
    box->setBtn3Text(QString());
    switch (how) {
    case Answer::Yes:
    case Answer::Return:
        box->accept();
        break;
    case Answer::No:
        box->reject();
        break;
    case Answer::TitleBarClose:
        box->closeFun();
        break;
    // These two only hide the box. No handler runs, so the expected result is an empty list.
    case Answer::Cancel:
    case Answer::Escape:
        break;
    }
}

} // namespace

// Lets QVariant hold an Answer, which the "how" column and its QFETCH need. The macro has to stand
// at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Answer)

class tst_MyMessageDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void answersRunTheirHandlers_data();
    void answersRunTheirHandlers();
    void showWritesEveryPropertyAndNotifies();
    void messageWithoutAnswerIsReplaced();
    void questionAwaitingAnswerKeepsNewMessagesWaiting();
    void waitingMessageKeepsItsOwnCaptions();
    void answeredQuestionIsReplaced();
    void handlerMayAskTheNextQuestion();
    void acceptTwiceRunsTwice();
    void reshowKeepsHandlers();
    void cannedMessages_data();
    void cannedMessages();
    void pluginQuestionsCaptions();
    void linkWithoutHandlerDoesNothing();

private:
    // Not owned here. The initialiser runs when QTEST_MAIN constructs the test object, after the
    // application object exists.
    MyMessageDialog* box = MyMessageDialog::getInstance();
    QStringList ran;
    // Only the address counts: it is passed as the user pointer and compared in handler_(). The
    // number is not read.
    int value = 7;
    // The name is captured by value, so a handler can run long after the call that made it. It is
    // recorded before the pointer is compared; a failed QCOMPARE leaves only the lambda, but still
    // marks the running case as failed.
    MessagePort::Handler handler_(const QString& name)
    {
        return [this, name](void* user) {
            ran << name;
            QCOMPARE(user, static_cast<void*>(&value));
        };
    }
};

// Qt Test calls this before each test function and again before each data row, so rows do not
// inherit an open box from one another.
void tst_MyMessageDialog::init()
{
    // Whatever an earlier case left open is answered, and its queue drained.
    while (box->getVisible() || box->pendingCount() > 0) {
        answer(box, Answer::Escape);
        // A waiting message is shown from the event loop, not from within the answer. Without this
        // call pendingCount() could stay above zero and the loop would not end.
        QCoreApplication::processEvents();
    }
    // Hiding or answering does not make the box forget its handlers (see acceptTwiceRunsTwice), so
    // they are dropped explicitly.
    box->clearCallbacks();
    ran.clear();
}

// Six kinds times six answers give 36 rows. For a = 3 the row "yesNo close" expects "close", while
// "yesNo5 close" expects "reject".
void tst_MyMessageDialog::answersRunTheirHandlers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Answer>("how");
    QTest::addColumn<QString>("runs");
    const struct
    {
        const char* kind;
        // Indexed by the value of Answer, so the order must match the enum; an empty string means
        // that no handler runs.
        const char* results[6]; // yes, no, cancel, title-bar close, Return, Escape
    } table[] = {
        {"error", {"", "", "", "", "", ""}},
        {"info", {"", "", "", "handler", "", ""}},
        {"question", {"handler", "", "", "", "handler", ""}},
        {"yesNo", {"accept", "reject", "", "close", "accept", ""}},
        {"yesNo5", {"accept", "reject", "", "reject", "accept", ""}},
        {"yesNoCancel", {"accept", "reject", "", "", "accept", ""}},
    };
    // Same order as Answer again. A new enumerator needs an entry here, one in each results row,
    // and a higher loop bound.
    const char* answerNames[] = {"yes", "no", "cancel", "close", "return", "escape"};
    for (const auto& row : table)
        for (int a = 0; a < 6; ++a)
            QTest::addRow("%s %s", row.kind, answerNames[a]) << row.kind << Answer(a) << row.results[a];
}

void tst_MyMessageDialog::answersRunTheirHandlers()
{
    QFETCH(QString, kind);
    QFETCH(Answer, how);
    QFETCH(QString, runs);
    if (kind == "error")
        QVERIFY(box->showError("T", "M"));
    else if (kind == "info")
        QVERIFY(box->showInfo("T", "M", handler_("handler"), &value));
    else if (kind == "question")
        QVERIFY(box->showQuestion("T", "M", handler_("handler"), &value));
    else if (kind == "yesNo")
        QVERIFY(box->showYesNo("T", "M", handler_("accept"), handler_("reject"), handler_("close"), &value));
    else if (kind == "yesNo5")
        QVERIFY(box->showYesNo("T", "M", handler_("accept"), handler_("reject"), &value));
    else
        QVERIFY(box->showYesNoCancel("T", "M", handler_("accept"), handler_("reject"), &value));
    // "yesNo5" is this test's own name for the five-argument overload without a close handler; the
    // box reports the same type for both.
    QCOMPARE(box->getType(), kind == "yesNo5" ? QString("yesNo") : kind);
    answer(box, how);
    // An empty name must become an empty list, since a list holding one empty string would not
    // compare equal to it.
    QCOMPARE(ran, runs.isEmpty() ? QStringList() : QStringList{runs});
}

// The same error is shown twice on purpose: a count of 2 proves that the signals fire even when
// the value has not changed. The caption spy stays at 0 because showing an error leaves the
// caption alone.
void tst_MyMessageDialog::showWritesEveryPropertyAndNotifies()
{
    QSignalSpy visible(box, &MyMessageDialog::visible_Notify);
    QSignalSpy title(box, &MyMessageDialog::title_Notify);
    QSignalSpy message(box, &MyMessageDialog::message_Notify);
    QSignalSpy type(box, &MyMessageDialog::type_Notify);
    QSignalSpy caption(box, &MyMessageDialog::btn1Text_Notify);
    box->showError("Error", "first");
    box->showError("Error", "first");
    QCOMPARE(visible.count(), 2);
    QCOMPARE(title.count(), 2);
    QCOMPARE(message.count(), 2);
    QCOMPARE(type.count(), 2);
    QCOMPARE(caption.count(), 0);
    box->setProperty("btn2Text", "same");
    box->setProperty("btn2Text", "same");
    QCOMPARE(box->property("btn2Text").toString(), QString("same"));
}

// An info without a handler has no answer to wait for, so the error takes its place at once and
// nothing is queued. The caption set beforehand survives both calls.
void tst_MyMessageDialog::messageWithoutAnswerIsReplaced()
{
    box->setBtn1Text("Custom");
    box->showInfo("Note", "first", nullptr, nullptr);
    box->showError("Error", "second");
    QCOMPARE(box->getTitle(), QString("Error"));
    QCOMPARE(box->getMessage(), QString("second"));
    QCOMPARE(box->getType(), QString("error"));
    QCOMPARE(box->getBtn1Text(), QString("Custom"));
    QCOMPARE(box->pendingCount(), 0);
}

void tst_MyMessageDialog::questionAwaitingAnswerKeepsNewMessagesWaiting()
{
    box->showYesNo("Recover", "Recover the backup?", handler_("recover"), handler_("discard"), &value);
    box->showError("Error", "a load failed");
    box->showQuestion("Quit", "Quit?", handler_("quit"), &value);
    // The open question is untouched; its answer reaches its own handlers.
    QCOMPARE(box->getTitle(), QString("Recover"));
    // The error waits too, although it has no handlers: what holds the queue is the open question,
    // not the kind of the newcomer.
    QCOMPARE(box->pendingCount(), 2);
    answer(box, Answer::No);
    QCOMPARE(ran, QStringList{"discard"});
    // The next message must not appear inside the answering call itself.
    QVERIFY(!box->getVisible());
    // The waiting messages follow one at a time, in order.
    QTRY_VERIFY(box->getVisible());
    QCOMPARE(box->getTitle(), QString("Error"));
    QCOMPARE(box->pendingCount(), 1);
    // Answering the error runs nothing, so "quit" directly follows "discard" in the final list.
    answer(box, Answer::Yes);
    QTRY_COMPARE(box->getTitle(), QString("Quit"));
    answer(box, Answer::Yes);
    QCOMPARE(ran, (QStringList{"discard", "quit"}));
}

// Captions are set on the box before a message is shown, so a queued message must carry its own.
// Otherwise askPluginRepeat() would relabel the buttons of the question still open.
void tst_MyMessageDialog::waitingMessageKeepsItsOwnCaptions()
{
    box->setBtn1Text("Correct it");
    box->showYesNo("Check", "Correct the values?", handler_("correct"), handler_("keep"), &value);
    VenderMessage::askPluginRepeat(handler_("keepOld"), handler_("useNew"), handler_("closed"), &value);
    QCOMPARE(box->getBtn1Text(), QString("Correct it"));
    QCOMPARE(box->getBtn2Text(), QString());
    answer(box, Answer::Yes);
    QTRY_COMPARE(box->getTitle(), QString("Plugin Repeat"));
    QCOMPARE(box->getBtn1Text(), QString("Keep the original plugin"));
    QCOMPARE(box->getBtn2Text(), QString("Use new plugin"));
    answer(box, Answer::No);
    QCOMPARE(ran, (QStringList{"correct", "useNew"}));
}

// What frees the box is the answer, not its being hidden: after accept() the second question is
// shown directly, with nothing pending.
void tst_MyMessageDialog::answeredQuestionIsReplaced()
{
    box->showQuestion("First", "?", handler_("first"), &value);
    box->accept(); // answered, though nothing hid the box
    box->showQuestion("Second", "?", handler_("second"), &value);
    QCOMPARE(box->getTitle(), QString("Second"));
    QCOMPARE(box->pendingCount(), 0);
    box->accept();
    QCOMPARE(ran, (QStringList{"first", "second"}));
}

void tst_MyMessageDialog::handlerMayAskTheNextQuestion()
{
    box->showYesNo("Plugin Repeat", "?", [this](void*) {
        VenderMessage::askGiveUpPlugin(handler_("giveUp"), handler_("again"), handler_("again"), &value);
    }, handler_("useNew"), &value);
    answer(box, Answer::Yes);
    // Compared without QTRY: a question counts as answered before its handler runs, so the one
    // asked from inside is shown at once and not queued.
    QCOMPARE(box->getTitle(), QString("Warning"));
    QCOMPARE(box->getBtn1Text(), QString());
    answer(box, Answer::Yes);
    QCOMPARE(ran, QStringList{"giveUp"});
}

void tst_MyMessageDialog::acceptTwiceRunsTwice()
{
    box->showQuestion("Q", "?", handler_("yes"), &value);
    box->accept();
    box->accept();
    QCOMPARE(ran, (QStringList{"yes", "yes"}));
}

// Hiding through the property is not an answer. Title and handler stay, and closing after the
// second show still reaches the handler.
void tst_MyMessageDialog::reshowKeepsHandlers()
{
    box->showInfo("Note", "text", handler_("closed"), &value);
    box->setProperty("visible", false);
    box->setProperty("visible", true);
    QCOMPARE(box->getTitle(), QString("Note"));
    box->closeFun();
    QCOMPARE(ran, QStringList{"closed"});
}

void tst_MyMessageDialog::cannedMessages_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("no plugin") << "noPlugin" << "error" << "Error" << "The folder does not contain plugins!";
    // The "abc" here must match the argument cannedMessages() passes to showUnsupportedSuffix().
    QTest::newRow("suffix") << "suffix" << "error" << "Error"
                            << "The suffix abc is not supported. Please ask the device vendor for the relevant "
                               "suffix plugin.";
    QTest::newRow("file name") << "textInput" << "error" << "Error"
                               << "The file name contains invalid characters: %, #, :";
    QTest::newRow("quit") << "quit" << "question" << "Close" << "Are you sure you want to quit?";
    QTest::newRow("supports") << "support" << "question" << "Delete support"
                              << "The operation will remove the support. Do you want to continue?";
    QTest::newRow("factory") << "factory" << "question" << "Factory setting"
                             << "The operation will restore all the setting. Do you want to continue?";
    QTest::newRow("bounds") << "bounds" << "question" << "Out Of Bounds"
                            << "The model has exceeded the printing platform, do you want to continue?";
}

void tst_MyMessageDialog::cannedMessages()
{
    QFETCH(QString, which);
    QFETCH(QString, type);
    QFETCH(QString, title);
    QFETCH(QString, text);
    // Most calls below go through the MessagePort interface, while the results are read from the
    // same object as box.
    MessagePort* port = box;
    if (which == "noPlugin")
        port->showNoPluginInFolder();
    else if (which == "suffix")
        port->showUnsupportedSuffix("abc");
    else if (which == "textInput")
        QVERIFY(box->textInputError());
    else if (which == "quit")
        QVERIFY(port->askQuit(handler_("yes"), &value));
    else if (which == "support")
        QVERIFY(port->askDeleteSupport(handler_("yes"), &value));
    else if (which == "factory")
        QVERIFY(port->askFactorySetting(handler_("yes"), &value));
    else
        QVERIFY(port->askOutOfBounds(handler_("yes"), &value));
    QCOMPARE(box->getType(), type);
    QCOMPARE(box->getTitle(), title);
    QCOMPARE(box->getMessage(), text);
    // Yes runs the handler of a question, but nothing for an error, which was given none.
    answer(box, Answer::Yes);
    QCOMPARE(ran, type == "question" ? QStringList{"yes"} : QStringList());
}

void tst_MyMessageDialog::pluginQuestionsCaptions()
{
    VenderMessage::askPluginRepeat(handler_("keep"), handler_("useNew"), handler_("closed"), &value);
    QCOMPARE(box->getType(), QString("yesNo"));
    QCOMPARE(box->getBtn1Text(), QString("Keep the original plugin"));
    QCOMPARE(box->getBtn2Text(), QString("Use new plugin"));
    answer(box, Answer::TitleBarClose);
    QCOMPARE(ran, QStringList{"closed"});
    VenderMessage::showMessage("Plugin", "installed");
    QCOMPARE(box->getType(), QString("info"));
    // The captions of the plugin question were cleared when it was answered and must not turn up
    // on the next message.
    QCOMPARE(box->getBtn1Text(), QString());
}

// Passes when link() returns normally with a null handler and nothing was recorded.
void tst_MyMessageDialog::linkWithoutHandlerDoesNothing()
{
    box->showInfo("Note", "<a href=\"x\">x</a>", nullptr, nullptr);
    box->link("x");
    QVERIFY(ran.isEmpty());
}

QTEST_MAIN(tst_MyMessageDialog)
#include "tst_MyMessageDialog.moc"
