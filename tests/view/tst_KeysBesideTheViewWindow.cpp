#include <QKeySequence>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "common/JobRunHold.h"
#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "io/MyFileDialog.h"
#include "scene/CurrentModelPara.h"
#include "scene/LoadedFileListModel.h"
#include "support/SupportPara.h"
#include "tools/ToolsProxy.h"
#include "ui/MyMessageDialog.h"
#include "view/WindowOpPara.h"

// The view's keys while the keyboard is somewhere else: in a model's name
// field on the model list, in the Move panel's number field, in the message
// box. A key the field has no use for does nothing behind it; the redo key
// redoes the field's own typing first; and while the message box waits for
// an answer, the window's shortcuts (undo, redo, save, open) wait too.
class TestKeysBesideTheViewWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void keysAFieldDoesNotUseStayThere_data();
    void keysAFieldDoesNotUseStayThere();
    void redoKeyRedoesTheTypingFirst_data();
    void redoKeyRedoesTheTypingFirst();
    void windowKeysWaitWhileAQuestionIsAsked_data();
    void windowKeysWaitWhileAQuestionIsAsked();
    // Deletes a model once the slice is over: last.
    void deleteWaitsWhileSlicing();

private:
    QQuickItem* cursorIn_(const QString& field);
    void leave_(QQuickItem* input);
    void moveFirstModel_(float by);
    bool firstAt_(float x) const;
    void countFileDialogs_();

    ProgramUnderTest program;
    Model* first = nullptr;
    int fileDialogs = 0;
};

namespace {

// What the view's keys change behind a field.
struct BehindTheField
{
    QString supportWeight;
    float viewDistance = 0, panX = 0, panY = 0;
    double top = 0;
    bool perspective = false;
    bool layerAnimation = false;
    bool scalePanel = false;
    int models = 0;
    int chosen = 0;
    int fileDialogs = 0;

    static BehindTheField now(int fileDialogs)
    {
        BehindTheField s;
        const WindowOpPara* view = WindowOpPara::getInstance();
        s.supportWeight = SupportPara::getInstance()->getSupportWeight();
        s.viewDistance = view->viewDistance;
        s.panX = view->panX;
        s.panY = view->panY;
        s.top = view->getTopVisibleHeightRatio();
        s.perspective = view->perspectiveFlag;
        s.layerAnimation = view->layerPlanes.layerViewTimer.isActive();
        s.scalePanel = CurrentModelPara::getInstance()->getScaleUiVisible();
        s.models = ProgramUnderTest::liveModels();
        s.chosen = LoadedFileListModel::getInstance()->getSelectedModelNumber();
        s.fileDialogs = fileDialogs;
        return s;
    }
    bool operator==(const BehindTheField& o) const
    {
        return supportWeight == o.supportWeight && viewDistance == o.viewDistance && panX == o.panX &&
               panY == o.panY && top == o.top && perspective == o.perspective && layerAnimation == o.layerAnimation &&
               scalePanel == o.scalePanel && models == o.models && chosen == o.chosen &&
               fileDialogs == o.fileDialogs;
    }
    QString describe() const
    {
        return QStringLiteral("weight %1, distance %2, pan %3/%4, top %11, perspective %5, animation %6, "
                              "scale panel %7, %8 models, %9 chosen, %10 file dialogs")
            .arg(supportWeight).arg(double(viewDistance)).arg(double(panX)).arg(double(panY)).arg(perspective)
            .arg(layerAnimation).arg(scalePanel).arg(models).arg(chosen).arg(fileDialogs).arg(top);
    }
};

const float kMoveMm = 15.0f;

} // namespace

