/*
 * Checks the crash dialog, a hook object callable by name, and the clipboard wrapper. The dialog
 * is one object per process, so text, kind and visibility set by one test are still there in the
 * next. Acknowledging can end the program, so that case runs in a child process, and the parent
 * judges only how the child ended.
 */
#include "app/CrashDialog.h"
#include "app/MyTest.h"
#include "app/QmlClipboard.h"
#include "common/ChildRun.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Body of the child process. The return is reached only if doAction comes back, so exit code 0
// means that the program outlived the acknowledgement.
int childMain(const QString& mode)
{
    CrashDialog* dialog = CrashDialog::getInstance();
    dialog->show("the end", mode == "kind1" ? 1 : 0);
    dialog->doAction();
    return 0;
}

} // namespace

class tst_CrashDialog : public QObject
{
    Q_OBJECT
private slots:
    void initialState();
    void showSetsTextKindAndVisibility();
    void everyVisibilityWriteNotifies();
    void acknowledgingEndsTheProgramOnlyForKindOne_data();
    void acknowledgingEndsTheProgramOnlyForKindOne();
    void testHookDoesNothing();
    void clipboardRoundTrip();
};

// Runs first: nothing has shown the dialog yet in this process.
void tst_CrashDialog::initialState()
{
    CrashDialog* dialog = CrashDialog::getInstance();
    QCOMPARE(dialog->getCrashInfo(), QString("not initial"));
    QVERIFY(!dialog->getCrashVisible());
    // Acknowledging before anything was shown must return, or the test run would end here.
    dialog->doAction();
}

void tst_CrashDialog::showSetsTextKindAndVisibility()
{
    CrashDialog* dialog = CrashDialog::getInstance();
    QSignalSpy info(dialog, &CrashDialog::crashInfoSig);
    QSignalSpy visible(dialog, &CrashDialog::crashVisibleSig);
    // The inner quotes belong to the expected text, as QDebug prints a QString in quotes. The test
    // fails if this warning does not come.
    QTest::ignoreMessage(QtWarningMsg, "\"!!!!!!!!Crash show:disk gone\"");
    dialog->show("disk gone", 0);
    QCOMPARE(dialog->getCrashInfo(), QString("disk gone"));
    QVERIFY(dialog->getCrashVisible());
    QCOMPARE(dialog->getKind(), 0);
    QCOMPARE(info.count(), 1);
    QCOMPARE(visible.count(), 1);
    // Harmless here because show was given kind 0; the next line hides the dialog for later tests.
    dialog->doAction();
    dialog->setCrashVisible(false);
}

void tst_CrashDialog::everyVisibilityWriteNotifies()
{
    CrashDialog* dialog = CrashDialog::getInstance();
    QSignalSpy visible(dialog, &CrashDialog::crashVisibleSig);
    dialog->setProperty("crashVisible", false);
    // The second write cannot change the value, yet it must notify as well.
    dialog->setProperty("crashVisible", false);
    QCOMPARE(visible.count(), 2);
}

void tst_CrashDialog::acknowledgingEndsTheProgramOnlyForKindOne_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("ends");
    QTest::newRow("kind 0") << "kind0" << false;
    QTest::newRow("kind 1") << "kind1" << true;
}

void tst_CrashDialog::acknowledgingEndsTheProgramOnlyForKindOne()
{
    QFETCH(QString, mode);
    QFETCH(bool, ends);
    QTemporaryDir home;
    const ChildRun::Result child = ChildRun::run(mode, home.path());
    QVERIFY(child.started);
    QCOMPARE(child.crashed, ends);
    // An exit code means something only when the child ended normally.
    if (!ends)
        QCOMPARE(child.exitCode, 0);
}

void tst_CrashDialog::testHookDoesNothing()
{
    MyTest* hook = MyTest::getInstance();
    QCOMPARE(hook, MyTest::getInstance());
    QVERIFY(QMetaObject::invokeMethod(hook, "doOperation", Q_ARG(QString, "a"), Q_ARG(QString, "b"),
                                      Q_ARG(QString, "c")));
    // A call without arguments is found only if the method has such a form, as moc makes one for
    // default arguments.
    QVERIFY(QMetaObject::invokeMethod(hook, "doOperation"));
}

void tst_CrashDialog::clipboardRoundTrip()
{
    QmlClipboard clipboard;
    clipboard.setText("copied text");
    QCOMPARE(clipboard.getText(), QString("copied text"));
}

VOLMIRAX_TEST_MAIN_WITH_CHILD(tst_CrashDialog, childMain)
#include "tst_CrashDialog.moc"
