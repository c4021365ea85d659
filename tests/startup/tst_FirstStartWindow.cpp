#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "common/ProgramUnderTest.h"
#include "net/CheckUpdate.h"
#include "ui/MyMessageDialog.h"

// The window of a first start, with the web services off as they are until
// the user turns them on: nothing opens unasked, and the updates dialog the
// user asks for says something.
class TestFirstStartWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void nothingOpensUnasked();
    void askedUpdatesDialogHasABody();

private:
    ProgramUnderTest program;
};

void TestFirstStartWindow::initTestCase()
{
    // Shown by hand: the harness's own showing closes a dialog of the start.
    QVERIFY(program.launch());
    QQuickWindow* window = program.window();
    window->resize(ProgramUnderTest::kWindowSize);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window, kPatientWaitMs));
}

void TestFirstStartWindow::cleanupTestCase()
{
    program.shutdown();
}

void TestFirstStartWindow::nothingOpensUnasked()
{
    QVERIFY(program.waitIdle());
    QVERIFY(program.frames(3));
    program.shot(QStringLiteral("first-start.png"));
    QQuickItem* updates = program.item("checkUpdatePanel");
    QVERIFY(updates);
    QVERIFY(!updates->isVisible());
    QVERIFY(!CheckUpdate::getInstance()->getUiVisible());
    QVERIFY(!MyMessageDialog::getInstance()->getVisible());
}

void TestFirstStartWindow::askedUpdatesDialogHasABody()
{
    program.chooseFromMenu(QStringLiteral("accountMenu"), QStringLiteral("checkUpdateItem"));
    QQuickItem* updates = program.item("checkUpdatePanel");
    QTRY_VERIFY(updates->isVisible());
    QQuickItem* info = program.item("checkUpdateInfo");
    QTRY_VERIFY(!info->property("text").toString().isEmpty());
    QVERIFY(info->isVisible() && info->height() > 0);
    QCOMPARE(info->property("text").toString(), QStringLiteral("The web services are turned off in the settings."));
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("updates-asked.png"));
    program.click(program.item("checkUpdateClose"));
    QTRY_VERIFY(!updates->isVisible());
}

QTEST_MAIN(TestFirstStartWindow)
#include "tst_FirstStartWindow.moc"
