#include <QKeySequence>
#include <QLocale>
#include <QScopeGuard>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QVector3D>

#include <cmath>

#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "scene/CurrentModelPara.h"
#include "scene/LoadedFileListModel.h"
#include "settings/CurrentMachinePara.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

// A number typed into the Move panel as users end it: with Enter, with Tab,
// by clicking the plate, another model, another tool or the model list. Each
// way moves the model the number was typed for, once, as one step of the
// history; and a field left without typing moves nothing. A number is taken
// as the keyboard of the user's locale writes it.
class TestFieldTypingWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void everyWayOfEndingTypingMovesTheModelOnce_data();
    void everyWayOfEndingTypingMovesTheModelOnce();
    void historyKeyInAFieldLeftUntypedStays_data();
    void historyKeyInAFieldLeftUntypedStays();
    void numberTypedAsTheLocaleWritesIt_data();
    void numberTypedAsTheLocaleWritesIt();

private:
    QQuickItem* cursorInMoveX_();
    void endTyping_(const QString& how);
    void clickOnPlate_(const QVector3D& at);
    bool at_(const Model* model, float x) const;
    float awayFromTheOther_() const;

    ProgramUnderTest program;
    Model* first = nullptr;
    Model* second = nullptr;
};

namespace {

const float kTypedMoveMm = 20.0f;

} // namespace

void TestFieldTypingWindow::initTestCase()
{
    const QString sample = QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl");
    QVERIFY(program.start({sample}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitProgressGone());
    ProgramUnderTest::answerFileDialogWith(sample);
    program.click(program.item("openButton"));
    QVERIFY(program.waitForModels(2));
    QVERIFY(program.waitProgressGone());
    const std::vector<Model*> models = ModelSet::getInstance()->models();
    first = models[0];
    second = models[1];
}

void TestFieldTypingWindow::cleanupTestCase()
{
    program.shutdown();
}

// The first model alone chosen, its Move panel open.
void TestFieldTypingWindow::init()
{
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    list->setSelectAll(false);
    list->onlyCurrModelSelected(0);
    list->setCurrentIndex(0);
    QTRY_COMPARE_WITH_TIMEOUT(WindowOpPara::getInstance()->currentModel, first, kWindowWaitMs);
    QQuickItem* field = program.input(QStringLiteral("moveX"));
    if (!field || !field->isVisible())
        program.click(program.item("moveButton"));
    QTRY_VERIFY_WITH_TIMEOUT(program.input(QStringLiteral("moveX")) && program.input(QStringLiteral("moveX"))->isVisible(),
                             kWindowWaitMs);
}

bool TestFieldTypingWindow::at_(const Model* model, float x) const
{
    return qAbs(model->_m_position.x() - x) < 0.01f;
}

// The first model moves away from the second, which stays clear to click.
float TestFieldTypingWindow::awayFromTheOther_() const
{
    return first->_m_position.x() < second->_m_position.x() ? -kTypedMoveMm : kTypedMoveMm;
}

QQuickItem* TestFieldTypingWindow::cursorInMoveX_()
{
    QQuickItem* field = program.input(QStringLiteral("moveX"));
    program.click(field);
    if (!QTest::qWaitFor([field] { return field->hasActiveFocus(); }, kWindowWaitMs))
        QTest::qFail("the field did not take the cursor", __FILE__, __LINE__);
    return field;
}

// A click on the view at a point of the scene.
void TestFieldTypingWindow::clickOnPlate_(const QVector3D& at)
{
    // Work a step started masks the window while it runs; a user waits.
    QVERIFY(program.waitProgressGone());
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, program.project(at));
}

void TestFieldTypingWindow::endTyping_(const QString& how)
{
    QQuickWindow* window = program.window();
    if (how == QLatin1String("Enter")) {
        QTest::keyClick(window, Qt::Key_Return);
    } else if (how == QLatin1String("Tab")) {
        QTest::keyClick(window, Qt::Key_Tab);
    } else if (how == QLatin1String("plate")) {
        const float w = float(CurrentMachinePara::getInstance()->machineWidth) / 2;
        clickOnPlate_(QVector3D(-w / 2, -w / 2, 0));
    } else if (how == QLatin1String("other model")) {
        clickOnPlate_(second->_m_position + QVector3D(0, 0, 1));
    } else if (how == QLatin1String("Rotate tool")) {
        program.click(program.item("rotateButton"));
    } else if (how == QLatin1String("list row")) {
        program.click(program.item("modelColor_1")->parentItem());
    }
}

void TestFieldTypingWindow::everyWayOfEndingTypingMovesTheModelOnce_data()
{
    QTest::addColumn<QString>("how");
    // The model chosen after it, by its row.
    QTest::addColumn<int>("chosenRow");
    QTest::newRow("Enter") << "Enter" << 0;
    QTest::newRow("Tab") << "Tab" << 0;
    QTest::newRow("click on the plate") << "plate" << -1;
    QTest::newRow("click on the other model") << "other model" << 1;
    QTest::newRow("click on another tool") << "Rotate tool" << 0;
    QTest::newRow("click on the other row") << "list row" << 1;
}

