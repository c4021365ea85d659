/*
 * Tests the repair page's list model without a window, with models put straight into the ModelSet.
 * The slots share one list and run in the order they are declared: the page test leaves two rows
 * behind, the switch test sets a count on the first of them, and the totals test adds that count
 * up, so neither of the last two works alone.
 */
#include "../settings/support/SettingsFixture.h"
#include "app/RepairModuleErrInfoListModel.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "scene/LoadedFileListModel.h"
#include "view/WindowOpPara.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

// The per-model error counts of the repair page: the rows follow the
// selected models when the page shows, and the switches recolour models.
class tst_RepairModuleErrInfoListModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void showModeIsAFlag();
    void rowsFollowTheSelectedModelsOnTheRepairPage();
    void intersectionSwitchColoursTheModel();
    void totalsAddUpTheRows();

private:
    Model* addModel_(const QString& name, bool selected);
    SettingsFixture fixture;
    RepairModuleErrInfoListModel* list = nullptr;
};

void tst_RepairModuleErrInfoListModel::initTestCase()
{
    fixture.freshStore();
    list = RepairModuleErrInfoListModel::getInstance();
    // Stays attached until the test object is destroyed, so the row changes of the later slots are
    // checked for consistency as well.
    new QAbstractItemModelTester(list, QAbstractItemModelTester::FailureReportingMode::QtTest, this);
}

Model* tst_RepairModuleErrInfoListModel::addModel_(const QString& name, bool selected)
{
    auto* model = new Model(name);
    model->_m_selected = selected;
    // Both colours start equal, so a return to the base colour can be recognised after a switch
    // has painted the model.
    model->_m_colour = model->_m_baseColour = 0x123456;
    ModelSet::getInstance()->addModel(model);
    return model;
}

void tst_RepairModuleErrInfoListModel::showModeIsAFlag()
{
    QSignalSpy changed(list, &RepairModuleErrInfoListModel::nowShowMode_Notify);
    // 5 reads back as 1, since the mode is kept as a flag. The two writes give two notifies.
    list->setNowShowMode(5);
    QCOMPARE(list->getNowShowMode(), 1);
    list->setNowShowMode(0);
    QCOMPARE(list->getNowShowMode(), 0);
    QCOMPARE(changed.count(), 2);
}

void tst_RepairModuleErrInfoListModel::rowsFollowTheSelectedModelsOnTheRepairPage()
{
    Model* a = addModel_("a.stl", true);
    addModel_("b.stl", false);
    Model* c = addModel_("c.stl", true);
    LoadedFileListModel::getInstance()->doSyncWithModelset();
    WindowOpPara* view = WindowOpPara::getInstance();
    // Two models are selected by now, yet on page 1 the list must stay empty; page 2 is the one
    // that fills it.
    view->modelViewCurrIndex = 1;
    list->softwareSwitchPageSlot();
    QCOMPARE(list->rowCount(), 0);
    view->modelViewCurrIndex = 2;
    // Created after the first switch, so it counts the notify of the filling switch alone.
    QSignalSpy totals(list, &RepairModuleErrInfoListModel::totalBadSide_Notify);
    list->softwareSwitchPageSlot();
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(list->data(list->index(0), RepairModuleErrInfoListModel::SceneModelNameRole).toString(),
             a->_m_displayName);
    QCOMPARE(list->data(list->index(1), RepairModuleErrInfoListModel::SceneModelNameRole).toString(),
             c->_m_displayName);
    QCOMPARE(totals.count(), 1);
}

void tst_RepairModuleErrInfoListModel::intersectionSwitchColoursTheModel()
{
    RepairErrRecord* row = list->records().first();
    Model* model = ModelSet::getInstance()->getModelByName(row->sceneModelName);
    // Set by hand, as no check runs here. It also stays in the row for the totals test.
    row->intersect = 2;
    list->changeIntersectCheck(0, true);
    QCOMPARE(model->_m_colour.load(), 0xff0000u);
    list->changeIntersectCheck(0, false);
    QCOMPARE(model->_m_colour.load(), 0x123456u);
    // There are two rows, so index 7 is out of range and must leave the first row's switch as it
    // was.
    list->changeReverseCheck(7, true);
    QVERIFY(!row->reverseCheck);
}

void tst_RepairModuleErrInfoListModel::totalsAddUpTheRows()
{
    list->records()[0]->excessShell = 2;
    list->records()[1]->excessShell = 3;
    list->records()[1]->brokenHole = 4;
    // 2 + 3 excess shells make 5. The 4 holes and the 2 intersections, set in the test before,
    // stand in one row each, so the other row must still hold 0 there.
    QCOMPARE(list->getTotalExcessShell(), 5);
    QCOMPARE(list->getTotalBrokenHole(), 4);
    QCOMPARE(list->getTotalIntersect(), 2);
}

QTEST_MAIN(tst_RepairModuleErrInfoListModel)
#include "tst_RepairModuleErrInfoListModel.moc"
