/*
 * Runs short scripts of user actions against the running program and checks which question its
 * message box asks when the user then quits or opens another project. Set-up writes two project
 * files through the program's own save dialog, and the rows open these files again and again. Each
 * row starts from an emptied plate, plays its steps through doStep_, and ends either at the quit
 * question or at the project opened over the plate. The helpers end in waitSettled_, so a step
 * starts only once the list and the plate agree. The program runs on from row to row, which is why
 * the questions at the end are cancelled.
 */
#include <QFile>
#include <QFileInfo>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

#include "common/ProgramUnderTest.h"
#include "common/ScannedMeshes.h"
#include "core/ModelSet.h"
#include "scene/LoadedFileListModel.h"
#include "tools/ToolsProxy.h"
#include "ui/MyMessageDialog.h"
#include "view/WindowOpPara.h"

// A plate that equals the project it came from holds no unsaved work:
// closing the window or opening another project over it right after asks
// nothing about saving. Every change since the open or the last save (a
// move, a delete, another model, a merge, undo and redo) is unsaved work,
// and so is a model file opened onto the empty plate.
class TestOpenedProjectWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void askedAboutSavingOnlyForChangedWork_data();
    void askedAboutSavingOnlyForChangedWork();

private:
    // The helpers check with QTest macros, and a failed check returns only from the helper it
    // stands in. A caller that must not go on asks QTest::currentTestFailed() afterwards.
    void doStep_(const QString& step);
    void openProject_(const QString& path, int models, bool merge);
    void openModel_();
    void saveProject_();
    void waitSettled_();
    // Clicks the button of the box showing text; the box may go on with
    // another question at once.
    void answer_(const QString& text, const char* button);

    ProgramUnderTest program;
    QString twoModels;  // the sample and a scan
    QString oneModel;   // the scan alone, its suffix in capitals
    // Numbers the files of the save step, so that each save writes a new path.
    int saves_ = 0;
};

namespace {
const char* const kScan = "STL/Wuson.stl";
// These texts are compared whole with the box's message, so a change of wording in the program has
// to be made here too.
const QString kMerge = QStringLiteral("Merge The Imported File With The Current Project File?");
const QString kSaveBeforeOpen = QStringLiteral("Save The Current Project File?");
const QString kSaveWork = QStringLiteral("Whether to save the current project?");
const QString kQuit = QStringLiteral("Are you sure you want to quit?");
} // namespace