void TestFieldTypingWindow::everyWayOfEndingTypingMovesTheModelOnce()
{
    QFETCH(QString, how);
    QFETCH(int, chosenRow);
    const float before = first->_m_position.x();
    const float to = before + awayFromTheOther_();
    const float otherBefore = second->_m_position.x();
    QQuickItem* field = cursorInMoveX_();
    QVERIFY(!QTest::currentTestFailed());
    program.retype(QString::number(double(to)), false);
    endTyping_(how);
    QVERIFY(!QTest::currentTestFailed());

    QTRY_VERIFY_WITH_TIMEOUT(at_(first, to), kWindowWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!field->hasActiveFocus(), kWindowWaitMs);
    QVERIFY(program.waitIdle());
    // A click on the view lands once its pick is in.
    const Model* chosen = chosenRow < 0 ? nullptr : chosenRow == 0 ? first : second;
    const LoadedFileListModel* list = LoadedFileListModel::getInstance();
    const WindowOpPara* view = WindowOpPara::getInstance();
    QTRY_VERIFY_WITH_TIMEOUT(list->getSelectedModelNumber() == (chosen ? 1 : 0) &&
                                 (!chosen || (view->currentModel == chosen && chosen->_m_selected)),
                             kWindowWaitMs);
    QVERIFY(at_(second, otherBefore));
    // One step: one undo takes it back.
    ToolsProxy::getInstance()->undoOperation();
    QTRY_VERIFY_WITH_TIMEOUT(at_(first, before), kWindowWaitMs);
    QVERIFY(at_(second, otherBefore));
}

void TestFieldTypingWindow::historyKeyInAFieldLeftUntypedStays_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("undo") << "Ctrl+Z";
    QTest::newRow("redo") << "Ctrl+Y";
}

// The cursor stands in the field, nothing typed: the key takes back (or does
// again) the move, the field shows where the model went, and leaving the
// field does not put the model back.
void TestFieldTypingWindow::historyKeyInAFieldLeftUntypedStays()
{
    QFETCH(QString, key);
    const bool redo = key != QLatin1String("Ctrl+Z");
    const float before = first->_m_position.x();
    const float to = before + awayFromTheOther_();
    QQuickItem* field = cursorInMoveX_();
    QVERIFY(!QTest::currentTestFailed());
    program.retype(QString::number(double(to)));
    QTRY_VERIFY_WITH_TIMEOUT(at_(first, to), kWindowWaitMs);
    if (redo) {
        ToolsProxy::getInstance()->undoOperation();
        QTRY_VERIFY_WITH_TIMEOUT(at_(first, before), kWindowWaitMs);
    }
    const float expected = redo ? to : before;

    cursorInMoveX_();
    QVERIFY(!QTest::currentTestFailed());
    QTest::keySequence(program.window(), QKeySequence(key));
    QTRY_VERIFY_WITH_TIMEOUT(at_(first, expected), kWindowWaitMs);
    QVERIFY(field->hasActiveFocus());
    QTRY_COMPARE_WITH_TIMEOUT(field->property("text").toString(), QString::number(double(expected), 'f', 2),
                              kWindowWaitMs);
    endTyping_(QStringLiteral("plate"));
    QTRY_VERIFY_WITH_TIMEOUT(!field->hasActiveFocus(), kWindowWaitMs);
    QVERIFY(program.waitIdle());
    QVERIFY(program.frames(2));
    QVERIFY(at_(first, expected));
    if (redo)
        ToolsProxy::getInstance()->undoOperation();
    QTRY_VERIFY_WITH_TIMEOUT(at_(first, before), kWindowWaitMs);
}

void TestFieldTypingWindow::numberTypedAsTheLocaleWritesIt_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("fraction");
    QTest::addColumn<bool>("taken");
    QTest::newRow("de comma") << "de_DE" << ",5" << true;
    QTest::newRow("fr point") << "fr_FR" << ".5" << true;
    QTest::newRow("ar digits") << "ar_EG" << QString::fromUtf8("٫٥") << true;
    QTest::newRow("en comma") << "en_US" << ",5" << false;
}

// The whole millimetres in the locale's digits, then the row's fraction: the
// model moves there; a comma where the locale groups with it flags the field,
// Enter keeps the keys there, and leaving it moves nothing.
void TestFieldTypingWindow::numberTypedAsTheLocaleWritesIt()
{
    QFETCH(QString, locale);
    QFETCH(QString, fraction);
    QFETCH(bool, taken);
    const QLocale typing(locale);
    QLocale::setDefault(typing);
    const auto restoreLocale = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    const float before = first->_m_position.x();
    const float target = before + awayFromTheOther_();
    const int whole = int(std::trunc(target));
    const float to = float(whole) + (target < 0 ? -0.5f : 0.5f);
    const QString sign = target < 0 && whole == 0 ? typing.negativeSign() : QString();
    QQuickItem* field = cursorInMoveX_();
    QVERIFY(!QTest::currentTestFailed());
    program.retype(sign + typing.toString(whole).remove(typing.groupSeparator()) + fraction);

    if (taken) {
        QTRY_VERIFY_WITH_TIMEOUT(at_(first, to), kWindowWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!field->hasActiveFocus(), kWindowWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(field->property("text").toString(), QString::number(double(to), 'f', 2),
                                  kWindowWaitMs);
        ToolsProxy::getInstance()->undoOperation();
        QTRY_VERIFY_WITH_TIMEOUT(at_(first, before), kWindowWaitMs);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(field->property("flagged").toBool(), kWindowWaitMs);
    QVERIFY(field->hasActiveFocus());
    endTyping_(QStringLiteral("Tab"));
    QTRY_VERIFY_WITH_TIMEOUT(!field->hasActiveFocus(), kWindowWaitMs);
    QVERIFY(program.waitIdle());
    QVERIFY(at_(first, before));
    QCOMPARE(field->property("text").toString(), QString::number(double(before), 'f', 2));
    QVERIFY(!field->property("flagged").toBool());
}

QTEST_MAIN(TestFieldTypingWindow)
#include "tst_FieldTypingWindow.moc"
