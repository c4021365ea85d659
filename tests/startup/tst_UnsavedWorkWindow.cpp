#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include "common/ProgramUnderTest.h"
#include "core/ModelSet.h"
#include "ui/MyMessageDialog.h"
#include "view/WindowOpPara.h"

// Work on the plate as a user leaves it: closing the window or starting a
// new project with unsaved work offers Save / Don't save / Cancel, and work
// that was just saved is not asked about again.
class TestUnsavedWorkWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void closingWithUnsavedWorkOffersToSave_data();
    void closingWithUnsavedWorkOffersToSave();
    void newProjectAsksOnlyAboutWorkSinceTheSave_data();
    void newProjectAsksOnlyAboutWorkSinceTheSave();
    void closingSavedWorkAsksNoSaveQuestion();
    // Last: the program ends.
    void saveOnClosingWritesTheProjectThenEnds();

private:
    void openModel_();
    void saveProject_(const QString& name);
    void askToClose_(const QString& how);
    QQuickWindow* messageBoxWindow_() const;
    QString buttonText_(const char* button) const;

    ProgramUnderTest program;
};

void TestUnsavedWorkWindow::initTestCase()
{
    QVERIFY(program.start({QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl")}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitProgressGone());
}

void TestUnsavedWorkWindow::cleanupTestCase()
{
    program.shutdown();
}

void TestUnsavedWorkWindow::init()
{
    QVERIFY(program.waitProgressGone());
    if (ModelSet::getInstance()->count() == 0)
        openModel_();
}

void TestUnsavedWorkWindow::openModel_()
{
    const int before = ModelSet::getInstance()->count();
    ProgramUnderTest::answerFileDialogWith(QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl"));
    program.click(program.item("openButton"));
    QVERIFY(program.waitForModels(before + 1));
    QVERIFY(program.waitProgressGone());
}

void TestUnsavedWorkWindow::saveProject_(const QString& name)
{
    const QString path = program.homePath(name);
    QFile::remove(path);
    ProgramUnderTest::answerFileDialogWith(path);
    program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("saveProjectItem"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 0, 30000);
    QVERIFY(program.waitProgressGone());
}

// The ways a user ends the program: the window system's close (the title
// bar) and File ▸ Quit.
void TestUnsavedWorkWindow::askToClose_(const QString& how)
{
    if (how == QLatin1String("title bar"))
        program.window()->close();
    else
        program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("quitItem"));
}

QQuickWindow* TestUnsavedWorkWindow::messageBoxWindow_() const
{
    return program.window()->findChild<QQuickWindow*>(QStringLiteral("messageBox"));
}

QString TestUnsavedWorkWindow::buttonText_(const char* button) const
{
    QQuickItem* item = ProgramUnderTest::findInTree(messageBoxWindow_()->contentItem(), button);
    return item && item->isVisible() ? item->property("text").toString() : QString();
}

void TestUnsavedWorkWindow::closingWithUnsavedWorkOffersToSave_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("title bar") << "title bar";
    QTest::newRow("File Quit") << "quit";
}

void TestUnsavedWorkWindow::closingWithUnsavedWorkOffersToSave()
{
    QFETCH(QString, how);
    // A model opened since the last save is unsaved work.
    openModel_();
    const int models = ModelSet::getInstance()->count();
    QSignalSpy closing(WindowOpPara::getInstance(), &WindowOpPara::requestClose);
    askToClose_(how);
    MyMessageDialog* box = MyMessageDialog::getInstance();
    QTRY_VERIFY(box->getVisible());
    QCOMPARE(box->getMessage(), QStringLiteral("Whether to save the current project?"));
    QVERIFY(messageBoxWindow_() && QTest::qWaitForWindowExposed(messageBoxWindow_()));
    QVERIFY(ProgramUnderTest::framesOf(messageBoxWindow_(), 2));
    program.shot(QStringLiteral("unsaved-close-%1.png").arg(how).replace(' ', '-'), messageBoxWindow_());
    QCOMPARE(buttonText_("messageYes"), QStringLiteral("Save"));
    QCOMPARE(buttonText_("messageNo"), QStringLiteral("Don't save"));
    QCOMPARE(buttonText_("messageCancel"), QStringLiteral("Cancel"));
    program.answerMessageBox(QStringLiteral("Whether to save the current project?"), "messageCancel");
    QVERIFY(program.frames(2));
    QCOMPARE(closing.count(), 0);
    QVERIFY(program.window()->isVisible());
    QCOMPARE(ModelSet::getInstance()->count(), models);
}

void TestUnsavedWorkWindow::newProjectAsksOnlyAboutWorkSinceTheSave_data()
{
    QTest::addColumn<bool>("changeAfterSave");
    QTest::newRow("saved, then New project") << false;
    QTest::newRow("saved, another model, then New project") << true;
}

void TestUnsavedWorkWindow::newProjectAsksOnlyAboutWorkSinceTheSave()
{
    QFETCH(bool, changeAfterSave);
    saveProject_(QStringLiteral("before-new.volmirax"));
    if (changeAfterSave)
        openModel_();
    program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("newProjectItem"));
    MyMessageDialog* box = MyMessageDialog::getInstance();
    if (changeAfterSave) {
        program.answerMessageBox(QStringLiteral("Whether to save the current project?"), "messageNo");
    }
    QTRY_COMPARE(ModelSet::getInstance()->count(), 0);
    QVERIFY(!box->getVisible());
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("unsaved-new-project-%1.png").arg(changeAfterSave ? "changed" : "saved"));
}

// With everything saved there is no work to save: the plain question stays.
void TestUnsavedWorkWindow::closingSavedWorkAsksNoSaveQuestion()
{
    saveProject_(QStringLiteral("saved.volmirax"));
    QSignalSpy closing(WindowOpPara::getInstance(), &WindowOpPara::requestClose);
    askToClose_(QStringLiteral("quit"));
    program.answerMessageBox(QStringLiteral("Are you sure you want to quit?"), "messageCancel");
    QVERIFY(program.frames(2));
    QCOMPARE(closing.count(), 0);
    QVERIFY(program.window()->isVisible());
}

void TestUnsavedWorkWindow::saveOnClosingWritesTheProjectThenEnds()
{
    openModel_();
    const QString path = program.homePath(QStringLiteral("on-close.volmirax"));
    QFile::remove(path);
    QSignalSpy closing(WindowOpPara::getInstance(), &WindowOpPara::requestClose);
    askToClose_(QStringLiteral("title bar"));
    ProgramUnderTest::answerFileDialogWith(path);
    program.answerMessageBox(QStringLiteral("Whether to save the current project?"), "messageYes");
    QTRY_VERIFY_WITH_TIMEOUT(closing.count() == 1, 30000);
    QVERIFY(QFileInfo(path).size() > 0);
}

QTEST_MAIN(TestUnsavedWorkWindow)
#include "tst_UnsavedWorkWindow.moc"
