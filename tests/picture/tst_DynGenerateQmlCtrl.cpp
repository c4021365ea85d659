#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "picture/DynGenerateQmlCtrl.h"

class TestDynGenerateQmlCtrl : public QObject
{
    Q_OBJECT
private slots:
    void rowsShowAtOnceAndTheSizeAtRefresh();
    void rowsOutsideTheListGiveDefaults();
};

void TestDynGenerateQmlCtrl::rowsShowAtOnceAndTheSizeAtRefresh()
{
    DynGenerateQmlCtrl* labels = DynGenerateQmlCtrl::getInstance();
    QAbstractItemModelTester tester(labels, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(labels->listSize, 0);
    QSignalSpy size(labels, &DynGenerateQmlCtrl::listSize_Notify);
    labels->addItem(1, 30, 40, "12.5");
    labels->addItem(2, 70, 80, "3");
    QCOMPARE(labels->rowCount(), 2);
    QCOMPARE(labels->data(labels->index(1), DynGenerateQmlCtrl::ShowStrRole).toString(), QString("3"));
    QCOMPARE(labels->listSize, 0);
    QCOMPARE(size.count(), 0);
    labels->refresh();
    QCOMPARE(labels->listSize, 2);

    labels->removeLast();
    QCOMPARE(labels->listSize, 1);
    QCOMPARE(labels->getStartX(0), 30);
    labels->clear();
    QCOMPARE(labels->rowCount(), 0);
    QCOMPARE(labels->listSize, 0);
    labels->removeLast();
    QCOMPARE(labels->rowCount(), 0);
}

void TestDynGenerateQmlCtrl::rowsOutsideTheListGiveDefaults()
{
    DynGenerateQmlCtrl* labels = DynGenerateQmlCtrl::getInstance();
    labels->addItem(1, 30, 40, "12.5");
    QCOMPARE(labels->getStartX(1), -1);
    QCOMPARE(labels->getStartY(-1), -1);
    QCOMPARE(labels->getShowStr(3), QString());
    QCOMPARE(labels->getStartY(0), 40);
    QVERIFY(!labels->data(labels->index(0), Qt::DisplayRole).isValid());
    labels->clear();
}

QTEST_GUILESS_MAIN(TestDynGenerateQmlCtrl)
#include "tst_DynGenerateQmlCtrl.moc"
