#include <QKeySequence>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QVector3D>

#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "scene/CurrentModelPara.h"
#include "scene/LoadedFileListModel.h"
#include "settings/CurrentMachinePara.h"
#include "view/WindowOpPara.h"

// The view's keys after the user clicked somewhere else between edits: a
// button of the dock bar or of a tool panel, a check box, a row of the model
// list, a menu entry, a dialog that closed. The click may end typing in a
// field; the keys after it act on the plate as they do after a click on the
// view.
class TestViewKeysAfterClicksWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void keysActOnThePlateAfterTheClick_data();
    void keysActOnThePlateAfterTheClick();
    void previewStepsByKeyAfterTheSliceButton();

private:
    void clickElsewhere_(const QString& where);
    void openMovePanelWithCursorInX_();
    void chooseOnlyTheFirstModel_();

    ProgramUnderTest program;
};

namespace {

const int kPlateModels = 3;

} // namespace

void TestViewKeysAfterClicksWindow::initTestCase()
{
    QVERIFY(program.start({QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl")}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitProgressGone());
}

void TestViewKeysAfterClicksWindow::cleanupTestCase()
{
    program.shutdown();
}

// Tops the plate up to its models, the first of them alone chosen and the
// current one.
void TestViewKeysAfterClicksWindow::chooseOnlyTheFirstModel_()
{
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    while (ProgramUnderTest::liveModels() < kPlateModels) {
        const int before = ProgramUnderTest::liveModels();
        ProgramUnderTest::answerFileDialogWith(QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl"));
        program.click(program.item("openButton"));
        QTRY_COMPARE_WITH_TIMEOUT(ProgramUnderTest::liveModels(), before + 1, kWindowWaitMs);
        QVERIFY(program.waitProgressGone());
    }
    QTRY_COMPARE_WITH_TIMEOUT(list->rowCount(), kPlateModels, kWindowWaitMs);
    list->setSelectAll(false);
    list->onlyCurrModelSelected(0);
    list->setCurrentIndex(0);
    QTRY_COMPARE_WITH_TIMEOUT(list->getSelectedModelNumber(), 1, kWindowWaitMs);
}

void TestViewKeysAfterClicksWindow::init()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    view->startLayerViewAnimotion(QStringLiteral("stop"), -1);
    view->showFullHeight();
    CurrentModelPara::getInstance()->setToolVisible(QStringLiteral("none"));
    chooseOnlyTheFirstModel_();
}

void TestViewKeysAfterClicksWindow::openMovePanelWithCursorInX_()
{
    program.click(program.item("moveButton"));
    QQuickItem* field = program.input(QStringLiteral("moveX"));
    QTRY_VERIFY_WITH_TIMEOUT(field && field->isVisible(), kWindowWaitMs);
    program.click(field);
    QTRY_VERIFY_WITH_TIMEOUT(field->hasActiveFocus(), kWindowWaitMs);
}

void TestViewKeysAfterClicksWindow::clickElsewhere_(const QString& where)
{
    if (where == QLatin1String("dock button")) {
        program.click(program.item("mirrorButton"));
    } else if (where == QLatin1String("dock button, typing")) {
        // The number typed and not confirmed is taken by the click.
        openMovePanelWithCursorInX_();
        Model* first = WindowOpPara::getInstance()->currentModel;
        QVERIFY(first);
        const float to = first->_m_position.x() + 5.0f;
        program.retype(QString::number(double(to)), false);
        program.click(program.item("mirrorButton"));
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(first->_m_position.x() - to) < 0.01f, kWindowWaitMs);
    } else if (where == QLatin1String("panel button")) {
        program.click(program.item("mirrorButton"));
        program.click(program.item("mirrorX"));
    } else if (where == QLatin1String("panel check box")) {
        program.click(program.item("mirrorButton"));
        program.click(program.item("mirrorKeepModel"));
        program.click(program.item("mirrorKeepModel"));
    } else if (where == QLatin1String("list row")) {
        program.click(program.item("modelColor_0")->parentItem());
    } else if (where == QLatin1String("list button")) {
        program.click(program.item("modelListSizes"));
        program.click(program.item("modelListSizes"));
    } else if (where == QLatin1String("menu entry")) {
        program.chooseFromMenu(QStringLiteral("viewMenu"), QStringLiteral("homeViewItem"));
    } else if (where == QLatin1String("undo from the menu")) {
        program.click(program.item("mirrorButton"));
        program.click(program.item("mirrorX"));
        QVERIFY(program.waitProgressGone());
        program.chooseFromMenu(QStringLiteral("editMenu"), QStringLiteral("undoItem"));
    } else if (where == QLatin1String("dialog closed")) {
        program.chooseFromMenu(QStringLiteral("viewMenu"), QStringLiteral("visibilityItem"));
        program.click(program.item("visibilityOptionDialogClose"));
    } else if (where == QLatin1String("panel closed")) {
        openMovePanelWithCursorInX_();
        program.click(program.item("moveButton"));
    }
}

void TestViewKeysAfterClicksWindow::keysActOnThePlateAfterTheClick_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("key");
    const QList<QPair<const char*, const char*>> rows = {
        {"dock button", "Delete"},        {"dock button", "Space"},
        {"dock button, typing", "Ctrl+A"}, {"dock button, typing", "Down"},
        {"panel button", "Delete"},       {"panel button", "Ctrl+Left"},
        {"panel check box", "Space"},     {"list row", "Delete"},
        {"list row", "Ctrl+A"},           {"list row", "Down"},
        {"list button", "Space"},         {"menu entry", "Delete"},
        {"undo from the menu", "Ctrl+A"}, {"dialog closed", "Delete"},
        {"dialog closed", "Space"},       {"panel closed", "Ctrl+Left"},
    };
    for (const auto& row : rows)
        QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(row.first, row.second))) << row.first << row.second;
}

