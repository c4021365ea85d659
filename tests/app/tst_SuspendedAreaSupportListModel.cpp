/*
 * Checks a list of areas that is offered in two shapes: a two-level tree of models with their
 * areas, and a flat numbering of the same areas that selection works on. init() gives each test
 * and each data row a new model with two lists, eight areas under index 0 and one under index 1.
 * The tests then select by flat position and read back names, current index and view flag, while
 * signal spies count the notifications. The setting suspendedSupportSwitchViewMode lives outside
 * the model and changes what a repeated selection does, so init() writes it every time.
 */
#include "app/SuspendedAreaSupportListModel.h"
#include "settings/ConfigSet.h"
#include "../settings/support/SettingsFixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Areas = QVector<SuspendedAreaSupportListModel::AreaRecord>;

class tst_SuspendedAreaSupportListModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void treeGroupsAreasByModel();
    void indexOfATreeRow_data();
    void indexOfATreeRow();
    void selection_data();
    void selection();
    void outsideTheListClearsTheModel();
    void sameAreaAgainTogglesTheWholeModelView();
    void withoutTheSettingTheViewStays();
    void showModeSwitchesTheList();
    void writesNotifyEvenUnchanged();

private:
    // Replaced in init(), so no selection or view state passes from one test to the next.
    std::unique_ptr<SuspendedAreaSupportListModel> areas;
    SettingsFixture fixture;
};

namespace {

// Eight areas: m0 holds a0..a4, m1 holds b0..b2.
Areas sampleAreas()
{
    // The first field is the model name, the second the area name. Flat positions follow the order
    // of this list: a0 to a4 are 0 to 4, b0 to b2 are 5 to 7.
    Areas list;
    for (int i = 0; i < 5; ++i)
        list.append({"m0", QString("a%1").arg(i)});
    for (int i = 0; i < 3; ++i)
        list.append({"m1", QString("b%1").arg(i)});
    return list;
}

} // namespace

void tst_SuspendedAreaSupportListModel::initTestCase()
{
    // Runs once, before the first init() writes its setting.
    fixture.freshStore();
}

void tst_SuspendedAreaSupportListModel::init()
{
    // withoutTheSettingTheViewStays() leaves this at "0", so it has to be set back before the next
    // test.
    ConfigSet::getInstance()->setGlobalConfParaS("suspendedSupportSwitchViewMode", "1");
    areas = std::make_unique<SuspendedAreaSupportListModel>();
    // The tester is attached before the areas are set, so it watches those changes too and reports
    // a broken model rule as a test failure. The model is its parent, so it goes away when the
    // next init() replaces the model.
    new QAbstractItemModelTester(areas.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, areas.get());
    areas->setAreas(0, sampleAreas());
    areas->setAreas(1, {{"m2", "c0"}});
}

void tst_SuspendedAreaSupportListModel::treeGroupsAreasByModel()
{
    QCOMPARE(areas->rowCount(), 2);
    const QModelIndex m1 = areas->index(1, 0);
    QCOMPARE(m1.data(SuspendedAreaSupportListModel::NameRole).toString(), QString("m1"));
    QCOMPARE(areas->rowCount(m1), 3);
    QCOMPARE(areas->index(2, 0, m1).data(SuspendedAreaSupportListModel::NameRole).toString(), QString("b2"));
    QCOMPARE(areas->roleNames().value(SuspendedAreaSupportListModel::NameRole), QByteArray("name"));
}

void tst_SuspendedAreaSupportListModel::indexOfATreeRow_data()
{
    QTest::addColumn<int>("modelRow");
    QTest::addColumn<int>("areaRow");
    QTest::addColumn<int>("position");
    // A model row stands for no single area, hence -1.
    QTest::newRow("a model row") << 0 << -1 << -1;
    QTest::newRow("first area") << 0 << 0 << 0;
    // The five areas of m0 come first, so row 1 of m1 is 5 + 1 = 6.
    QTest::newRow("area of the second model") << 1 << 1 << 6;
}

void tst_SuspendedAreaSupportListModel::indexOfATreeRow()
{
    QFETCH(int, modelRow);
    QFETCH(int, areaRow);
    QFETCH(int, position);
    QModelIndex index = areas->index(modelRow, 0);
    // A negative areaRow leaves the index on the model row itself.
    if (areaRow >= 0)
        index = areas->index(areaRow, 0, index);
    QCOMPARE(areas->getIndex(index), position);
}

void tst_SuspendedAreaSupportListModel::selection_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("multi");
    QTest::addColumn<int>("startIndex");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("model");
    // Both ends count: positions 0 to 5 give six names, one per area and not one per model. The
    // current model is that of the index, b0 in m1, not that of the start.
    QTest::newRow("from the first area") << 5 << false << 0 << QStringList{"m0", "m0", "m0", "m0", "m0", "m1"} << "m1";
    // A start behind the index spans the same way: positions 1 to 3, three areas.
    QTest::newRow("backwards from the start") << 1 << false << 3 << QStringList{"m0", "m0", "m0"} << "m0";
    QTest::newRow("one") << 6 << false << 6 << QStringList{"m1"} << "m1";
    // The start is held to the last position, 7, which leaves 6 and 7.
    QTest::newRow("start past the list") << 6 << false << 40 << QStringList{"m1", "m1"} << "m1";
}

