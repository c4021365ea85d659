/*
 * Checks the list of symmetry lines: how points and offsets become labels and preview quads, when
 * the dialog is shown, and how a line is chosen and switched on or off. The line model, the dialog
 * manager and the window parameters are reached through getInstance(), so their state carries over
 * between tests. cleanup() therefore empties the list and the scene after each test, and tests
 * that depend on the choice first set it through choose_(). Spies are created after such
 * preparation and count only the step under test.
 */
#include "../settings/support/SettingsFixture.h"
#include "app/support/ShellScene.h"
#include "core/Model.h"
#include "ui/DialogManage.h"
#include "ui/SymmetricalSupportModel.h"
#include "view/WindowOpPara.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

class tst_SymmetricalSupportModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void linesFromASearchResult();
    void resultWithoutLinesHidesTheChoice();
    void choosingLines_data();
    void choosingLines();
    void choiceSurvivesANewResult();
    void confirmingResetsTheRows();

private:
    static void choose_(int index, bool enabled);

    SettingsFixture fixture;
};

void tst_SymmetricalSupportModel::initTestCase()
{
    fixture.freshStore();
    SymmetricalSupportModel* lines = SymmetricalSupportModel::getInstance();
    // Attached once to the shared instance, so it goes on watching the rows through all the tests
    // that follow.
    new QAbstractItemModelTester(lines, QAbstractItemModelTester::FailureReportingMode::QtTest, lines);
}

void tst_SymmetricalSupportModel::cleanup()
{
    // The lines were made from a model of the scene, so the list is emptied before the scene is.
    SymmetricalSupportModel::getInstance()->clear();
    shellScene::clear();
}

// Brings the shared choice to (index, enabled) through the user's own steps.
void tst_SymmetricalSupportModel::choose_(int index, bool enabled)
{
    SymmetricalSupportModel* lines = SymmetricalSupportModel::getInstance();
    // A different index is chosen and switched on, while the current one is toggled. After this
    // call the index is right and only the flag can be wrong, which a second call then flips. From
    // (0, true) to (2, false) the steps are (2, true), then (2, false).
    lines->setEnable(index);
    if (lines->getSymmetricalEnable() != enabled)
        lines->setEnable(index);
}

void tst_SymmetricalSupportModel::linesFromASearchResult()
{
    Model* model = shellScene::addBox(QVector3D(10, 10, 20), 0, 0);
    // With its centre at 10, the box of height 20 reaches from z 0 to 20, and the expected quad
    // below builds on that.
    model->_m_position.setZ(10);
    model->updateTransformedBox();
    SymmetricalSupportModel* lines = SymmetricalSupportModel::getInstance();
    // Hidden first, so that the check at the end shows that the new result opened the dialog.
    DialogManage::getInstance()->setDialogSymmetricalSupportVisible(false);
    QSignalSpy resets(lines, &QAbstractItemModel::modelReset);
    QSignalSpy indexNotified(lines, &SymmetricalSupportModel::currSelectIndex_Notify);
    QSignalSpy enableNotified(lines, &SymmetricalSupportModel::symmetricalEnable_Notify);

    // The second list holds offsets from the points, not end points: (1, 2) + (0, 5) ends at (1,
    // 7), and (-3.5, 0) + (7, 0.25) ends at (3.5, 0.25).
    lines->setSymmetryLines({QVector2D(1, 2), QVector2D(-3.5f, 0)}, {QVector2D(0, 5), QVector2D(7, 0.25f)}, model);

    QCOMPARE(resets.count(), 1);
    QCOMPARE(indexNotified.count(), 1);
    QCOMPARE(enableNotified.count(), 1);
    QCOMPARE(lines->rowCount(), 2);
    QCOMPARE(lines->index(0).data(SymmetricalSupportModel::NameRole).toString(), QString("#1 XY(1,2)-(1,7)"));
    QCOMPARE(lines->index(1).data(SymmetricalSupportModel::NameRole).toString(),
             QString("#2 XY(-3.5,0)-(3.5,0.25)"));
    QCOMPARE(lines->roleNames().value(SymmetricalSupportModel::NameRole), QByteArray("name"));

    // The quad stands over the line from 1 below the model to 1 above it.
    const QVector<QVector3D>& quad = lines->lines()[0].previewPoints;
    // a and b stand at the start of the line, c and f at its end. The heights are 0 - 1 = -1 and
    // 20 + 1 = 21.
    const QVector3D a(1, 2, -1), b(1, 2, 21), c(1, 7, -1), f(1, 7, 21);
    // Two triangles, a f b and a f c, share the diagonal from a to f. The comparison covers the
    // order of the points as well.
    QCOMPARE(quad, (QVector<QVector3D>{a, f, b, a, f, c}));
    QVERIFY(DialogManage::getInstance()->getDialogSymmetricalSupportVisible());
}

