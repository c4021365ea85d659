#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "common/ProgramUnderTest.h"
#include "core/ModelSet.h"
#include "tools/ToolsProxy.h"
#include "ui/MyMessageDialog.h"

// File ▸ Save project with the name as the user types it into the dialog:
// without the suffix, with it in capitals, with blanks and letters beyond
// ASCII, the file lands where the user typed and the plate counts as saved;
// in a folder that is not there, under a file standing in a folder's place
// or under a folder's name, the message says why, nothing is written and the
// plate is still unsaved work.
class TestProjectSaveNamesWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void typedNameLandsOrSaysWhy_data();
    void typedNameLandsOrSaysWhy();

private:
    ProgramUnderTest program;
};

void TestProjectSaveNamesWindow::initTestCase()
{
    QVERIFY(program.start({QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl")}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitProgressGone());
    QFile taken(program.homePath(QStringLiteral("taken")));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    QVERIFY(QDir().mkpath(program.homePath(QStringLiteral("a folder.volmirax"))));
}

void TestProjectSaveNamesWindow::cleanupTestCase()
{
    program.shutdown();
}

void TestProjectSaveNamesWindow::typedNameLandsOrSaysWhy_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("lands"); // empty: refused
    QTest::addColumn<QString>("why");
    QTest::newRow("no suffix") << "plate" << "plate.volmirax" << "";
    QTest::newRow("suffix in capitals") << "Plate.VOLMIRAX" << "Plate.VOLMIRAX" << "";
    QTest::newRow("blanks and other letters") << "mein Teller ä" << "mein Teller ä.volmirax" << "";
    QTest::newRow("a dot inside the name") << "plate v1.2" << "plate v1.2.volmirax" << "";
    QTest::newRow("a folder that is not there") << "gone/plate" << "" << "does not exist";
    QTest::newRow("a file where the folder would be") << "taken/plate" << "" << "is a file, not a folder";
    QTest::newRow("the name of a folder") << "a folder.volmirax" << "" << "is a folder";
}

void TestProjectSaveNamesWindow::typedNameLandsOrSaysWhy()
{
    QFETCH(QString, typed);
    QFETCH(QString, lands);
    QFETCH(QString, why);
    // Unsaved work on the plate, whatever the row before left.
    ToolsProxy::getInstance()->setProjectModified(true);
    ProgramUnderTest::answerFileDialogWith(program.homePath(typed), QStringLiteral("Project files (*.volmirax)"));
    program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("saveProjectItem"));
    MyMessageDialog* box = MyMessageDialog::getInstance();
    if (!lands.isEmpty()) {
        const QString path = program.homePath(lands);
        QTRY_VERIFY(QFileInfo(path).isFile() && QFileInfo(path).size() > 0);
        QVERIFY(program.waitProgressGone());
        QTRY_VERIFY(!ToolsProxy::getInstance()->isProjectModified());
        QVERIFY2(!box->getVisible(), qPrintable(box->getMessage()));
        return;
    }
    QTRY_VERIFY(box->getVisible());
    const QString message = box->getMessage();
    QVERIFY2(message.contains(why), qPrintable(message));
    program.shot(QStringLiteral("project-save-refused-%1.png").arg(QString(typed).replace('/', '-')));
    program.answerMessageBox(message, QStringLiteral("messageYes"));
    QVERIFY(program.waitProgressGone());
    QVERIFY(ToolsProxy::getInstance()->isProjectModified());
    QVERIFY(!QFileInfo::exists(program.homePath(QStringLiteral("gone"))));
    QVERIFY(QFileInfo(program.homePath(QStringLiteral("taken"))).isFile());
    QVERIFY(QFileInfo(program.homePath(QStringLiteral("a folder.volmirax"))).isDir());
    QCOMPARE(ModelSet::getInstance()->count(), 1);
}

QTEST_MAIN(TestProjectSaveNamesWindow)
#include "tst_ProjectSaveNamesWindow.moc"
