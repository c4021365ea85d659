#include <QFile>
#include <QKeySequence>
#include <QMetaProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QVector3D>

#include <memory>

#include "app/GlobalPara.h"
#include "common/ProgramUnderTest.h"
#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "scene/CurrentModelPara.h"
#include "scene/LoadedFileListModel.h"
#include "settings/CurrentMachinePara.h"
#include "tools/ToolsProxy.h"
#include "ui/DialogManage.h"
#include "view/WindowOpPara.h"

// The text fields of the tool panels and of the model list on a scan, as a
// user leaves them: the keys typed while the cursor stands in a field edit
// its text and leave the plate alone; a number typed is taken once however
// the typing ends (Enter, Tab, a click on the view, on another tool, on the
// panel's own buttons, on another model's row), a number out of range is
// refused and the field shows the setting again.
class TestFieldEndingsWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void keysActOnTheTextInAField_data();
    void keysActOnTheTextInAField();
    void settingTypedIsTakenOnceHoweverTypingEnds_data();
    void settingTypedIsTakenOnceHoweverTypingEnds();
    void nameTypedIsTakenHoweverTypingEnds_data();
    void nameTypedIsTakenHoweverTypingEnds();
    void keysAfterARowButtonActOnThePlate_data();
    void keysAfterARowButtonActOnThePlate();
    void fieldFollowsTheModelOnceItsOwnTypingIsUndone_data();
    void fieldFollowsTheModelOnceItsOwnTypingIsUndone();
    void copiesTypedAreMadeOrDropped_data();
    void copiesTypedAreMadeOrDropped();

private:
    // Opens the field's panel or starts the row's renaming and puts the
    // cursor in the field; the field's text input, or null.
    QQuickItem* cursorIn_(const QString& field);
    void openPanelOf_(const QString& field);
    void endTyping_(const QString& how, const QString& field);
    void clickOnPlate_();
    void closeEverything_();
    static QString rowName_(int row);

    ProgramUnderTest program;
    Model* first = nullptr;
    Model* second = nullptr;
};

namespace {

const int kPlateModels = 2;

// What the view's keys change: none of it may move while the keys go to a
// field.
struct PlateState
{
    int models = 0;
    int chosen = 0;
    float panX = 0, panY = 0;
    double top = 0;
    bool layerAnimation = false;
    bool movePanel = false;
    QString currentName;

    static PlateState now()
    {
        PlateState s;
        WindowOpPara* view = WindowOpPara::getInstance();
        const LoadedFileListModel* list = LoadedFileListModel::getInstance();
        s.models = ProgramUnderTest::liveModels();
        s.chosen = list->getSelectedModelNumber();
        s.panX = view->panX;
        s.panY = view->panY;
        s.top = view->getTopVisibleHeightRatio();
        s.layerAnimation = view->layerPlanes.layerViewTimer.isActive();
        s.movePanel = CurrentModelPara::getInstance()->getTransformUiVisible();
        s.currentName = view->currentModel ? view->currentModel->_m_displayName : QString();
        return s;
    }
    bool operator==(const PlateState& o) const
    {
        return models == o.models && chosen == o.chosen && panX == o.panX && panY == o.panY && top == o.top &&
               layerAnimation == o.layerAnimation && movePanel == o.movePanel && currentName == o.currentName;
    }
    QString describe() const
    {
        return QStringLiteral("%1 models, %2 chosen, pan %3/%4, top %5, animation %6, move panel %7, current '%8'")
            .arg(models).arg(chosen).arg(double(panX)).arg(double(panY)).arg(top).arg(layerAnimation)
            .arg(movePanel).arg(currentName);
    }
};

} // namespace

