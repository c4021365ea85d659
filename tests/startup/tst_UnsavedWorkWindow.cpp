/*
 * Drives the running program through its menus, keys, buttons and mouse clicks, and checks when it
 * asks about saving, what it offers and what it then writes. One started program serves the whole
 * run, so the plate, the focus and the saved state pass from one row to the next; init() puts a
 * model back when the plate is empty. File dialogs get their reply before the step that opens
 * them. Qt Test runs the slots in the order they are declared, which is why the one that lets the
 * program close comes last.
 */
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "core/Model.h"
#include "scene/CurrentModelPara.h"
#include "common/ProgramUnderTest.h"
#include "core/ModelSet.h"
#include "io/MyFileDialog.h"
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
    // Qt Test calls this before each data row, not just once for each test slot.
    void init();
    void cleanupTestCase();
    void closingWithUnsavedWorkOffersToSave_data();
    void closingWithUnsavedWorkOffersToSave();
    void newProjectAsksOnlyAboutWorkSinceTheSave_data();
    void newProjectAsksOnlyAboutWorkSinceTheSave();
    void closingSavedWorkAsksNoSaveQuestion();
    void fileKeysWorkWhereverTheUserLastClicked_data();
    void fileKeysWorkWhereverTheUserLastClicked();
    void saveTakesTheValueBeingTyped_data();
    void saveTakesTheValueBeingTyped();
    // Last: the program ends.
    void saveOnClosingWritesTheProjectThenEnds();

private:
    void openModel_();
    void saveProject_(const QString& name);
    void askToClose_(const QString& how);
    QQuickItem* clickAsTheUserLastDid_(const QString& where);
    QQuickWindow* messageBoxWindow_() const;
    QString buttonText_(const char* button) const;

    ProgramUnderTest program;
};

// A failed check here keeps Qt Test from running the test slots, so the rows can count on a
// program that came up with its model. The fixture path is joined from two literals at compile
// time, so VOLMIRAX_FIXTURES has to be a string literal.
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

// The New project rows leave the plate empty, while the clicks on the plate and the model need a
// model to aim at. A plate that still holds models is left alone, so their number may grow from
// row to row.
void TestUnsavedWorkWindow::init()
{
    QVERIFY(program.waitProgressGone());
    if (ModelSet::getInstance()->count() == 0)
        openModel_();
}

void TestUnsavedWorkWindow::openModel_()
{
    // Counted first because the plate may already hold models: with two there, the wait is for
    // three. A failed check in this helper returns from the helper alone; the caller learns of it
    // through QTest::currentTestFailed().
    const int before = ProgramUnderTest::liveModels();
    ProgramUnderTest::answerFileDialogWith(QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl"));
    program.click(program.item("openButton"));
    QVERIFY(program.waitForModels(before + 1));
    QVERIFY(program.waitProgressGone());
}

void TestUnsavedWorkWindow::saveProject_(const QString& name)
{
    const QString path = program.homePath(name);
    // Rows reuse the same file name. With the old file gone, a size above zero can only come from
    // this save, as QFileInfo gives 0 for a file that does not exist.
    QFile::remove(path);
    ProgramUnderTest::answerFileDialogWith(path);
    program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("saveProjectItem"));
    QTRY_VERIFY(QFileInfo(path).size() > 0);
    QVERIFY(program.waitProgressGone());
}

// The first column is a place clickAsTheUserLastDid_() understands: "plate", "model", "moveX", or
// else the name of an item to click in the middle. The second is both the key sequence sent and
// the choice of what the row waits for.
void TestUnsavedWorkWindow::fileKeysWorkWhereverTheUserLastClicked_data()
{
    QTest::addColumn<QString>("lastClicked");
    QTest::addColumn<QString>("keys");
    QTest::newRow("Ctrl+S, the empty plate") << "plate" << "Ctrl+S";
    QTest::newRow("Ctrl+S, the model") << "model" << "Ctrl+S";
    QTest::newRow("Ctrl+S, a field of the Move panel") << "moveX" << "Ctrl+S";
    QTest::newRow("Ctrl+S, a row of the model list") << "modelRename_0" << "Ctrl+S";
    QTest::newRow("Ctrl+Shift+S, the empty plate") << "plate" << "Ctrl+Shift+S";
    QTest::newRow("Ctrl+Shift+S, a field of the Move panel") << "moveX" << "Ctrl+Shift+S";
    QTest::newRow("Ctrl+O, a field of the Move panel") << "moveX" << "Ctrl+O";
    QTest::newRow("Ctrl+O, a row of the model list") << "modelRename_0" << "Ctrl+O";
}