// The order matters: the project of two models is saved first, then the sample is deleted and the
// scan left over is saved as the second project.
void TestOpenedProjectWindow::initTestCase()
{
    const QString scan = ScannedMeshes::folder() + QLatin1String(kScan);
    // A skip in initTestCase skips every row, as none can run without the scan.
    if (!QFile::exists(scan))
        QSKIP("the assimp test models are not installed");
    QVERIFY(program.start({QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl"), scan}));
    QVERIFY(program.waitForModels(2));
    waitSettled_();
    twoModels = program.homePath(QStringLiteral("two models.volmirax"));
    ProgramUnderTest::answerFileDialogWith(twoModels);
    program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("saveProjectItem"));
    // The save ends some time after the menu click. A new QFileInfo on each try reads the size
    // afresh, where a kept one could return a cached size.
    QTRY_VERIFY(QFileInfo(twoModels).size() > 0);
    waitSettled_();
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    const QList<LoadedFileRow*>& rows = list->listRows();
    // The row is looked up by name, so the test does not depend on the order in which the two
    // files were loaded.
    const auto sample = std::find_if(rows.begin(), rows.end(), [](const LoadedFileRow* row) {
        return row->fileName.startsWith(QLatin1String("sample"));
    });
    QVERIFY(sample != rows.end());
    list->setCurrentIndex(int(sample - rows.begin()));
    list->doOperation(QStringLiteral("deleteFile"));
    QVERIFY(program.waitForModels(1));
    // A count of one would also fit if the wrong model had been deleted; the name shows that the
    // scan is the one left.
    QVERIFY(ProgramUnderTest::hasLiveModelFrom(QFileInfo(kScan).fileName()));
    oneModel = program.homePath(QStringLiteral("ONE MODEL.VOLMIRAX"));
    ProgramUnderTest::answerFileDialogWith(oneModel);
    program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("saveProjectItem"));
    QTRY_VERIFY(QFileInfo(oneModel).size() > 0);
    waitSettled_();
}

void TestOpenedProjectWindow::cleanupTestCase()
{
    program.shutdown();
}

// Every row starts on the empty plate.
void TestOpenedProjectWindow::init()
{
    // A row that failed may have left its question up.
    MyMessageDialog::getInstance()->setVisible(false);
    // Whatever the row before left running ends first, so that the reset meets a plate and a list
    // that agree.
    waitSettled_();
    LoadedFileListModel::getInstance()->resetProject();
    QVERIFY(program.waitForModels(0));
    waitSettled_();
}

// Waits for the progress to go, then for the list to have as many rows as the plate has live
// models, then for two more frames.
void TestOpenedProjectWindow::waitSettled_()
{
    QVERIFY(program.waitProgressGone());
    QTRY_COMPARE(LoadedFileListModel::getInstance()->rowCount(), ProgramUnderTest::liveModels());
    QVERIFY(program.frames(2));
}

void TestOpenedProjectWindow::answer_(const QString& text, const char* button)
{
    MyMessageDialog* box = MyMessageDialog::getInstance();
    QTRY_VERIFY(box->getVisible() && box->getMessage() == text);
    // The box is a window of its own below the main one, so its button is searched for in that
    // window's items, and clicked only once the window is exposed.
    auto* boxWindow = program.window()->findChild<QQuickWindow*>(QStringLiteral("messageBox"));
    QVERIFY(boxWindow && QTest::qWaitForWindowExposed(boxWindow, kPatientWaitMs));
    program.click(ProgramUnderTest::findInTree(boxWindow->contentItem(), button));
    // A second question may keep the box visible: after the merge question the save question can
    // follow, and then the changed text alone tells that the click was taken.
    QTRY_VERIFY(!box->getVisible() || box->getMessage() != text);
}

// File ▸ Open project, merged or over the plate; unsaved work over which it
// opens is dropped.
void TestOpenedProjectWindow::openProject_(const QString& path, int models, bool merge)
{
    // Counted before the open, since a merge adds to it: one model merged into two gives 2 + 1 =
    // 3, while opening over the plate leaves just the project's own.
    const int before = ProgramUnderTest::liveModels();
    ProgramUnderTest::answerFileDialogWith(path);
    program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("openProjectItem"));
    // The merge question is expected only when models are on the plate; on an empty one the
    // project opens without it.
    if (before > 0) {
        answer_(kMerge, merge ? "messageYes" : "messageNo");
        if (QTest::currentTestFailed())
            return;
        // This question depends on whether the plate held unsaved work, so it is answered if it is
        // up and not insisted on.
        MyMessageDialog* box = MyMessageDialog::getInstance();
        if (box->getVisible() && box->getMessage() == kSaveBeforeOpen)
            answer_(kSaveBeforeOpen, "messageNo");
    }
    QVERIFY(program.waitForModels(merge ? before + models : models));
    waitSettled_();
}

void TestOpenedProjectWindow::openModel_()
{
    const int before = ProgramUnderTest::liveModels();
    ProgramUnderTest::answerFileDialogWith(QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl"));
    program.click(program.item("openButton"));
    QVERIFY(program.waitForModels(before + 1));
    waitSettled_();
}

void TestOpenedProjectWindow::saveProject_()
{
    const QString path = program.homePath(QStringLiteral("saved %1.volmirax").arg(++saves_));
    ProgramUnderTest::answerFileDialogWith(path);
    program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("saveProjectItem"));
    QTRY_VERIFY(QFileInfo(path).size() > 0);
    waitSettled_();
}