void TestFieldEndingsWindow::initTestCase()
{
    const QString file = ScannedMeshes::folder() + QStringLiteral("STL/Wuson.stl");
    if (!QFile::exists(file))
        QSKIP("the assimp test models are not installed");
    QVERIFY(program.start({file}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitProgressGone());
    ProgramUnderTest::answerFileDialogWith(file);
    program.click(program.item("openButton"));
    QVERIFY(program.waitForModels(kPlateModels));
    QVERIFY(program.waitProgressGone());
    const std::vector<Model*> models = ModelSet::getInstance()->models();
    first = models[0];
    second = models[1];
}

void TestFieldEndingsWindow::cleanupTestCase()
{
    program.shutdown();
}

void TestFieldEndingsWindow::closeEverything_()
{
    DialogManage* dialogs = DialogManage::getInstance();
    dialogs->setDialogHollowProVisible(false);
    dialogs->setDialogDigHoleProVisible(false);
    CurrentModelPara::getInstance()->setToolVisible(QStringLiteral("none"));
}

// The first model alone chosen and current, no panel open, the keys with
// the view.
void TestFieldEndingsWindow::init()
{
    QVERIFY(program.backOnPlate());
    closeEverything_();
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    for (int row = 0; row < list->rowCount(); ++row)
        list->setModelVisible(row, true);
    list->setSelectAll(false);
    list->onlyCurrModelSelected(0);
    list->setCurrentIndex(0);
    QTRY_COMPARE_WITH_TIMEOUT(WindowOpPara::getInstance()->currentModel, first, kWindowWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(list->getSelectedModelNumber(), 1, kWindowWaitMs);
    program.item("sceneView")->forceActiveFocus();
}

void TestFieldEndingsWindow::openPanelOf_(const QString& field)
{
    const char* button = field == QLatin1String("hollowThickness") ? "hollowButton"
                         : field == QLatin1String("digHoleSize")   ? "digHoleButton"
                                                                   : nullptr;
    QVERIFY2(button, qPrintable(field));
    QQuickItem* input = program.input(field);
    if (!input || !input->isVisible())
        program.click(program.item(button));
    QTRY_VERIFY_WITH_TIMEOUT(program.input(field) && program.input(field)->isVisible(), kWindowWaitMs);
}

QQuickItem* TestFieldEndingsWindow::cursorIn_(const QString& field)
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
        const QPoint at = row->mapToScene(name).toPoint();
        QTest::mouseDClick(program.window(), Qt::LeftButton, Qt::NoModifier, at);
    } else {
        openPanelOf_(field);
        if (QTest::currentTestFailed())
            return nullptr;
        input = program.input(field);
        program.click(input);
    }
    if (!QTest::qWaitFor([input] { return input->isVisible() && input->hasActiveFocus(); }, kWindowWaitMs)) {
        QTest::qFail("the field did not take the cursor", __FILE__, __LINE__);
        return nullptr;
    }
    return input;
}

void TestFieldEndingsWindow::clickOnPlate_()
{
    QVERIFY(program.waitProgressGone());
    const float w = float(CurrentMachinePara::getInstance()->machineWidth) / 2;
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, program.project(QVector3D(-w * 0.8f, -w * 0.8f, 0)));
}

void TestFieldEndingsWindow::keysActOnTheTextInAField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    const QStringList fields{"hollowThickness", "digHoleSize", "modelRename_0"};
    const QStringList keys{"Delete", "Backspace", "Ctrl+A", "Ctrl+C", "Ctrl+X", "Ctrl+V", "Left,Right", "Up",
                           "Down", "Ctrl+Left", "Ctrl+Up", "Space", "Shift+Return", "Ctrl+Return", "H", "+", "-",
                           "Ctrl+2", "Shift+P"};
    for (const QString& field : fields)
        for (const QString& key : keys)
            QTest::newRow(qPrintable(field + QStringLiteral(", ") + key)) << field << key;
}

namespace {

// Enter with Shift or Ctrl ends the typing as Enter does.
bool endsTyping(const QString& keys)
{
    return keys.endsWith(QLatin1String("+Return"));
}

} // namespace

// The cursor in the field, the key edits the text (or does nothing) and the
// plate, the view and the chosen model stay as they were; the field keeps
// the cursor, but for Enter with Shift or Ctrl, which ends the typing there.
void TestFieldEndingsWindow::keysActOnTheTextInAField()
{
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QQuickItem* input = cursorIn_(field);
    QVERIFY(input);
    const PlateState before = PlateState::now();
    for (const QString& key : keys.split(','))
        QTest::keySequence(program.window(), QKeySequence(key));
    QVERIFY(program.waitIdle());
    QVERIFY(program.frames(2));
    const PlateState after = PlateState::now();
    QVERIFY2(after == before, qPrintable(before.describe() + QStringLiteral(" -> ") + after.describe()));
    if (endsTyping(keys)) {
        QTRY_VERIFY_WITH_TIMEOUT(!input->hasActiveFocus(), kWindowWaitMs);
        return;
    }
    QVERIFY(input->hasActiveFocus());
    // Left as it was.
    QTest::keyClick(program.window(), Qt::Key_Escape);
    input->setFocus(false);
    QTRY_VERIFY_WITH_TIMEOUT(!input->hasActiveFocus(), kWindowWaitMs);
}