void tst_SuspendedAreaSupportListModel::selection()
{
    QFETCH(int, index);
    QFETCH(bool, multi);
    QFETCH(int, startIndex);
    QFETCH(QStringList, selected);
    QFETCH(QString, model);
    QSignalSpy modelNotified(areas.get(), &SuspendedAreaSupportListModel::currModelUniqueName_Notify);
    areas->setCurrSelectIndex(index, multi, startIndex);
    QCOMPARE(areas->selectedNames(), selected);
    QCOMPARE(areas->getCurrModelUniqueName(), model);
    QCOMPARE(modelNotified.count(), 1);
}

void tst_SuspendedAreaSupportListModel::outsideTheListClearsTheModel()
{
    areas->setCurrSelectIndex(2);
    areas->setCurrSelectIndex(4, true);
    QCOMPARE(areas->selectedNames(), (QStringList{"m0", "m0", "m0", "m0"}));
    QSignalSpy viewNotified(areas.get(), &SuspendedAreaSupportListModel::overallPartView_Notify);
    // Position 8 is one past the last area. The call empties the model name and sends no view
    // notification.
    areas->setCurrSelectIndex(8);
    QCOMPARE(areas->getCurrModelUniqueName(), QString());
    QCOMPARE(viewNotified.count(), 0);
}

void tst_SuspendedAreaSupportListModel::sameAreaAgainTogglesTheWholeModelView()
{
    // Another area first: the view then shows that area.
    areas->setCurrSelectIndex(3);
    QCOMPARE(areas->getCurrIndex(), 3);
    QVERIFY(!areas->getOverallPartView());
    QSignalSpy viewNotified(areas.get(), &SuspendedAreaSupportListModel::overallPartView_Notify);
    QSignalSpy indexNotified(areas.get(), &SuspendedAreaSupportListModel::currIndex_Notify);
    // Each further call with the same position flips the flag and notifies once, three times in
    // all. The index is notified only once over the same three calls.
    const bool expected[] = {true, false, true};
    for (bool whole : expected) {
        areas->setCurrSelectIndex(3);
        QCOMPARE(areas->getOverallPartView(), whole);
    }
    QCOMPARE(viewNotified.count(), 3);
    QCOMPARE(indexNotified.count(), 1);
}

void tst_SuspendedAreaSupportListModel::withoutTheSettingTheViewStays()
{
    ConfigSet::getInstance()->setGlobalConfParaS("suspendedSupportSwitchViewMode", "0");
    QSignalSpy viewNotified(areas.get(), &SuspendedAreaSupportListModel::overallPartView_Notify);
    areas->setCurrSelectIndex(3);
    areas->setCurrSelectIndex(3);
    // With the setting at "0" the current index does not move to 3, yet the model name is that of
    // area 3.
    QCOMPARE(areas->getCurrIndex(), 0);
    QCOMPARE(viewNotified.count(), 0);
    QCOMPARE(areas->getCurrModelUniqueName(), QString("m0"));
}

void tst_SuspendedAreaSupportListModel::showModeSwitchesTheList()
{
    areas->setCurrShowModeIndex(1);
    QCOMPARE(areas->rowCount(), 1);
    areas->setCurrSelectIndex(0);
    QCOMPARE(areas->getCurrModelUniqueName(), QString("m2"));
    // The inner index is the row of m2, the outer one its area c0. Positions count within the list
    // being shown, so c0 is 0 and does not continue after the eight areas of the other list.
    QCOMPARE(areas->getIndex(areas->index(0, 0, areas->index(0, 0))), 0);
    areas->setCurrShowModeIndex(0);
    QCOMPARE(areas->rowCount(), 2);
}

void tst_SuspendedAreaSupportListModel::writesNotifyEvenUnchanged()
{
    QSignalSpy name(areas.get(), &SuspendedAreaSupportListModel::currModelUniqueName_Notify);
    QSignalSpy view(areas.get(), &SuspendedAreaSupportListModel::overallPartView_Notify);
    QSignalSpy index(areas.get(), &SuspendedAreaSupportListModel::currIndex_Notify);
    QSignalSpy mode(areas.get(), &SuspendedAreaSupportListModel::currShowModeIndex_Notify);
    areas->setCurrModelUniqueName(areas->getCurrModelUniqueName());
    areas->setOverallPartView(areas->getOverallPartView());
    areas->setCurrIndex(areas->getCurrIndex());
    areas->setCurrShowModeIndex(areas->getCurrShowModeIndex());
    // Each setter was given the value it already had, so one that skipped equal values would lower
    // this sum.
    QCOMPARE(name.count() + view.count() + index.count() + mode.count(), 4);
}

QTEST_MAIN(tst_SuspendedAreaSupportListModel)
#include "tst_SuspendedAreaSupportListModel.moc"
