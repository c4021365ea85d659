/*
 * Exercises ToolsProxy as the one entry to the tools: lookup by name, running a step, storing,
 * merging and trimming records, undo, redo and mouse routing. Many steps go to a ProbeOp
 * registered under a name of its own, whose counters show whether the proxy reached the tool,
 * while a QSignalSpy on doOperationSig shows whether a step was announced. The cases share one
 * proxy and the same probes, and Qt Test runs them in the order they are declared. So a case must
 * switch merging and support mode off again and leave the cursor at the end of the history.
 */
#include <QMouseEvent>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include "app/CrashDialog.h"
#include "app/GlobalPara.h"
#include "scene/AreaSelectData.h"
#include "tools/AutoModelRepairOp.h"
#include "tools/MeshEditOp.h"
#include "tools/MirrorOp.h"
#include "tools/OperationRegistry.h"
#include "tools/RotateOp.h"
#include "tools/ScaleOp.h"
#include "tools/SetAsBottomOp.h"
#include "tools/support/ProbeOp.h"
#include "tools/ToolsProxy.h"
#include "tools/TransformOp.h"
#include "view/WindowOpPara.h"

// The history is process-wide and never cleared, so cases compare sizes
// before and after.
class TestToolsProxy : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyNameIsRegistered();
    void builtOperationsHaveTheirClasses_data();
    void builtOperationsHaveTheirClasses();
    void unknownNameIsReportedAndNothingRuns();
    void unbuiltOperationRefuses();
    void unrecordedStepRunsAndSignals();
    void newStepAfterUndosDropsRedoBranch();
    void historyTrimsOldestHalf();
    void mergedStepIsNotStored();
    void areaSelectionKeptOnlyForFaceSelection_data();
    void areaSelectionKeptOnlyForFaceSelection();
    void inactiveToolGetsNoMouse();
    void supportModeUndoLeavesHistory();
    void emptyUndoAndRedoDoNothing();

private:
    // No case resets its counters, so those for undo and redo are read before the step and
    // compared after it.
    ProbeOp* probe = nullptr;
    // Differs from probe in its name, which is what the area selection case turns on.
    ProbeOp* faceProbe = nullptr;
};

// Runs once, before the first case. The proxy finds the probes by the names given here; the
// pointers are kept to read the counters and to set merges.
void TestToolsProxy::initTestCase()
{
    probe = new ProbeOp("probe");
    faceProbe = new ProbeOp("selTrisProbe");
    ToolsProxy::getInstance()->registerTool(probe);
    ToolsProxy::getInstance()->registerTool(faceProbe);
}

void TestToolsProxy::everyNameIsRegistered()
{
    // The list and the set must both hold 39 names: a name entered twice would keep the list's
    // size but shrink the set. A new operation changes both numbers.
    const QStringList& names = operationNames();
    QCOMPARE(names.size(), 39);
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 39);
    ToolsProxy* proxy = ToolsProxy::getInstance();
    for (const QString& name : names) {
        ToolsBase* tool = proxy->getTool(name);
        QVERIFY2(tool, qPrintable(name));
        QCOMPARE(tool->name, name);
    }
    // An unknown name opens the crash dialog, so a closed one confirms that the lookups above met
    // none.
    QVERIFY(!CrashDialog::getInstance()->getCrashVisible());
}

void TestToolsProxy::builtOperationsHaveTheirClasses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    // The class name comes from the class itself, so renaming a class needs no change in these
    // rows.
    QTest::newRow("move") << "transform" << TransformOp::staticMetaObject.className();
    QTest::newRow("rotate") << "rotate" << RotateOp::staticMetaObject.className();
    QTest::newRow("scale") << "scale" << ScaleOp::staticMetaObject.className();
    QTest::newRow("mirror") << "mirror" << MirrorOp::staticMetaObject.className();
    QTest::newRow("lay flat") << "setAsBottom" << SetAsBottomOp::staticMetaObject.className();
    QTest::newRow("mesh edit") << "MeshEdit" << MeshEditOp::staticMetaObject.className();
    QTest::newRow("auto repair") << "autoModelRepair" << AutoModelRepairOp::staticMetaObject.className();
}

void TestToolsProxy::builtOperationsHaveTheirClasses()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    // metaObject() is virtual and answers for the object's own class, so a plain ToolsBase
    // registered under one of these names would not match.
    QCOMPARE(QString(ToolsProxy::getInstance()->getTool(name)->metaObject()->className()), className);
}

