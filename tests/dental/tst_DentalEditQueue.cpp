// The dental mesh edits when the history is stepped while their job still
// waits behind a long one: the model ends as the history says, edited once
// at most, and an undo afterwards brings the old mesh back.
#include <QTest>

#include "common/JobThreadGate.h"
#include "core/Model.h"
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

QTEST_MAIN(TestDentalEditQueue)
#include "tst_DentalEditQueue.moc"
