/*
 * Runs the whole program on one small model and checks that outlines drawn from a menu item
 * disappear after a second action. The data rows pair the drawing item with that action, and the
 * test reads the number of strips held by the DebugLineList singleton before and after it. The
 * rows share one running program, so models opened by one row are still there in the next unless a
 * new project cleared them.
 */
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "common/BinaryStl.h"
#include "common/ProgramUnderTest.h"
#include "core/DebugLineList.h"
#include "core/ModelSet.h"
#include "support/MeshGenerators.h"
#include "ui/MyMessageDialog.h"

// The outlines of suspended regions that Supports ▸ Orient automatically
// and Show suspended regions draw in the view, as a user leaves them: Undo
// of the turn, a new project and a newly opened model take them away, so
// none floats where its model no longer is.
class TestSuspendedOutlinesWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void outlinesGoWithTheirPose_data();
    void outlinesGoWithTheirPose();

private:
    void openModel_();
    static int outlineCount_() { return DebugLineList::getInstance()->stripCount(); }

    ProgramUnderTest program;
    QString modelPath;
};

void TestSuspendedOutlinesWindow::initTestCase()
{
    // A wide cap on a thin post: the cap's underside begins in mid-air.
    MeshGenerators::TriangleList mushroom =
        MeshGenerators::joined(MeshGenerators::cube({8, 8, 0}, 4), MeshGenerators::cube({0, 0, 4}, 20));
    modelPath = program.homePath(QStringLiteral("mushroom.stl"));
    QVERIFY(writeBinaryStl(modelPath, mushroom));
    QVERIFY(program.start({modelPath}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitProgressGone());
}

void TestSuspendedOutlinesWindow::cleanupTestCase()
{
    program.shutdown();
}

void TestSuspendedOutlinesWindow::init()
{
    // Work left over from the row before must end first. A row that stopped after its new project
    // leaves no model, and the menu items need one to draw outlines for.
    QVERIFY(program.waitProgressGone());
    if (ModelSet::getInstance()->count() == 0)
        openModel_();
}

void TestSuspendedOutlinesWindow::openModel_()
{
    // Earlier rows may have left several models open, so the wait is for one more than now, not
    // for a fixed number.
    const int before = ProgramUnderTest::liveModels();
    // The answer has to be in place before the click that opens the file dialog.
    ProgramUnderTest::answerFileDialogWith(modelPath);
    program.click(program.item("openButton"));
    QVERIFY(program.waitForModels(before + 1));
    QVERIFY(program.waitProgressGone());
}

void TestSuspendedOutlinesWindow::outlinesGoWithTheirPose_data()
{
    QTest::addColumn<QString>("drawnBy");
    QTest::addColumn<QString>("then");
    QTest::newRow("orient, Undo") << "autoOrientItem" << "undo";
    QTest::newRow("orient, New project") << "autoOrientItem" << "newProject";
    QTest::newRow("orient, another model") << "autoOrientItem" << "openModel";
    QTest::newRow("show regions, New project") << "detectSuspendItem" << "newProject";
    QTest::newRow("show regions, another model") << "detectSuspendItem" << "openModel";
}

void TestSuspendedOutlinesWindow::outlinesGoWithTheirPose()
{
    QFETCH(QString, drawnBy);
    QFETCH(QString, then);
    program.chooseFromMenu(QStringLiteral("supportsMenu"), drawnBy);
    // Without outlines at this point the final count of 0 would prove nothing.
    QTRY_VERIFY(outlineCount_() > 0);
    QVERIFY(program.waitProgressGone());
    QVERIFY(program.frames(2));
    // Makes the row name fit for a file name: "orient, New project" becomes "orient-New-project".
    // The comma pair is replaced first, or its space would turn into a dash and leave the comma
    // behind.
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(", ", "-").replace(' ', '-');
    program.shot(QStringLiteral("suspended-drawn-%1.png").arg(tag));

    if (then == QLatin1String("undo")) {
        program.chooseFromMenu(QStringLiteral("editMenu"), QStringLiteral("undoItem"));
    } else if (then == QLatin1String("newProject")) {
        program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("newProjectItem"));
        program.answerMessageBox(QStringLiteral("Whether to save the current project?"), "messageNo");
        QTRY_COMPARE(ModelSet::getInstance()->count(), 0);
        // Checked before the model is opened again, because opening one also clears outlines and
        // would hide any that the new project had left.
        QCOMPARE(outlineCount_(), 0);
        openModel_();
    } else {
        openModel_();
    }
    QVERIFY(program.waitProgressGone());
    QTRY_COMPARE(outlineCount_(), 0);
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("suspended-gone-%1.png").arg(tag));
}

QTEST_MAIN(TestSuspendedOutlinesWindow)
#include "tst_SuspendedOutlinesWindow.moc"