void TestToolsProxy::unknownNameIsReportedAndNothingRuns()
{
    ToolsProxy* proxy = ToolsProxy::getInstance();
    proxy->setProjectModified(false);
    const int before = proxy->history().size();
    QSignalSpy done(proxy, &ToolsProxy::doOperationSig);
    // Two messages are expected because two calls meet an unknown name: doOperation() and, further
    // down, isToolActive(). Qt Test fails the case if either message does not come.
    QTest::ignoreMessage(QtWarningMsg, "\"!!!!!!!!Crash show:Unknow tool name noSuchTool\"");
    QTest::ignoreMessage(QtWarningMsg, "\"!!!!!!!!Crash show:Unknow tool name alsoUnknown\"");
    proxy->doOperation("noSuchTool", "x", "1");
    CrashDialog* dialog = CrashDialog::getInstance();
    // Read before isToolActive() is called, since that call reports a name of its own.
    QCOMPARE(dialog->getCrashInfo(), QString("Unknow tool name noSuchTool"));
    QVERIFY(dialog->getCrashVisible());
    QCOMPARE(dialog->getKind(), 1);
    // The project counts as modified although no tool ran, no record was stored and no signal was
    // sent.
    QVERIFY(proxy->isProjectModified());
    QCOMPARE(proxy->history().size(), before);
    QCOMPARE(done.count(), 0);
    QVERIFY(!proxy->isToolActive("alsoUnknown"));
    // The dialog is one object for the whole process, so it is closed again for the cases that
    // follow.
    dialog->setCrashVisible(false);
}

void TestToolsProxy::unbuiltOperationRefuses()
{
    // Every operation of the program is built by now, so the bare base
    // stands in under a name of its own.
    ToolsProxy* proxy = ToolsProxy::getInstance();
    proxy->registerTool(new ToolsBase(QStringLiteral("unbuiltProbe")));
    const int before = proxy->history().size();
    QSignalSpy done(proxy, &ToolsProxy::doOperationSig);
    // The refusal comes from gatherOperation(), before there is a step to run, so neither a record
    // nor a signal may follow.
    QTest::ignoreMessage(QtWarningMsg, R"(!!!!!!!!!!!!!!! not init gatherOperation 0 "method" "Default")");
    proxy->doOperation("unbuiltProbe", "method", "Default");
    QCOMPARE(proxy->history().size(), before);
    QCOMPARE(done.count(), 0);
}

void TestToolsProxy::unrecordedStepRunsAndSignals()
{
    ToolsProxy* proxy = ToolsProxy::getInstance();
    // Earlier cases leave the flag set; cleared here, it can only be set again by the step below.
    GlobalPara::getInstance()->projectModified = false;
    const int before = proxy->history().size();
    const int cursor = proxy->historyCursor();
    const int redos = probe->redos;
    QSignalSpy done(proxy, &ToolsProxy::doOperationSig);
    // The last argument, false, keeps the step out of the history: the tool's redo() still runs
    // once and the signal still goes out, but size and cursor stay.
    proxy->doOperation("probe", "a", "b", false);
    QCOMPARE(probe->redos, redos + 1);
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).value<op_type_t>(), op_type_t(99));
    QCOMPARE(proxy->history().size(), before);
    QCOMPARE(proxy->historyCursor(), cursor);
    QVERIFY(GlobalPara::getInstance()->projectModified);
}

void TestToolsProxy::newStepAfterUndosDropsRedoBranch()
{
    ToolsProxy* proxy = ToolsProxy::getInstance();
    const int base = proxy->history().size();
    // The sums below hold only if no undone steps are waiting when the case starts.
    QCOMPARE(proxy->historyCursor(), base);
    for (const char* v : {"1", "2", "3"})
        proxy->doOperation("probe", "step", v);
    // Three steps put the cursor at base + 3 and two undos take it to base + 1. The new step then
    // replaces "2" and "3", so the history ends at base + 2 with "step1" and "stepnew".
    proxy->undoOperation();
    proxy->undoOperation();
    QCOMPARE(proxy->historyCursor(), base + 1);
    proxy->doOperation("probe", "step", "new");
    QCOMPARE(proxy->history().size(), base + 2);
    QCOMPARE(proxy->historyCursor(), base + 2);
    QCOMPARE(proxy->history().at(base).text, QString("step1"));
    QCOMPARE(proxy->history().at(base + 1).text, QString("stepnew"));
    const int redos = probe->redos;
    // The cursor stands at the end again, so there is nothing to redo and the counter must not
    // move.
    proxy->redoOperation();
    QCOMPARE(probe->redos, redos);
}