// The click, then the key: Delete takes the chosen model away (in the model
// list, its current row, which is the chosen one), Ctrl+A chooses every
// model, Ctrl+Left pans the view, Down lowers the top cut, Space starts the
// layer animation a step began (and does not click the button again).
void TestViewKeysAfterClicksWindow::keysActOnThePlateAfterTheClick()
{
    QFETCH(QString, where);
    QFETCH(QString, key);
    clickElsewhere_(where);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(program.waitProgressGone());
    chooseOnlyTheFirstModel_();
    QVERIFY(!QTest::currentTestFailed());

    WindowOpPara* view = WindowOpPara::getInstance();
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    if (key == QLatin1String("Space"))
        view->layerViewStep(QStringLiteral("T_down"), 1);
    const bool panelsBefore = CurrentModelPara::getInstance()->getMirrorUiVisible();
    const float panBefore = view->panX;
    const double topBefore = view->getTopVisibleHeightRatio();
    QTest::keySequence(program.window(), QKeySequence(key));
    // The view acts on a key at once.
    QVERIFY(program.waitIdle());

    if (key == QLatin1String("Delete")) {
        QCOMPARE(ProgramUnderTest::liveModels(), kPlateModels - 1);
    } else if (key == QLatin1String("Ctrl+A")) {
        QCOMPARE(list->getSelectedModelNumber(), kPlateModels);
    } else if (key == QLatin1String("Ctrl+Left")) {
        QVERIFY(view->panX < panBefore);
    } else if (key == QLatin1String("Down")) {
        QVERIFY(view->getTopVisibleHeightRatio() < topBefore);
    } else if (key == QLatin1String("Space")) {
        QVERIFY(view->layerPlanes.layerViewTimer.isActive());
        QCOMPARE(CurrentModelPara::getInstance()->getMirrorUiVisible(), panelsBefore);
    }
}

// The slice button clicked, the preview opens and its keys answer there:
// Down shows the layer below.
void TestViewKeysAfterClicksWindow::previewStepsByKeyAfterTheSliceButton()
{
    program.slice();
    QVERIFY(!QTest::currentTestFailed());
    QQuickItem* slider = program.item("layerSlider");
    QVERIFY(slider);
    QTRY_VERIFY_WITH_TIMEOUT(slider->isVisible() && slider->property("shownLayer").toInt() > 1, kWindowWaitMs);
    const int shown = slider->property("shownLayer").toInt();
    QTest::keyClick(program.window(), Qt::Key_Down);
    QTRY_COMPARE_WITH_TIMEOUT(slider->property("shownLayer").toInt(), shown - 1, kWindowWaitMs);
    QVERIFY(program.backOnPlate());
}

QTEST_MAIN(TestViewKeysAfterClicksWindow)
#include "tst_ViewKeysAfterClicksWindow.moc"