void TestFieldEndingsWindow::endTyping_(const QString& how, const QString& field)
{
    QQuickWindow* window = program.window();
    if (how == QLatin1String("Enter")) {
        QTest::keyClick(window, Qt::Key_Return);
    } else if (how == QLatin1String("Tab")) {
        QTest::keyClick(window, Qt::Key_Tab);
    } else if (how == QLatin1String("view")) {
        clickOnPlate_();
    } else if (how == QLatin1String("other tool")) {
        program.click(program.item("mirrorButton"));
    } else if (how == QLatin1String("panel closed")) {
        program.click(program.item(field == QLatin1String("hollowThickness") ? "hollowPanelClose" : "digHoleButton"));
    } else if (how == QLatin1String("panel's check box")) {
        // Clicked twice: the switch is left as it was.
        QQuickItem* box = program.item(field == QLatin1String("hollowThickness") ? "hollowFill" : "digHoleKeep");
        program.click(box);
        program.click(box);
    } else if (how == QLatin1String("other row")) {
        program.click(program.item("modelColor_1")->parentItem());
    } else if (how == QLatin1String("slice preview")) {
        program.click(program.item("sliceButton"));
    } else {
        QFAIL(qPrintable(how));
    }
}

void TestFieldEndingsWindow::settingTypedIsTakenOnceHoweverTypingEnds_data()
{
    QTest::addColumn<QString>("field");
    // The setting of GlobalPara it shows.
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("how");
    // Whether the number lies in the field's range.
    QTest::addColumn<bool>("taken");
    const QStringList endings{"Enter", "Tab", "view", "other tool", "panel closed", "panel's check box", "other row",
                              "slice preview"};
    const struct
    {
        const char* field;
        const char* setting;
        const char* typed;
        const char* outOfRange;
    } fields[] = {{"hollowThickness", "digEmptyShellWidth", "2.75", "0.05"},
                  {"digHoleSize", "digHoleSize", "3.25", "0"}};
    for (const auto& f : fields) {
        for (const QString& how : endings) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(f.field, how)))
                << f.field << f.setting << f.typed << how << true;
        }
        for (const char* how : {"Enter", "Tab", "view", "other row"})
            QTest::newRow(qPrintable(QStringLiteral("%1 out of range, %2").arg(f.field, how)))
                << f.field << f.setting << f.outOfRange << how << false;
    }
}

void TestFieldEndingsWindow::settingTypedIsTakenOnceHoweverTypingEnds()
{
    QFETCH(QString, field);
    QFETCH(QString, setting);
    QFETCH(QString, typed);
    QFETCH(QString, how);
    QFETCH(bool, taken);
    GlobalPara* para = GlobalPara::getInstance();
    const int index = para->metaObject()->indexOfProperty(setting.toLatin1().constData());
    QVERIFY(index >= 0);
    const QMetaProperty property = para->metaObject()->property(index);
    const double before = property.read(para).toDouble();
    QVERIFY(qAbs(before - typed.toDouble()) > 0.01);
    QQuickItem* input = cursorIn_(field);
    QVERIFY(input);
    QSignalSpy changes(para, property.notifySignal());
    program.retype(typed, false);
    endTyping_(how, field);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(program.waitProgressGone());

    if (!taken && how == QLatin1String("Enter")) {
        // Kept in the field, flagged, for the user to mend.
        QVERIFY(program.frames(2));
        QVERIFY(input->hasActiveFocus());
        QVERIFY(input->property("flagged").toBool());
        QCOMPARE(property.read(para).toDouble(), before);
        QTest::keyClick(program.window(), Qt::Key_Tab);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!input->hasActiveFocus(), kWindowWaitMs);
    QVERIFY(program.waitIdle());
    QVERIFY(program.frames(2));
    const double expected = taken ? typed.toDouble() : before;
    QCOMPARE(property.read(para).toDouble(), expected);
    QCOMPARE(changes.count(), taken ? 1 : 0);
    QVERIFY(!input->property("flagged").toBool());
    if (input->isVisible())
        QCOMPARE(input->property("text").toString(), QString::number(expected, 'f', 2));
    // Back for the next row.
    property.write(para, before);
}

QString TestFieldEndingsWindow::rowName_(int row)
{
    const LoadedFileListModel* list = LoadedFileListModel::getInstance();
    return list->data(list->index(row), LoadedFileListModel::FileNameRole).toString();
}