void TestKeysBesideTheViewWindow::initTestCase()
{
    const QString sample = QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl");
    QVERIFY(program.start({sample}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitProgressGone());
    ProgramUnderTest::answerFileDialogWith(sample);
    program.click(program.item("openButton"));
    QVERIFY(program.waitForModels(2));
    QVERIFY(program.waitProgressGone());
    first = ModelSet::getInstance()->models().front();
}

void TestKeysBesideTheViewWindow::cleanupTestCase()
{
    program.shutdown();
}

// The first model alone chosen and current, the keys with the view, the
// file dialogs counted and answered with nothing.
void TestKeysBesideTheViewWindow::init()
{
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    list->setSelectAll(false);
    list->onlyCurrModelSelected(0);
    list->setCurrentIndex(0);
    QTRY_COMPARE_WITH_TIMEOUT(WindowOpPara::getInstance()->currentModel, first, kWindowWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(list->getSelectedModelNumber(), 1, kWindowWaitMs);
    program.item("sceneView")->forceActiveFocus();
    countFileDialogs_();
}

void TestKeysBesideTheViewWindow::countFileDialogs_()
{
    fileDialogs = 0;
    MyFileDialog::getInstance()->dialogRunner = [this](const MyFileDialog::Request&) {
        ++fileDialogs;
        return MyFileDialog::Answer{};
    };
}

QQuickItem* TestKeysBesideTheViewWindow::cursorIn_(const QString& field)
{
    QQuickItem* input = nullptr;
    if (field.startsWith(QLatin1String("modelRename_"))) {
        // A double click on the row's name starts its renaming.
        QQuickItem* row = program.item(QStringLiteral("modelColor_") + field.mid(12));
        input = program.item(field);
        if (!row || !input) {
            QTest::qFail(qPrintable(field + QStringLiteral(" not found")), __FILE__, __LINE__);
            return nullptr;
        }
        const QPointF name(row->x() + row->width() * 3, row->height() / 2);
        QTest::mouseDClick(program.window(), Qt::LeftButton, Qt::NoModifier, row->mapToScene(name).toPoint());
    } else {
        input = program.input(field);
        if (!input || !input->isVisible())
            program.click(program.item("moveButton"));
        input = program.input(field);
        if (!input || !QTest::qWaitFor([input] { return input->isVisible(); }, kWindowWaitMs)) {
            QTest::qFail("the Move panel did not open", __FILE__, __LINE__);
            return nullptr;
        }
        program.click(input);
    }
    if (!QTest::qWaitFor([input] { return input->isVisible() && input->hasActiveFocus(); }, kWindowWaitMs)) {
        QTest::qFail("the field did not take the cursor", __FILE__, __LINE__);
        return nullptr;
    }
    return input;
}

// Escape drops what was typed; the keys go back to the view.
void TestKeysBesideTheViewWindow::leave_(QQuickItem* input)
{
    QTest::keyClick(program.window(), Qt::Key_Escape);
    input->setFocus(false);
    QTRY_VERIFY_WITH_TIMEOUT(!input->hasActiveFocus(), kWindowWaitMs);
    program.item("sceneView")->forceActiveFocus();
}

bool TestKeysBesideTheViewWindow::firstAt_(float x) const
{
    return qAbs(first->_m_position.x() - x) < 0.01f;
}

void TestKeysBesideTheViewWindow::moveFirstModel_(float by)
{
    const float to = first->_m_position.x() + by;
    ToolsProxy::getInstance()->doOperation(QStringLiteral("transform"), QStringLiteral("x"),
                                           QString::number(double(to)), true);
    QTRY_VERIFY_WITH_TIMEOUT(firstAt_(to), kWindowWaitMs);
}

void TestKeysBesideTheViewWindow::keysAFieldDoesNotUseStayThere_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    // Keys of the view's table that a text field does not use itself: the
    // support presets, zoom, the projection, open, the scale panel, the
    // layer animation, a pan, a layer step.
    const QStringList keys{"Ctrl+1", "Ctrl+3", "Ctrl+-", "Ctrl+=", "Ctrl+Shift+P", "Ctrl+Shift+O",
                           "Ctrl+Alt+S", "Ctrl+Space", "Ctrl+Down", "Down"};
    for (const char* field : {"modelRename_0", "moveX"})
        for (const QString& key : keys)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(field, key))) << field << key;
}

// The cursor in the field, the key leaves the plate, the view and the
// settings as they were, and the field keeps the cursor.
void TestKeysBesideTheViewWindow::keysAFieldDoesNotUseStayThere()
{
    QFETCH(QString, field);
    QFETCH(QString, keys);
    // Another preset than the ones the keys pick, the projection that Shift+P leaves.
    SupportPara::getInstance()->set_supportWeight(QStringLiteral("middle"));
    WindowOpPara::getInstance()->perspectiveFlag = true;
    QQuickItem* input = cursorIn_(field);
    QVERIFY(input);
    QVERIFY(program.waitViewAtRest());
    const BehindTheField before = BehindTheField::now(fileDialogs);
    QTest::keySequence(program.window(), QKeySequence(keys));
    QVERIFY(program.waitIdle());
    QVERIFY(program.frames(2));
    const BehindTheField after = BehindTheField::now(fileDialogs);
    QVERIFY2(after == before, qPrintable(before.describe() + QStringLiteral(" -> ") + after.describe()));
    QVERIFY(input->hasActiveFocus());
    leave_(input);
}

void TestKeysBesideTheViewWindow::redoKeyRedoesTheTypingFirst_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("name field") << "modelRename_0";
    QTest::newRow("number field") << "moveX";
}

// With a step of the program to redo: the cursor in the field, text typed
// and taken back with Ctrl+Z, Ctrl+Y brings the typing back and leaves the
// model where it is; the field keeps the cursor.
void TestKeysBesideTheViewWindow::redoKeyRedoesTheTypingFirst()
{
    QFETCH(QString, field);
    const float before = first->_m_position.x();
    moveFirstModel_(kMoveMm);
    ToolsProxy::getInstance()->undoOperation();
    QTRY_VERIFY_WITH_TIMEOUT(firstAt_(before), kWindowWaitMs);

    QQuickItem* input = cursorIn_(field);
    QVERIFY(input);
    program.retype(QStringLiteral("12"), false);
    const QString typed = input->property("text").toString();
    QTest::keySequence(program.window(), QKeySequence(QStringLiteral("Ctrl+Z")));
    QTRY_VERIFY_WITH_TIMEOUT(input->property("text").toString() != typed, kWindowWaitMs);
    QTest::keySequence(program.window(), QKeySequence(QStringLiteral("Ctrl+Y")));
    QVERIFY(program.waitIdle());
    QVERIFY(program.frames(2));
    QCOMPARE(input->property("text").toString(), typed);
    QVERIFY2(firstAt_(before), qPrintable(QString::number(double(first->_m_position.x()))));
    QVERIFY(input->hasActiveFocus());
    leave_(input);
    QVERIFY(program.waitIdle());
    QVERIFY(firstAt_(before));
}