void tst_SymmetricalSupportModel::resultWithoutLinesHidesTheChoice()
{
    Model* model = shellScene::addBox(QVector3D(10, 10, 10), 0, 0);
    // Shown first, so that hiding it is a real change and gives the one notification counted
    // below.
    DialogManage::getInstance()->setDialogSymmetricalSupportVisible(true);
    QSignalSpy shown(DialogManage::getInstance(), &DialogManage::dialogSymmetricalSupportVisible_Notify);
    SymmetricalSupportModel::getInstance()->setSymmetryLines({}, {}, model);
    QCOMPARE(SymmetricalSupportModel::getInstance()->rowCount(), 0);
    QVERIFY(!DialogManage::getInstance()->getDialogSymmetricalSupportVisible());
    QCOMPARE(shown.count(), 1);
}

void tst_SymmetricalSupportModel::choosingLines_data()
{
    QTest::addColumn<int>("fromIndex");
    QTest::addColumn<bool>("fromEnabled");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("the chosen line again switches it off") << 2 << true << 2 << 2 << false;
    QTest::newRow("and on again") << 2 << false << 2 << 2 << true;
    // Choosing another line switches it on even if the choice was off before.
    QTest::newRow("another line is chosen and on") << 2 << false << 0 << 0 << true;
    QTest::newRow("another line while one is on") << 1 << true << 3 << 3 << true;
}

void tst_SymmetricalSupportModel::choosingLines()
{
    QFETCH(int, fromIndex);
    QFETCH(bool, fromEnabled);
    QFETCH(int, chosen);
    QFETCH(int, index);
    QFETCH(bool, enabled);
    // No lines are set in this test: the choice works on the index alone, whether or not a row
    // stands behind it.
    choose_(fromIndex, fromEnabled);
    SymmetricalSupportModel* lines = SymmetricalSupportModel::getInstance();
    QSignalSpy indexNotified(lines, &SymmetricalSupportModel::currSelectIndex_Notify);
    QSignalSpy enableNotified(lines, &SymmetricalSupportModel::symmetricalEnable_Notify);
    QSignalSpy redraws(WindowOpPara::getInstance(), &WindowOpPara::updateRequestSig);
    lines->setEnable(chosen);
    QCOMPARE(lines->getCurrSelectIndex(), index);
    QCOMPARE(lines->getSymmetricalEnable(), enabled);
    // Both signals come once per call, even when one value stays as it was. In the first data row
    // the index remains 2 and is still notified.
    QCOMPARE(indexNotified.count(), 1);
    QCOMPARE(enableNotified.count(), 1);
    QCOMPARE(redraws.count(), 1);
}

void tst_SymmetricalSupportModel::choiceSurvivesANewResult()
{
    choose_(1, true);
    Model* model = shellScene::addBox(QVector3D(10, 10, 10), 0, 0);
    SymmetricalSupportModel* lines = SymmetricalSupportModel::getInstance();
    // This result has only row 0, but the chosen index stays 1: it is not fitted to the number of
    // rows.
    lines->setSymmetryLines({QVector2D(0, 0)}, {QVector2D(1, 0)}, model);
    QCOMPARE(lines->getCurrSelectIndex(), 1);
    QVERIFY(lines->getSymmetricalEnable());
}

void tst_SymmetricalSupportModel::confirmingResetsTheRows()
{
    SymmetricalSupportModel* lines = SymmetricalSupportModel::getInstance();
    Model* model = shellScene::addBox(QVector3D(10, 10, 10), 0, 0);
    lines->setSymmetryLines({QVector2D(0, 0)}, {QVector2D(1, 0)}, model);
    for (bool accept : {true, false}) {
        // A new spy in each pass counts the resets of that call alone. Accepting and declining
        // both give one reset and keep the line in the list.
        QSignalSpy resets(lines, &QAbstractItemModel::modelReset);
        lines->applySymmetricalSupportBound(accept);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(lines->rowCount(), 1);
    }
}

QTEST_MAIN(tst_SymmetricalSupportModel)
#include "tst_SymmetricalSupportModel.moc"