// The file keys the menus show — Ctrl+S saves the project, Ctrl+Shift+S
// exports the models, Ctrl+O opens models — work whatever the user clicked
// last: the view, a field with the cursor in it, the model list.
void TestUnsavedWorkWindow::fileKeysWorkWhereverTheUserLastClicked()
{
    QFETCH(QString, lastClicked);
    QFETCH(QString, keys);
    // Null for every place but "moveX", so the clean-up at the end of the row runs just for the
    // field.
    QQuickItem* field = clickAsTheUserLastDid_(lastClicked);
    // The helper records a failure without leaving this function, so the row has to stop here
    // itself.
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(program.frames(2));
    const QKeySequence sequence(keys);
    const int models = ProgramUnderTest::liveModels();
    QString path;
    // Opening needs a file that exists, saving a path that does not exist yet. The path stays
    // empty for Ctrl+O, and that is how the wait below tells the two apart.
    if (keys == QLatin1String("Ctrl+O")) {
        ProgramUnderTest::answerFileDialogWith(QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl"));
    } else {
        // Each run of other characters becomes one underscore, which gives each row its own file:
        // "Ctrl+S, the model" is saved as Ctrl_S_the_model.volmirax.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z0-9]+"), "_");
        path = program.homePath(tag + (keys == QLatin1String("Ctrl+S") ? ".volmirax" : ".stl"));
        QFile::remove(path);
        ProgramUnderTest::answerFileDialogWith(path);
    }
    // The keys go to the window, not to an item, so they reach whatever holds the focus after the
    // click, as they would for a user.
    QTest::keySequence(program.window(), sequence);
    if (path.isEmpty())
        QVERIFY(program.waitForModels(models + 1));
    else
        QTRY_VERIFY(QFileInfo(path).size() > 0);
    QVERIFY(program.waitProgressGone());
    // The next row starts from the same window: no cursor left in the field and no tool panel
    // open.
    if (field) {
        field->setFocus(false);
        QTRY_VERIFY(!field->hasActiveFocus());
        CurrentModelPara::getInstance()->setToolVisible(QStringLiteral("none"));
    }
}

// "menu" picks the menu entry; any other value is itself the key sequence to press.
void TestUnsavedWorkWindow::saveTakesTheValueBeingTyped_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("File Save project") << "menu";
    QTest::newRow("Ctrl+S") << "Ctrl+S";
    QTest::newRow("Ctrl+Shift+S") << "Ctrl+Shift+S";
}

// A position typed into the Move panel and not yet confirmed with Enter is
// in what is saved, by the menu as by the keys.
void TestUnsavedWorkWindow::saveTakesTheValueBeingTyped()
{
    QFETCH(QString, road);
    // The panel moves the model the user picked.
    clickAsTheUserLastDid_(QStringLiteral("model"));
    QVERIFY(!QTest::currentTestFailed());
    const Model* model = WindowOpPara::getInstance()->currentModel;
    QQuickItem* field = clickAsTheUserLastDid_(QStringLiteral("moveX"));
    QVERIFY(field && !QTest::currentTestFailed());
    // Always at least 2.5 away from where the model stands, so an old position cannot pass for the
    // typed one: from 0.4 the typed value is 3, from 10.5 it is 14.
    const int typed = qRound(model->_m_position.x()) + 3;
    // A value no position on the plate comes near; if it is still there afterwards, the dialog was
    // never asked for.
    float savedX = -1e9f;
    // Reads the position at the moment the program asks for a file name, which is the latest the
    // typed value may arrive. The answer is a default one, since the row looks at the model and
    // not at a written file.
    MyFileDialog::getInstance()->dialogRunner = [&savedX, model](const MyFileDialog::Request&) {
        savedX = model->_m_position.x();
        return MyFileDialog::Answer{};
    };
    program.retype(QString::number(typed), false);
    if (road == QLatin1String("menu"))
        program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("saveProjectItem"));
    else
        QTest::keySequence(program.window(), QKeySequence(road));
    // Checked without waiting, so the dialog has to be asked for before the menu choice or the key
    // press returns.
    QVERIFY2(savedX > -1e9f, "no save dialog was shown");
    // Compared in tenths, to allow for float rounding: with 14 typed, 14.04 gives 140 and passes,
    // 14.06 gives 141 and fails.
    QCOMPARE(qRound(savedX * 10), typed * 10);
    QVERIFY(program.waitProgressGone());
    field->setFocus(false);
    CurrentModelPara::getInstance()->setToolVisible(QStringLiteral("none"));
}