void TestFieldEndingsWindow::nameTypedIsTakenHoweverTypingEnds_data()
{
    QTest::addColumn<QString>("how");
    // The second row's name typed: another model has it.
    QTest::addColumn<bool>("nameInUse");
    QTest::addColumn<bool>("taken");
    for (const char* how : {"Enter", "Tab", "view", "other tool", "other row", "slice preview"})
        QTest::newRow(how) << how << false << true;
    QTest::newRow("Escape") << "Escape" << false << false;
    for (const char* how : {"Enter", "Tab", "view"})
        QTest::newRow(qPrintable(QStringLiteral("name in use, %1").arg(how))) << how << true << false;
}

// A new name typed for the first model and the typing ended: the model and
// its row take the name, once, and no other row changes; Escape, or a name
// another row has, leaves every name as it was (Enter on a name in use
// keeps the field open, flagged).
void TestFieldEndingsWindow::nameTypedIsTakenHoweverTypingEnds()
{
    QFETCH(QString, how);
    QFETCH(bool, nameInUse);
    QFETCH(bool, taken);
    const QString before = rowName_(0);
    const QString other = rowName_(1);
    const QString typed = nameInUse ? other : QStringLiteral("pebble %1").arg(QTest::currentDataTag());
    QQuickItem* input = cursorIn_(QStringLiteral("modelRename_0"));
    QVERIFY(input);
    program.retype(typed, false);
    if (how == QLatin1String("Escape"))
        QTest::keyClick(program.window(), Qt::Key_Escape);
    else
        endTyping_(how, QString());
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(program.waitProgressGone());
    if (nameInUse && how == QLatin1String("Enter")) {
        QVERIFY(program.frames(2));
        QVERIFY(input->isVisible() && input->hasActiveFocus());
        QVERIFY(input->property("flagged").toBool());
        QCOMPARE(rowName_(0), before);
        QTest::keyClick(program.window(), Qt::Key_Tab);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!input->isVisible(), kWindowWaitMs);
    QVERIFY(program.waitIdle());
    QCOMPARE(rowName_(0), taken ? typed : before);
    QCOMPARE(first->_m_displayName, taken ? typed : before);
    QCOMPARE(rowName_(1), other);
    QCOMPARE(second->_m_displayName, other);
    // Back for the next row.
    QVERIFY(program.backOnPlate());
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    list->setCurrentIndex(0);
    list->setCurrentModelName(before);
}

void TestFieldEndingsWindow::keysAfterARowButtonActOnThePlate_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("Space") << "Space";
    QTest::newRow("Ctrl+A") << "Ctrl+A";
}

// A row's own button (the eye that hides and shows its model) clicked
// twice, then a key: it acts on the plate as after any click in the list,
// not on the button.
void TestFieldEndingsWindow::keysAfterARowButtonActOnThePlate()
{
    QFETCH(QString, key);
    QQuickItem* eye = program.item("modelVisible_0");
    QVERIFY(eye);
    program.click(eye);
    QTRY_VERIFY_WITH_TIMEOUT(!first->_m_visible, kWindowWaitMs);
    program.click(eye);
    QTRY_VERIFY_WITH_TIMEOUT(first->_m_visible, kWindowWaitMs);
    QVERIFY(program.waitIdle());
    WindowOpPara* view = WindowOpPara::getInstance();
    if (key == QLatin1String("Space"))
        view->layerViewStep(QStringLiteral("T_down"), 1);
    QTest::keySequence(program.window(), QKeySequence(key));
    QVERIFY(program.waitIdle());
    QVERIFY(program.frames(2));
    QVERIFY(first->_m_visible);
    QVERIFY(!eye->hasActiveFocus());
    if (key == QLatin1String("Space")) {
        QVERIFY(view->layerPlanes.layerViewTimer.isActive());
        view->toggleLayerViewAnimation();
        view->layerViewStep(QStringLiteral("T_up"), 1);
    } else {
        QCOMPARE(LoadedFileListModel::getInstance()->getSelectedModelNumber(), kPlateModels);
    }
}

void TestFieldEndingsWindow::fieldFollowsTheModelOnceItsOwnTypingIsUndone_data()
{
    QTest::addColumn<QString>("how");
    for (const char* how : {"Enter", "Tab", "view"})
        QTest::newRow(how) << how;
}