void TestOpenedProjectWindow::doStep_(const QString& step)
{
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    if (step == QLatin1String("open two")) {
        openProject_(twoModels, 2, false);
    } else if (step == QLatin1String("open one")) {
        openProject_(oneModel, 1, false);
    } else if (step == QLatin1String("merge one")) {
        openProject_(oneModel, 1, true);
    } else if (step == QLatin1String("open model")) {
        openModel_();
    } else if (step == QLatin1String("save")) {
        saveProject_();
    } else if (step == QLatin1String("move")) {
        // Moves the model in the last row, so the step needs at least one model on the plate.
        list->setCurrentIndex(list->rowCount() - 1);
        ToolsProxy::getInstance()->doOperation(QStringLiteral("transform"), QStringLiteral("xyz"),
                                               QStringLiteral("12,-7,0"), true);
        waitSettled_();
    } else if (step == QLatin1String("delete")) {
        // Needs a model too: the count has to fall by one before the next step.
        const int before = ProgramUnderTest::liveModels();
        list->setCurrentIndex(0);
        list->doOperation(QStringLiteral("deleteFile"));
        QVERIFY(program.waitForModels(before - 1));
        waitSettled_();
    } else if (step == QLatin1String("undo") || step == QLatin1String("redo")) {
        // No model count is waited for, as undoing or redoing a move leaves it the same.
        QTest::keySequence(program.window(), QKeySequence(step == QLatin1String("undo") ? "Ctrl+Z" : "Ctrl+Y"));
        waitSettled_();
    } else {
        // A misspelt step in the table fails its row instead of being passed over.
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

void TestOpenedProjectWindow::askedAboutSavingOnlyForChangedWork_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("then");     // "close", or "open over": another project, not merged
    QTest::addColumn<QString>("question"); // the first one asked; empty: none
    const QString quit = kQuit, saveWork = kSaveWork, saveFirst = kSaveBeforeOpen;
    QTest::newRow("project opened, closed") << QStringList{"open two"} << "close" << quit;
    QTest::newRow("project in capitals opened, closed") << QStringList{"open one"} << "close" << quit;
    // The sample opened first is the unsaved work; openProject_ declines to save it, and the
    // project then counts as unchanged.
    QTest::newRow("project opened over unsaved work, closed")
        << QStringList{"open model", "open two"} << "close" << quit;
    QTest::newRow("project opened over another, closed") << QStringList{"open two", "open one"} << "close" << quit;
    QTest::newRow("project opened, model moved, closed") << QStringList{"open two", "move"} << "close" << saveWork;
    QTest::newRow("project opened, model deleted, closed")
        << QStringList{"open two", "delete"} << "close" << saveWork;
    QTest::newRow("project opened, model opened beside it, closed")
        << QStringList{"open two", "open model"} << "close" << saveWork;
    QTest::newRow("project merged into an opened one, closed")
        << QStringList{"open two", "merge one"} << "close" << saveWork;
    QTest::newRow("moved, saved, closed") << QStringList{"open two", "move", "save"} << "close" << quit;
    // The undo takes the plate back to the project as opened, but the last save holds the moved
    // model, so there is unsaved work again.
    QTest::newRow("moved, saved, undone, closed")
        << QStringList{"open two", "move", "save", "undo"} << "close" << saveWork;
    // The reverse case: the save holds the model unmoved, and the redo moves it away from what was
    // saved.
    QTest::newRow("moved, undone, saved, redone, closed")
        << QStringList{"open two", "move", "undo", "save", "redo"} << "close" << saveWork;
    QTest::newRow("model opened onto the empty plate, closed") << QStringList{"open model"} << "close" << saveWork;
    QTest::newRow("project opened, another over it") << QStringList{"open two"} << "open over" << "";
    QTest::newRow("project opened, model moved, another over it")
        << QStringList{"open two", "move"} << "open over" << saveFirst;
    QTest::newRow("moved, saved, another over it")
        << QStringList{"open two", "move", "save"} << "open over" << "";
    QTest::newRow("model opened onto the empty plate, a project over it")
        << QStringList{"open model"} << "open over" << saveFirst;
}

void TestOpenedProjectWindow::askedAboutSavingOnlyForChangedWork()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, then);
    QFETCH(QString, question);
    for (const QString& step : steps) {
        doStep_(step);
        if (QTest::currentTestFailed())
            return;
    }
    // Taken after the steps, to show later that a cancelled question left the plate alone.
    const int models = ProgramUnderTest::liveModels();
    MyMessageDialog* box = MyMessageDialog::getInstance();
    if (then == QLatin1String("close")) {
        // The spy listens before Quit is chosen, so that no close request goes uncounted.
        QSignalSpy closing(WindowOpPara::getInstance(), &WindowOpPara::requestClose);
        program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("quitItem"));
        QTRY_VERIFY(box->getVisible());
        QCOMPARE(box->getMessage(), question);
        program.answerMessageBox(question, QStringLiteral("messageCancel"));
        // Two frames give a close request that comes late the time to be counted.
        QVERIFY(program.frames(2));
        QCOMPARE(closing.count(), 0);
        QCOMPARE(ProgramUnderTest::liveModels(), models);
        return;
    }
    ProgramUnderTest::answerFileDialogWith(oneModel);
    program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("openProjectItem"));
    // Every row that ends this way has models on the plate by now, so the merge question is sure
    // to be due.
    answer_(kMerge, "messageNo");
    QVERIFY(!QTest::currentTestFailed());
    if (question.isEmpty()) {
        // The rows without a question hold two models here, so a count of one shows that the plate
        // was replaced.
        QVERIFY(program.waitForModels(1));
        waitSettled_();
        QVERIFY2(!box->getVisible(), qPrintable(box->getMessage()));
        QVERIFY(ProgramUnderTest::hasLiveModelFrom(QFileInfo(kScan).fileName()));
        return;
    }
    QTRY_VERIFY(box->getVisible());
    QCOMPARE(box->getMessage(), question);
    program.answerMessageBox(question, QStringLiteral("messageCancel"));
    QVERIFY(program.frames(2));
    // Cancelling the save question calls off the whole open: the models there before are still on
    // the plate.
    QCOMPARE(ProgramUnderTest::liveModels(), models);
}

QTEST_MAIN(TestOpenedProjectWindow)
#include "tst_OpenedProjectWindow.moc"
