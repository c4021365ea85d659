/*
 * Exercises the list of debug commands as an item model, as a recorder of geometry and as the
 * receiver of a finished dump. The list is a single shared object, so init rebuilds the same two
 * rows before each test. Recorded geometry becomes command text; paths are also stored as points,
 * and the commands name them by number.
 */
#include "app/DebugInfoModel.h"
#include "common/PatientWaits.h"
#include "geometry/SectionDebugDump.h"
#include "geometry/SectionDebugPort.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

class tst_DebugInfoModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void choosingARow_data();
    void choosingARow();
    void typedCommandIsKeptQuietly();
    void recordingFillsCommandsAndPaths();
    void dumpReplacesTheListAndShowsIt();
    void dumpFromAWorkerArrivesOnTheGuiThread();
    void isThePortOfTheSections();

private:
    static DebugInfoModel* list_() { return DebugInfoModel::getInstance(); }
};

void tst_DebugInfoModel::initTestCase()
{
    // The tester stays attached through the later tests and turns a broken model rule into a test
    // failure. The list is its parent, so it is not deleted here.
    new QAbstractItemModelTester(list_(), QAbstractItemModelTester::FailureReportingMode::QtTest, list_());
    // Has to be checked before a test chooses a row.
    QCOMPARE(list_()->getCurrentIndex(), -1);
}

void tst_DebugInfoModel::init()
{
    list_()->clearAll();
    list_()->addCommand("S2 0", false);
    // False starts a new row; true joins the text to the last row with a comma.
    list_()->addCommand("L 0 0 0 1 1 0", false);
    list_()->setUiVisible(false);
}

void tst_DebugInfoModel::choosingARow_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("notified");
    // The list has two rows and row 0 is chosen beforehand. Index 1 is taken and notified once; 2
    // and -1 are out of range, so row 0 stays and no signal comes.
    QTest::newRow("a row") << 1 << 1 << "L 0 0 0 1 1 0" << 1;
    QTest::newRow("at the row count") << 2 << 0 << "S2 0" << 0;
    QTest::newRow("below the list") << -1 << 0 << "S2 0" << 0;
}

void tst_DebugInfoModel::choosingARow()
{
    QFETCH(int, index);
    QFETCH(int, current);
    QFETCH(QString, chosen);
    QFETCH(int, notified);
    // Set before the spy exists, so that this change is not counted.
    list_()->setCurrSelectIndex(0);
    QSignalSpy currentNotified(list_(), &DebugInfoModel::currentIndex_Notify);
    list_()->setCurrSelectIndex(index);
    QCOMPARE(list_()->getCurrentIndex(), current);
    QCOMPARE(list_()->currSelectCmd(), chosen);
    QCOMPARE(currentNotified.count(), notified);
}

void tst_DebugInfoModel::typedCommandIsKeptQuietly()
{
    QSignalSpy resets(list_(), &QAbstractItemModel::modelReset);
    QSignalSpy currentNotified(list_(), &DebugInfoModel::currentIndex_Notify);
    list_()->setCurrDebugCmd("F 0 0 0 1 0 0 0 1 0");
    QCOMPARE(list_()->currDebugCmd(), QString("F 0 0 0 1 0 0 0 1 0"));
    // The sum is 0 only if neither signal came.
    QCOMPARE(resets.count() + currentNotified.count(), 0);
    QCOMPARE(list_()->rowCount(), 2);
}

void tst_DebugInfoModel::recordingFillsCommandsAndPaths()
{
    list_()->addCommand("P 1 2 0", true);
    list_()->addTriangle(QVector3D(0, 0, 1), QVector3D(1.5f, 0, 1), QVector3D(0, 2, 1));
    list_()->addLine(QVector3D(0, 0, 0), QVector3D(0.25f, 3, 0));
    list_()->addPaths({{QVector2D(0, 0), QVector2D(1, 0)}, {QVector2D(2, 2)}});
    // The joined point shares the second row. A triangle gives one row of nine coordinates, and
    // the two paths give one row with an item for each, numbered by their place in the store.
    QCOMPARE(list_()->commands(), (QStringList{"S2 0", "L 0 0 0 1 1 0,P 1 2 0", "F 0 0 1 1.5 0 1 0 2 1",
                                               "L 0 0 0 0.25 3 0", "S2 0,S2 1"}));
    QCOMPARE(list_()->storedPaths2D().size(), size_t(2));
    QCOMPARE(list_()->index(4).data(DebugInfoModel::NameRole).toString(), QString("S2 0,S2 1"));
    QCOMPARE(list_()->roleNames().value(DebugInfoModel::NameRole), QByteArray("name"));

    list_()->clearAll();
    QCOMPARE(list_()->rowCount(), 0);
    // The stored paths have to go together with the commands that name them by number.
    QVERIFY(list_()->storedPaths2D().empty() && list_()->storedPaths3D().empty());
    // Appending to nothing starts a command.
    list_()->addCommand("P 1 2 0", true);
    QCOMPARE(list_()->commands(), QStringList{"P 1 2 0"});
}

void tst_DebugInfoModel::dumpReplacesTheListAndShowsIt()
{
    SectionDebugDump dump;
    const QVector<QVector2D> path{QVector2D(0, 0), QVector2D(1, 0)};
    dump.addPaths({&path});
    dump.addCommand(SectionDebugDump::pointItem(1, 0), true);
    QSignalSpy updates(list_(), &DebugInfoModel::requestUpdate_Sig);
    QSignalSpy shown(list_(), &DebugInfoModel::uiVisible_Notify);
    list_()->showDump(dump);
    // The two rows from init are gone: a dump replaces the list and does not add to it.
    QCOMPARE(list_()->commands(), QStringList{"S2 0,P 1 0 0"});
    QCOMPARE(list_()->storedPaths2D(), dump.paths);
    QCOMPARE(updates.count(), 1);
    QCOMPARE(shown.count(), 1);
    QVERIFY(list_()->getUiVisible());
    QVERIFY(list_()->isShown());
}

void tst_DebugInfoModel::dumpFromAWorkerArrivesOnTheGuiThread()
{
    SectionDebugDump dump;
    dump.addCommand("L 0 0 0 1 0 0", false);
    QThread* worker = QThread::create([&dump] { DebugInfoModel::getInstance()->showDump(dump); });
    worker->start();
    // Waiting here runs no events, so a showDump that waited for this thread would run into the
    // time limit. The wait also keeps the captured dump alive while the worker uses it.
    QVERIFY(worker->wait(kPatientWaitMs));
    delete worker;
    // Still the two rows from init: the worker has returned, but the list has not been touched
    // from its thread. The dump arrives once the next line lets events run.
    QCOMPARE(list_()->rowCount(), 2);
    QTRY_COMPARE(list_()->commands(), QStringList{"L 0 0 0 1 0 0"});
}

void tst_DebugInfoModel::isThePortOfTheSections()
{
    QCOMPARE(SectionDebugPort::instance(), static_cast<SectionDebugPort*>(list_()));
}

QTEST_MAIN(tst_DebugInfoModel)
#include "tst_DebugInfoModel.moc"