void TestKeysBesideTheViewWindow::windowKeysWaitWhileAQuestionIsAsked_data()
{
    QTest::addColumn<QString>("keys");
    QTest::newRow("undo") << "Ctrl+Z";
    QTest::newRow("redo") << "Ctrl+Y";
    QTest::newRow("save") << "Ctrl+S";
    QTest::newRow("save as") << "Ctrl+Shift+S";
    QTest::newRow("open") << "Ctrl+O";
}

// A step to undo (or, for the redo key, one to redo); while the message box
// asks, the key does nothing behind it; answered, the same key acts on the
// window.
void TestKeysBesideTheViewWindow::windowKeysWaitWhileAQuestionIsAsked()
{
    QFETCH(QString, keys);
    const bool undoing = keys == QLatin1String("Ctrl+Z");
    const bool redoing = keys == QLatin1String("Ctrl+Y");
    const float start = first->_m_position.x();
    moveFirstModel_(kMoveMm);
    if (redoing)
        ToolsProxy::getInstance()->undoOperation();
    const float asked = redoing ? start : start + kMoveMm;
    QTRY_VERIFY_WITH_TIMEOUT(firstAt_(asked), kWindowWaitMs);

    bool answered = false;
    const QString question = QStringLiteral("Go on with %1?").arg(QTest::currentDataTag());
    MyMessageDialog::getInstance()->showQuestion(QStringLiteral("Question"), question,
                                                 [&answered](void*) { answered = true; }, nullptr);
    auto* box = program.window()->findChild<QQuickWindow*>(QStringLiteral("messageBox"));
    QVERIFY(box);
    QVERIFY(QTest::qWaitForWindowExposed(box, kWindowWaitMs));
    box->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(box, kWindowWaitMs));
    QTest::keySequence(box, QKeySequence(keys));
    QVERIFY(program.waitIdle());
    QVERIFY(program.frames(2));
    QVERIFY2(firstAt_(asked), qPrintable(QString::number(double(first->_m_position.x()))));
    QCOMPARE(fileDialogs, 0);
    QVERIFY(MyMessageDialog::getInstance()->getVisible());
    program.answerMessageBox(question, QStringLiteral("messageYes"));
    QTRY_VERIFY_WITH_TIMEOUT(answered, kWindowWaitMs);

    QVERIFY(QTest::qWaitForWindowActive(program.window(), kWindowWaitMs));
    QTest::keySequence(program.window(), QKeySequence(keys));
    const float after = undoing ? start : redoing ? start + kMoveMm : asked;
    QTRY_VERIFY_WITH_TIMEOUT(firstAt_(after), kWindowWaitMs);
    if (!undoing && !redoing)
        QTRY_COMPARE_WITH_TIMEOUT(fileDialogs, 1, kWindowWaitMs);
    // Back where the row started.
    QVERIFY(program.waitIdle());
    if (!undoing)
        ToolsProxy::getInstance()->undoOperation();
    QTRY_VERIFY_WITH_TIMEOUT(firstAt_(start), kWindowWaitMs);
}

// While a slice runs, Delete leaves the plate as it is; once the slice has
// ended, Delete deletes again. The run is held at its first report, so it
// is still going when the key comes, however loaded the machine is.
void TestKeysBesideTheViewWindow::deleteWaitsWhileSlicing()
{
    const int models = ProgramUnderTest::liveModels();
    WindowOpPara* view = WindowOpPara::getInstance();
    {
        JobRunHold hold(QStringLiteral("slicerJob"));
        QQuickItem* stop = hold.startUntilStopShows(program, program.item("sliceButton"));
        QVERIFY2(stop, "the slice was not held with its Stop showing");
        QVERIFY(view->isSlicerFlag);
        program.item("sceneView")->forceActiveFocus();
        QTest::keyClick(program.window(), Qt::Key_Delete);
        QVERIFY(program.frames(2));
        QCOMPARE(ProgramUnderTest::liveModels(), models);
        QVERIFY2(hold.stopWith(program, stop), "the slice did not end stopped");
    }
    QVERIFY(program.waitProgressGone());
    QTRY_VERIFY_WITH_TIMEOUT(!view->isSlicerFlag, kWindowWaitMs);
    program.item("sceneView")->forceActiveFocus();
    QTest::keyClick(program.window(), Qt::Key_Delete);
    QTRY_COMPARE_WITH_TIMEOUT(ProgramUnderTest::liveModels(), models - 1, kWindowWaitMs);
}

QTEST_MAIN(TestKeysBesideTheViewWindow)
#include "tst_KeysBesideTheViewWindow.moc"
