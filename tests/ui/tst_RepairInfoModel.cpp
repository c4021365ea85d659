/*
 * Compares the branch titles and findings of the one shared model with the lists handed to it. The
 * tests depend on their order: Qt Test runs the slots as declared, so beforeAnyAnalysis sees the
 * model before an update and later tests see what earlier ones left.
 */
#include "common/PatientWaits.h"
#include "ui/RepairInfoModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

// The repair findings tree: its titles before and after an analysis, and a
// rebuild asked for from another thread.
class tst_RepairInfoModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void beforeAnyAnalysis();
    void analysisRebuildsTheBranches();
    void rebuildFromAnotherThreadRunsHere();

private:
    QStringList branch_(int row) const;
    RepairInfoModel* model = nullptr;
};

void tst_RepairInfoModel::initTestCase()
{
    model = RepairInfoModel::getInstance();
    // Stays attached for all the later tests and turns a breach of the model rules during a
    // rebuild into a test failure.
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, this);
    QCOMPARE(model->roleNames().value(BasicTreeModel::NameRole), QByteArray("name"));
    QCOMPARE(model->roleNames().value(Qt::DisplayRole), QByteArray("display"));
}

// The branch title, then its findings.
QStringList tst_RepairInfoModel::branch_(int row) const
{
    const QModelIndex branch = model->index(row, 0);
    QStringList texts{model->data(branch, BasicTreeModel::NameRole).toString()};
    for (int child = 0; child < model->rowCount(branch); ++child)
        texts << model->data(model->index(child, 0, branch), BasicTreeModel::NameRole).toString();
    return texts;
}

void tst_RepairInfoModel::beforeAnyAnalysis()
{
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(branch_(0), QStringList({"Broken Surface(0)"}));
    QCOMPARE(branch_(1), QStringList({"Broken Edge(0)"}));
    QCOMPARE(branch_(2), QStringList({"Broken Hole(0)"}));
    QCOMPARE(branch_(3), QStringList({"Redundant Shell(1)", "test"}));
}

void tst_RepairInfoModel::analysisRebuildsTheBranches()
{
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    // A missing list and an empty one give the same result, a branch with no children and (0) in
    // its title. The "test" entry disappears, and the four branches share one reset.
    model->updateRepairInfo(QStringList{"0"}, QStringList{"0", "1"}, std::nullopt, QStringList{});
    QCOMPARE(reset.count(), 1);
    QCOMPARE(branch_(0), QStringList({"Broken Surface(1)", "0"}));
    QCOMPARE(branch_(1), QStringList({"Broken Edge(2)", "0", "1"}));
    QCOMPARE(branch_(2), QStringList({"Broken Hole(0)"}));
    QCOMPARE(branch_(3), QStringList({"Redundant Shell(0)"}));
    // A missing list clears the branch rather than keeping its old findings.
    model->updateRepairInfo(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    QCOMPARE(branch_(1), QStringList({"Broken Edge(0)"}));
}

void tst_RepairInfoModel::rebuildFromAnotherThreadRunsHere()
{
    QThread* resetThread = nullptr;
    // A direct connection runs the lambda in the thread that emits. A queued one would record this
    // thread whatever the model did.
    connect(
        model, &QAbstractItemModel::modelReset, this, [&resetThread] { resetThread = QThread::currentThread(); },
        Qt::DirectConnection);
    std::unique_ptr<QThread> job(QThread::create([this] {
        model->updateRepairInfo(std::nullopt, QStringList{"0", "1", "2"}, std::nullopt, std::nullopt);
    }));
    job->start();
    // The wait runs no events here, so a rebuild queued to this thread happens inside
    // QTRY_COMPARE. It expects the title plus three edges, 4 texts.
    QVERIFY(job->wait(kPatientWaitMs));
    QTRY_COMPARE(branch_(1).size(), 4);
    QCOMPARE(resetThread, model->thread());
}

QTEST_MAIN(tst_RepairInfoModel)
#include "tst_RepairInfoModel.moc"