// The model moved by 10 mm; a new place typed, then Ctrl+Z takes the typing
// back and a second Ctrl+Z the move: the field shows where the model is now,
// and leaving it moves nothing.
void TestFieldEndingsWindow::fieldFollowsTheModelOnceItsOwnTypingIsUndone()
{
    QFETCH(QString, how);
    const auto openMove = [this] {
        QQuickItem* input = program.input(QStringLiteral("moveX"));
        if (!input || !input->isVisible())
            program.click(program.item("moveButton"));
        QTRY_VERIFY_WITH_TIMEOUT(program.input(QStringLiteral("moveX")) &&
                                     program.input(QStringLiteral("moveX"))->isVisible(), kWindowWaitMs);
    };
    openMove();
    QQuickItem* input = program.input(QStringLiteral("moveX"));
    const float start = first->_m_position.x();
    // Away from the second model.
    const float step = first->_m_position.x() < second->_m_position.x() ? -10.0f : 10.0f;
    program.typeInto(input, QString::number(double(start + step)));
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(first->_m_position.x() - (start + step)) < 0.01f, kWindowWaitMs);
    QVERIFY(program.waitIdle());

    program.click(input);
    QTRY_VERIFY_WITH_TIMEOUT(input->hasActiveFocus(), kWindowWaitMs);
    program.retype(QString::number(double(start + 3 * step)), false);
    QTest::keySequence(program.window(), QKeySequence::Undo);
    QTRY_COMPARE_WITH_TIMEOUT(input->property("text").toString(), QString::number(double(start + step), 'f', 2),
                              kWindowWaitMs);
    QVERIFY(qAbs(first->_m_position.x() - (start + step)) < 0.01f);
    QTest::keySequence(program.window(), QKeySequence::Undo);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(first->_m_position.x() - start) < 0.01f, kWindowWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(input->property("text").toString(), QString::number(double(start), 'f', 2),
                              kWindowWaitMs);
    QVERIFY(input->hasActiveFocus());
    endTyping_(how, QString());
    QTRY_VERIFY_WITH_TIMEOUT(!input->hasActiveFocus(), kWindowWaitMs);
    QVERIFY(program.waitIdle());
    QVERIFY(program.frames(2));
    QVERIFY2(qAbs(first->_m_position.x() - start) < 0.01f, qPrintable(QString::number(double(first->_m_position.x()))));
    // Nothing new to take back: the redo brings the move again.
    ToolsProxy::getInstance()->redoOperation();
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(first->_m_position.x() - (start + step)) < 0.01f, kWindowWaitMs);
    ToolsProxy::getInstance()->undoOperation();
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(first->_m_position.x() - start) < 0.01f, kWindowWaitMs);
}

void TestFieldEndingsWindow::copiesTypedAreMadeOrDropped_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("copies");
    QTest::newRow("Enter, then Copy") << "Enter" << "3" << 3;
    QTest::newRow("Copy clicked") << "Copy" << "2" << 2;
    QTest::newRow("Escape") << "Escape" << "4" << 0;
}

// A count typed into the Copy dialog: Copy makes that many copies, whether
// Enter came first or not; Escape closes the dialog, drops the count, and
// the dialog opened again offers the count it had.
void TestFieldEndingsWindow::copiesTypedAreMadeOrDropped()
{
    QFETCH(QString, how);
    QFETCH(QString, typed);
    QFETCH(int, copies);
    program.chooseFromMenu(QStringLiteral("editMenu"), QStringLiteral("copyItem"));
    QQuickItem* dialog = program.item("copyDialog");
    QVERIFY(dialog);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), kWindowWaitMs);
    QQuickItem* input = program.input(QStringLiteral("copyCount"));
    const QString offered = input->property("text").toString();
    QVERIFY(offered != typed);
    program.typeInto(input, typed, how == QLatin1String("Enter"));
    if (how == QLatin1String("Escape"))
        QTest::keyClick(program.window(), Qt::Key_Escape);
    else
        program.click(program.item("copyApply"));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), kWindowWaitMs);
    QVERIFY(program.waitProgressGone());
    QVERIFY(program.waitForModels(kPlateModels + copies));
    QVERIFY(program.frames(2));
    QCOMPARE(ProgramUnderTest::liveModels(), kPlateModels + copies);
    if (copies == 0) {
        program.chooseFromMenu(QStringLiteral("editMenu"), QStringLiteral("copyItem"));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), kWindowWaitMs);
        QCOMPARE(input->property("text").toString(), offered);
        program.click(program.item("copyDialogClose"));
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), kWindowWaitMs);
    }
    // The copies go, for the next row.
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    while (list->rowCount() > kPlateModels) {
        const int rows = list->rowCount();
        list->deleteModelByIndex(rows - 1);
        QTRY_VERIFY_WITH_TIMEOUT(list->rowCount() < rows, kWindowWaitMs);
    }
    QVERIFY(program.waitForModels(kPlateModels));
}

QTEST_MAIN(TestFieldEndingsWindow)
#include "tst_FieldEndingsWindow.moc"