void TestToolsProxy::historyTrimsOldestHalf()
{
    ToolsProxy* proxy = ToolsProxy::getInstance();
    while (proxy->history().size() < ToolsProxy::maxRecords)
        proxy->doOperation("probe", "fill", QString());
    QCOMPARE(proxy->history().size(), 10000);
    // The limit is checked before a step is added: at exactly 10000 nothing is dropped and the
    // size becomes 10001. The next step finds it exceeded, drops the oldest 5000 and adds itself:
    // 10001 - 5000 + 1 = 5002. The record once at index 10000 is then at 5000.
    proxy->doOperation("probe", "fill", "10001");
    QCOMPARE(proxy->history().size(), 10001);
    proxy->doOperation("probe", "fill", "10002");
    QCOMPARE(proxy->history().size(), 5002);
    QCOMPARE(proxy->historyCursor(), 5002);
    QCOMPARE(proxy->history().at(5000).text, QString("fill10001"));
    QCOMPARE(proxy->history().last().text, QString("fill10002"));
}

void TestToolsProxy::mergedStepIsNotStored()
{
    ToolsProxy* proxy = ToolsProxy::getInstance();
    proxy->doOperation("probe", "merge", "first");
    const int size = proxy->history().size();
    const qint64 firstTime = proxy->history().last().time;
    probe->merges = true;
    // Record times are in milliseconds and the check below is strict, so the clock must move on
    // between the steps.
    QTest::qWait(5);
    proxy->doOperation("probe", "merge", "second");
    // Switched off before the comparisons, because a failing one returns at once and would leave
    // the shared probe merging.
    probe->merges = false;
    QCOMPARE(proxy->history().size(), size);
    QVERIFY(proxy->history().last().time > firstTime);
    // The stored record takes over the later time but keeps the text of the first step.
    QCOMPARE(proxy->history().last().text, QString("mergefirst"));
}

void TestToolsProxy::areaSelectionKeptOnlyForFaceSelection_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("kept");
    QTest::newRow("face selection") << "selTrisProbe" << true;
    QTest::newRow("other") << "probe" << false;
}

void TestToolsProxy::areaSelectionKeptOnlyForFaceSelection()
{
    QFETCH(QString, name);
    QFETCH(bool, kept);
    AreaSelectData* selection = AreaSelectData::getInstance();
    // Filled anew for each row, since the row that runs the plain probe empties it.
    selection->changedFaces = {1, 2, 3};
    ToolsProxy::getInstance()->doOperation(name, QString(), QString());
    QCOMPARE(!selection->changedFaces.isEmpty(), kept);
}

void TestToolsProxy::inactiveToolGetsNoMouse()
{
    ToolsProxy* proxy = ToolsProxy::getInstance();
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    proxy->setToolsActive("probe");
    QVERIFY(proxy->isToolActive("probe"));
    proxy->routeMouseEvent(&move);
    // An absolute count: no earlier case may send the probe a mouse event.
    QCOMPARE(probe->mouseEvents, 1);
    proxy->setToolsActive("probe", false);
    // The probe is not among these names; the loop makes sure that switching it off left no
    // operation of the program active instead.
    for (const QString& name : operationNames())
        QVERIFY(!proxy->isToolActive(name));
    proxy->routeMouseEvent(&move);
    QCOMPARE(probe->mouseEvents, 1);
}

void TestToolsProxy::supportModeUndoLeavesHistory()
{
    ToolsProxy* proxy = ToolsProxy::getInstance();
    // Gives undo something to take back, so that an unmoved cursor is due to support mode and not
    // to an empty history.
    proxy->doOperation("probe", "support", "mode");
    const int cursor = proxy->historyCursor();
    const int undos = probe->undos;
    WindowOpPara::getInstance()->isSupportMode = true;
    proxy->undoOperation();
    // Reset before the comparisons, so that a failing one does not leave support mode on for the
    // next case.
    WindowOpPara::getInstance()->isSupportMode = false;
    QCOMPARE(proxy->historyCursor(), cursor);
    QCOMPARE(probe->undos, undos);
}

void TestToolsProxy::emptyUndoAndRedoDoNothing()
{
    ToolsProxy* proxy = ToolsProxy::getInstance();
    while (proxy->historyCursor() > 0)
        proxy->undoOperation();
    // Created after the loop, so it counts the signals of the undo at the start of the history and
    // none from the undos before it.
    QSignalSpy done(proxy, &ToolsProxy::doOperationSig);
    proxy->undoOperation();
    QCOMPARE(done.count(), 0);
    QCOMPARE(proxy->historyCursor(), 0);
    while (proxy->historyCursor() < proxy->history().size())
        proxy->redoOperation();
    // Forgets whatever the redos in the loop sent; the last redo has nothing left to run and must
    // stay silent.
    done.clear();
    proxy->redoOperation();
    QCOMPARE(done.count(), 0);
}

// Runs on a QCoreApplication without a window system, which is why mouse events are built by hand
// and passed straight to the proxy.
QTEST_GUILESS_MAIN(TestToolsProxy)
#include "tst_ToolsProxy.moc"
