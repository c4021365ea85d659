// The dental jobs beside the rest of the program: the history stepped while
// their job still waits behind a long one (the model ends as the history
// says, edited once at most, and an undo afterwards brings the old mesh
// back), and the model deleted while their job works on it.
#include <QTest>

#include "common/JobRunHold.h"
#include "common/JobThreadGate.h"
#include "core/DebugLineList.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "dental/support/ArchModels.h"
#include "scene/LoadedFileListModel.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

using archmodels::liveCorners;

class TestDentalEditQueue : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();
    void historyStepsBehindALongJob_data();
    void historyStepsBehindALongJob();
    void modelDeletedWhileTheJobRuns_data();
    void modelDeletedWhileTheJobRuns();
};

void TestDentalEditQueue::init()
{
    archmodels::clear();
    LoadedFileListModel::getInstance()->bSelectAll = false;
}

void TestDentalEditQueue::cleanupTestCase()
{
    archmodels::clear();
}

void TestDentalEditQueue::historyStepsBehindALongJob_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("edited");
    const struct
    {
        const char* name;
        const char* type;
        const char* value;
    } operations[] = {{"addBridgeLabel", "1", "A7"}, {"toothStuffFull", "", ""}};
    const struct
    {
        const char* steps;
        bool edited;
    } sequences[] = {{"", true}, {"u", false}, {"ur", true}, {"uru", false}, {"urur", true}};
    for (const auto& op : operations)
        for (const auto& seq : sequences)
            QTest::addRow("%s do %s", op.name, seq.steps)
                << op.name << op.type << op.value << seq.steps << seq.edited;
}

void TestDentalEditQueue::historyStepsBehindALongJob()
{
    QFETCH(QString, operation);
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(QString, steps);
    QFETCH(bool, edited);
    Model* arch = operation == QLatin1String("toothStuffFull") ? archmodels::addArchShell(25, 10, 14)
                                                                 : archmodels::addFullArch(25, 10);
    const QVector<QVector3D> before = liveCorners(arch);
    WindowOpPara::getInstance()->currentModel = arch;
    ToolsProxy* proxy = ToolsProxy::getInstance();

    JobThreadGate gate;
    QVERIFY(gate.close());
    proxy->doOperation(operation, type, value);
    for (QChar step : steps) {
        if (step == QLatin1Char('u'))
            proxy->undoOperation();
        else
            proxy->redoOperation();
    }
    gate.open();
    QVERIFY(archmodels::waitForJobs());

    const bool label = operation == QLatin1String("addBridgeLabel");
    const int backups = label ? arch->_m_bridgeLabelBackups.size() : arch->_m_stuffFullBackups.size();
    QCOMPARE(backups, edited ? 1 : 0);
    QCOMPARE(liveCorners(arch) != before, edited);
    if (edited) {
        proxy->undoOperation();
        QVERIFY(archmodels::waitForJobs());
    }
    QVERIFY(liveCorners(arch) == before);
}

void TestDentalEditQueue::modelDeletedWhileTheJobRuns_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("job");
    // Where the run is held: at its first report, or (the layout, which
    // reports nothing) as it starts.
    QTest::addColumn<float>("holdFrom");
    QTest::newRow("label") << "addBridgeLabel" << "addBridgeLabelJob" << 0.0f;
    QTest::newRow("fill") << "toothStuffFull" << "stuffFullJob" << 0.0f;
    QTest::newRow("teeth line") << "genTeethLine" << "genTeethLineJob" << 0.0f;
    QTest::newRow("layout") << "teethLayout" << "teethLayoutJob" << -1.0f;
}

// The Delete key while the run works on the model: the run holds the model
// until it ends (its thread reads and writes it), shows nothing for it, and
// leaves the history with nothing to undo or redo on it; the other model
// stays as it was.
void TestDentalEditQueue::modelDeletedWhileTheJobRuns()
{
    QFETCH(QString, operation);
    QFETCH(QString, job);
    QFETCH(float, holdFrom);
    Model* doomed = archmodels::addToothedArch(25, 10);
    Model* other = archmodels::addToothedArch(20, 8, 12);
    const QVector<QVector3D> otherBefore = liveCorners(other);
    WindowOpPara::getInstance()->currentModel = doomed;
    ToolsProxy* proxy = ToolsProxy::getInstance();
    ModelSet* scene = ModelSet::getInstance();
    {
        JobRunHold hold(job, holdFrom);
        proxy->doOperation(operation, "1", "A7");
        QVERIFY(QTest::qWaitFor([&hold] { return hold.reported.tryAcquire(); }, kPatientWaitMs));
        WindowOpPara::getInstance()->currentModel = nullptr;
        doomed->markDeleted();
        scene->deleteMarkedModels();
        const bool keptWhileRunning = scene->contains(doomed);
        hold.release.release();
        QVERIFY(archmodels::waitForJobs());
        QVERIFY(keptWhileRunning);
    }
    QTRY_VERIFY(!scene->contains(doomed));
    QCOMPARE(DebugLineList::getInstance()->stripCount(), 0);
    proxy->undoOperation();
    QVERIFY(archmodels::waitForJobs());
    proxy->redoOperation();
    QVERIFY(archmodels::waitForJobs());
    QVERIFY(scene->contains(other));
    // A layout moves the other model; its mesh stays whole.
    if (operation != QLatin1String("teethLayout"))
        QVERIFY(liveCorners(other) == otherBefore);
    QCOMPARE(archmodels::liveTriangles(other), otherBefore.size() / 3);
}

QTEST_MAIN(TestDentalEditQueue)
#include "tst_DentalEditQueue.moc"