// A click on the plate beside the model, on the model, into a field of the
// Move panel or on a row of the model list; the field clicked, if any.
QQuickItem* TestUnsavedWorkWindow::clickAsTheUserLastDid_(const QString& where)
{
    QQuickWindow* window = program.window();
    if (where == QLatin1String("plate") || where == QLatin1String("model")) {
        const std::vector<Model*> models = ModelSet::getInstance()->models();
        if (models.empty()) {
            // QFAIL would not compile here, as it ends in a return without a value. qFail only
            // records the failure, so each use needs its own way out and callers ask
            // QTest::currentTestFailed().
            QTest::qFail("no model on the plate", __FILE__, __LINE__);
            return nullptr;
        }
        const QVector3D centre = models.front()->_m_position;
        // With the first model at (10, 5, 2), "plate" aims at (-30, 5, 0) and "model" at (10, 5,
        // 3); project() turns that into the place in the window to click.
        const QVector3D at = where == QLatin1String("plate") ? QVector3D(centre.x() - 40, centre.y(), 0)
                                                             : centre + QVector3D(0, 0, 1);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, program.project(at));
        // On a slow machine the click waits for the pick of its own place.
        const WindowOpPara* view = WindowOpPara::getInstance();
        const Model* clicked = models.front();
        if (where == QLatin1String("model") &&
            !QTest::qWaitFor([view, clicked] { return view->currentModel == clicked; }, kWindowWaitMs))
            QTest::qFail("the click did not pick the model", __FILE__, __LINE__);
        return nullptr;
    }
    if (where == QLatin1String("moveX")) {
        // A panel that is already open is not clicked again.
        if (!program.item(where)->isVisible())
            program.click(program.item("moveButton"));
        QQuickItem* field = program.input(where);
        // A field that was not found makes the wait run out and fail instead of crashing.
        if (!QTest::qWaitFor([field] { return field && field->isVisible(); }, kWindowWaitMs)) {
            QTest::qFail("the Move panel did not open", __FILE__, __LINE__);
            return nullptr;
        }
        program.click(field);
        // The field is returned even when this wait fails, so a pointer that is not null does not
        // prove that it has the cursor.
        if (!QTest::qWaitFor([field] { return field->hasActiveFocus(); }, kWindowWaitMs))
            QTest::qFail("the field did not take the cursor", __FILE__, __LINE__);
        return field;
    }
    // The row's name field shows only while renaming: the click lands on
    // the row where it stands.
    QQuickItem* row = program.item(where);
    if (!row) {
        QTest::qFail(qPrintable(where + QStringLiteral(" not found")), __FILE__, __LINE__);
        return nullptr;
    }
    // The middle of the item, worked out from its geometry, which holds for an item that is not
    // shown: one 80 by 20 is clicked at (40, 10) from its corner.
    const QPointF at = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    return nullptr;
}

// The ways a user ends the program: the window system's close (the title
// bar) and File ▸ Quit.
void TestUnsavedWorkWindow::askToClose_(const QString& how)
{
    // Any other value means File ▸ Quit.
    if (how == QLatin1String("title bar"))
        program.window()->close();
    else
        program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("quitItem"));
}

QQuickWindow* TestUnsavedWorkWindow::messageBoxWindow_() const
{
    // Found by object name among the children of the main window; null when there is none.
    return program.window()->findChild<QQuickWindow*>(QStringLiteral("messageBox"));
}

// A button that is missing or hidden gives an empty text, so comparing with its label also proves
// it is shown. The box window is used without a null check, so make sure it exists first.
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
    // Set up before the close is asked for, so that no signal can slip by uncounted.
    QSignalSpy closing(WindowOpPara::getInstance(), &WindowOpPara::requestClose);
    askToClose_(how);
    MyMessageDialog* box = MyMessageDialog::getInstance();
    QTRY_VERIFY(box->getVisible());
    QCOMPARE(box->getMessage(), QStringLiteral("Whether to save the current project?"));
    // The box has to be on screen and drawn before the shot is taken and its buttons are read.
    QVERIFY(messageBoxWindow_() && QTest::qWaitForWindowExposed(messageBoxWindow_(), kPatientWaitMs));
    QVERIFY(ProgramUnderTest::framesOf(messageBoxWindow_(), 2));
    program.shot(QStringLiteral("unsaved-close-%1.png").arg(how).replace(' ', '-'), messageBoxWindow_());
    QCOMPARE(buttonText_("messageYes"), QStringLiteral("Save"));
    QCOMPARE(buttonText_("messageNo"), QStringLiteral("Don't save"));
    QCOMPARE(buttonText_("messageCancel"), QStringLiteral("Cancel"));
    // Cancel has to leave everything as it was, and the later rows need the program running.
    program.answerMessageBox(QStringLiteral("Whether to save the current project?"), "messageCancel");
    // Gives a close that was wrongly let through time to show before the signals are counted.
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
    // Both rows begin with a fresh save, so that work left by earlier rows does not count as
    // unsaved.
    saveProject_(QStringLiteral("before-new.volmirax"));
    if (changeAfterSave)
        openModel_();
    program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("newProjectItem"));
    MyMessageDialog* box = MyMessageDialog::getInstance();
    if (changeAfterSave) {
        // "Don't save" lets the new project go on without a file dialog. The other row answers
        // nothing, so a question shown there is caught by the visibility check below.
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
    // The box is expected with this text and not the save question; cancelling keeps the program
    // up for the slots that follow.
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
    // Save in the box leads to the file dialog, so the path has to be set before the box is
    // answered.
    ProgramUnderTest::answerFileDialogWith(path);
    program.answerMessageBox(QStringLiteral("Whether to save the current project?"), "messageYes");
    QTRY_VERIFY(closing.count() == 1);
    // Not waited for: the project has to be on disk by the time the close is requested, or ending
    // the program could lose it.
    QVERIFY(QFileInfo(path).size() > 0);
}

QTEST_MAIN(TestUnsavedWorkWindow)
#include "tst_UnsavedWorkWindow.moc"
