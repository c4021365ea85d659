#include <QKeySequence>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QVector3D>

#include "common/ProgramUnderTest.h"
#include "common/RenderLocked.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "scene/CurrentModelPara.h"
#include "scene/LoadedFileListModel.h"
#include "tools/ToolsProxy.h"
#include "tools/TransformOp.h"
#include "view/WindowOpPara.h"

// Undo and redo right after a click on the 3D view, before the click's pick
// is in: the click chooses what was under the pointer when it happened, and
// only then does the key take back (or do again) the move before it.
class TestHistoryKeysWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void historyKeyWaitsBehindTheClickBeforeIt_data();
    void historyKeyWaitsBehindTheClickBeforeIt();

private:
    void moveTheModelBy_(float dx);
    void restOnTheArrows_();

    ProgramUnderTest program;
    Model* model = nullptr;
};

namespace {

// Far more than the sample cube is wide: where the model stood before the
// move is bare plate after it.
const float kUndoneMoveMm = 30.0f;

} // namespace

void TestHistoryKeysWindow::initTestCase()
{
    QVERIFY(program.start({QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl")}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitProgressGone());
    model = ModelSet::getInstance()->models().front();
}

void TestHistoryKeysWindow::cleanupTestCase()
{
    program.shutdown();
}

// With the Move panel, as a user does it: one step in the history.
void TestHistoryKeysWindow::moveTheModelBy_(float dx)
{
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    list->onlyCurrModelSelected(0);
    list->setCurrentIndex(0);
    // Undo and redo of a move show the panel of the move they take back.
    QQuickItem* field = program.input(QStringLiteral("moveX"));
    if (!field || !field->isVisible())
        program.click(program.item("moveButton"));
    field = program.input(QStringLiteral("moveX"));
    if (!QTest::qWaitFor([field] { return field && field->isVisible(); }, kWindowWaitMs)) {
        QTest::qFail("the Move panel did not open", __FILE__, __LINE__);
        return;
    }
    const float to = model->_m_position.x() + dx;
    program.typeInto(field, QString::number(double(to)));
    if (!QTest::qWaitFor([this, to] { return qAbs(model->_m_position.x() - to) < 0.01f; }, kWindowWaitMs))
        QTest::qFail("the model did not move", __FILE__, __LINE__);
    field->setFocus(false);
    restOnTheArrows_();
    CurrentModelPara::getInstance()->setToolVisible(QStringLiteral("none"));
}

// The pointer looks at the moved model, on its arrows, before the panel
// closes: the arrows' last pick is of a handle, which a later click where
// no arrows are drawn must not grab.
void TestHistoryKeysWindow::restOnTheArrows_()
{
    const QPoint onArrows = program.project(model->_m_position + QVector3D(0, 0, 1));
    QTest::mouseMove(program.window(), onArrows);
    auto* move = static_cast<TransformOp*>(ToolsProxy::getInstance()->getTool(QStringLiteral("transform")));
    const bool hovered = QTest::qWaitFor(
        [&] { return program.waitHoverPickAt(onArrows) && renderLocked([move] { return move->hoverHandle != -1; }); },
        kWindowWaitMs);
    if (!hovered)
        QTest::qFail("no arrow was hovered on the moved model", __FILE__, __LINE__);
}

void TestHistoryKeysWindow::historyKeyWaitsBehindTheClickBeforeIt_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("undo") << "Ctrl+Z";
    QTest::newRow("redo") << "Ctrl+Y";
    QTest::newRow("redo, second sequence") << "Ctrl+Shift+Z";
}

// Moved with the panel (and for a redo, the move taken back), the model is
// clicked where it stands now and the key follows at once: the click
// chooses the model, then the key acts.
void TestHistoryKeysWindow::historyKeyWaitsBehindTheClickBeforeIt()
{
    QFETCH(QString, key);
    const bool redo = key != QLatin1String("Ctrl+Z");
    const float before = model->_m_position.x();
    moveTheModelBy_(kUndoneMoveMm);
    QVERIFY(!QTest::currentTestFailed());
    if (redo) {
        ToolsProxy::getInstance()->undoOperation();
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(model->_m_position.x() - before) < 0.01f, kWindowWaitMs);
    }
    const float expected = redo ? before + kUndoneMoveMm : before;
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    list->setSelectAll(false);
    QTRY_COMPARE_WITH_TIMEOUT(list->getSelectedModelNumber(), 0, kWindowWaitMs);
    // Work the step started masks the window while it runs; a user waits
    // for it before clicking.
    QVERIFY(program.waitProgressGone());
    QVERIFY(program.frames(2));

    // The pointer rests on the bare plate, picked there; then the click on
    // the model where it stands now, and the key at once.
    QQuickWindow* window = program.window();
    const QPoint aside = program.project(QVector3D(model->_m_position.x(), model->_m_position.y() - 25, 0));
    QTest::mouseMove(window, aside);
    QVERIFY(program.waitHoverPickAt(aside));
    const QPoint onModel = program.project(model->_m_position + QVector3D(0, 0, 1));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, onModel);
    // The click waits for the pick of a place the frames have not looked at.
    QCOMPARE(list->getSelectedModelNumber(), 0);
    QTest::keySequence(window, QKeySequence(key));

    QTRY_VERIFY_WITH_TIMEOUT(qAbs(model->_m_position.x() - expected) < 0.01f, kWindowWaitMs);
    QVERIFY(program.waitIdle());
    QTRY_COMPARE_WITH_TIMEOUT(list->getSelectedModelNumber(), 1, kWindowWaitMs);
    QCOMPARE(WindowOpPara::getInstance()->currentModel, model);
    // Back where the row started, for the next one.
    if (!redo)
        return;
    ToolsProxy::getInstance()->undoOperation();
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(model->_m_position.x() - before) < 0.01f, kWindowWaitMs);
}

QTEST_MAIN(TestHistoryKeysWindow)
#include "tst_HistoryKeysWindow.moc"
