#include <QMatrix4x4>
#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>

#include "common/ProgramUnderTest.h"
#include "common/RenderLocked.h"
#include "common/TestRegistry.h"
#include "core/Model.h"
#include "core/ModelPanelPort.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "scene/LoadedFileListModel.h"
#include "support/CubeStl.h"
#include "view/WindowOpPara.h"

// The selection as the view, the model list and the Move panel show it,
// whichever of them the user clicks: they always agree.
class TestSelectionListWindow : public QObject
{
    Q_OBJECT
public:
    TestSelectionListWindow();

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pointerComingInFromTheListHoversItsModel();
    void clickInTheViewHighlightsItsRow();
    void rowClickLeavesAll();
    void clickOnTheEmptyViewDeselects();
    void ctrlClickUnselectingTheCurrentLetsItGo_data();
    void ctrlClickUnselectingTheCurrentLetsItGo();
    void copyAndPasteCopiesTheHighlightedRow();

private:
    // The names of the selected models, by the models' flags and by the
    // rows the list highlights.
    QStringList selectedModels_() const;
    QStringList highlightedRows_() const;
    QPoint centreOf_(const Model* model) const;
    void clickRow_(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void ctrlClickInView_(const Model* model);

    ProgramUnderTest program;
    std::vector<Model*> models;
};

TestSelectionListWindow::TestSelectionListWindow() : program(TestRegistry::home(), ProgramUnderTest::kShownSoon) {}

void TestSelectionListWindow::initTestCase()
{
    QStringList files;
    for (const char* name : {"first.stl", "second.stl", "third.stl"}) {
        files << program.homePath(QString::fromLatin1(name));
        QVERIFY(writeCubeStl(files.back(), 14));
    }
    QVERIFY(program.start(files));
    QVERIFY(program.waitForModels(3));
    QVERIFY(program.waitProgressGone());
    // Laid out apart on the plate.
    QTRY_VERIFY(ModelSet::getInstance()->models()[0]->_m_position
                != ModelSet::getInstance()->models()[1]->_m_position);
    QVERIFY(program.waitIdle());
    models = ModelSet::getInstance()->models();
    program.chooseFromMenu(QStringLiteral("viewMenu"), QStringLiteral("homeViewItem"));
    QVERIFY(program.waitViewAtRest());
}

void TestSelectionListWindow::cleanupTestCase()
{
    program.shutdown();
}

QStringList TestSelectionListWindow::selectedModels_() const
{
    QStringList names;
    for (const Model* model : models)
        if (model->_m_selected)
            names << model->_m_displayName;
    names.sort();
    return names;
}

QStringList TestSelectionListWindow::highlightedRows_() const
{
    const LoadedFileListModel* list = LoadedFileListModel::getInstance();
    QStringList names;
    for (int row = 0; row < list->rowCount(); ++row)
        if (list->data(list->index(row), LoadedFileListModel::ModelSelectedRole).toBool())
            names << list->data(list->index(row), LoadedFileListModel::FileNameRole).toString();
    names.sort();
    return names;
}

QPoint TestSelectionListWindow::centreOf_(const Model* model) const
{
    QMatrix4x4 place;
    model->getModelMatrix(place);
    QMutexLocker lock(&ViewStatePort::renderMutex());
    return program.project(place.map(model->_m_boxCentre));
}

void TestSelectionListWindow::clickRow_(int row, Qt::KeyboardModifiers modifiers)
{
    QQuickItem* swatch = program.item(QStringLiteral("modelColor_%1").arg(row));
    QVERIFY(swatch);
    const QPoint onName = swatch->mapToScene(QPointF(swatch->width() + 40, swatch->height() / 2)).toPoint();
    QTest::mouseClick(program.window(), Qt::LeftButton, modifiers, onName);
}

void TestSelectionListWindow::ctrlClickInView_(const Model* model)
{
    const QPoint at = program.hoverUntil([&] { return centreOf_(model); },
                                         [&] { return WindowOpPara::getInstance()->hoveredModel == model; });
    QVERIFY2(at.x() >= 0, qPrintable(model->_m_displayName));
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::ControlModifier, at);
}

// A row clicked, the pointer goes from the list straight onto a model in
// one move and rests there: that model is the hovered one.
void TestSelectionListWindow::pointerComingInFromTheListHoversItsModel()
{
    for (const Model* model : models) {
        clickRow_(0);
        QTest::mouseMove(program.window(), centreOf_(model));
        QTRY_VERIFY2(renderLocked([&] { return WindowOpPara::getInstance()->hoveredModel == model; }),
                     qPrintable(model->_m_displayName));
    }
}

// A model clicked in the view is the one row the list highlights, after all
// were selected too.
void TestSelectionListWindow::clickInTheViewHighlightsItsRow()
{
    QQuickItem* all = program.item(QStringLiteral("modelListSelectAll"));
    for (int round = 0; round < 2; ++round)
        for (const Model* model : models) {
            if (round == 1 && !all->property("checked").toBool())
                program.click(all);
            const QPoint at = program.hoverUntil([&] { return centreOf_(model); },
                                                 [&] { return WindowOpPara::getInstance()->hoveredModel == model; });
            QVERIFY2(at.x() >= 0, qPrintable(model->_m_displayName));
            QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, at);
            QTRY_COMPARE(WindowOpPara::getInstance()->currentModel, model);
            if (round == 0) {
                QTRY_COMPARE(selectedModels_(), QStringList{model->_m_displayName});
                QCOMPARE(highlightedRows_(), selectedModels_());
            } else {
                QCOMPARE(highlightedRows_(), selectedModels_());
            }
        }
    program.shot(QStringLiteral("selection-view-click.png"));
}

// "All" ticked, then one row clicked: that row alone, and "All" unticked.
void TestSelectionListWindow::rowClickLeavesAll()
{
    QQuickItem* all = program.item(QStringLiteral("modelListSelectAll"));
    if (!all->property("checked").toBool())
        program.click(all);
    QTRY_COMPARE(selectedModels_().size(), 3);
    clickRow_(1);
    const QString second = LoadedFileListModel::getInstance()
                               ->data(LoadedFileListModel::getInstance()->index(1), LoadedFileListModel::FileNameRole)
                               .toString();
    QTRY_COMPARE(selectedModels_(), QStringList{second});
    QCOMPARE(highlightedRows_(), selectedModels_());
    QTRY_VERIFY(!all->property("checked").toBool());
    QCOMPARE(WindowOpPara::getInstance()->currentModel->_m_displayName, second);
    program.shot(QStringLiteral("selection-row-click.png"));
}

// With the Move panel open on a model, a click on the empty plate: nothing is
// selected, no row is highlighted, and the panel shows no model.
void TestSelectionListWindow::clickOnTheEmptyViewDeselects()
{
    if (!program.item(QStringLiteral("moveX"))->isVisible())
        program.click(program.item(QStringLiteral("moveButton")));
    QTRY_VERIFY(program.item(QStringLiteral("moveX"))->isVisible());
    QVERIFY(!selectedModels_().isEmpty());
    // Between the plate's front edge and the status bar, right of the list.
    const QPoint empty(program.window()->width() * 2 / 3, program.window()->height() - 60);
    const QPoint at = program.hoverUntil([&] { return empty; },
                                         [] { return !WindowOpPara::getInstance()->isHoverModel; });
    QVERIFY(at.x() >= 0);
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, at);
    QTRY_VERIFY(selectedModels_().isEmpty());
    QVERIFY(highlightedRows_().isEmpty());
    QTRY_VERIFY(!WindowOpPara::getInstance()->currentModel);
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("selection-empty-click.png"));
}

void TestSelectionListWindow::ctrlClickUnselectingTheCurrentLetsItGo_data()
{
    QTest::addColumn<bool>("inTheView");
    QTest::newRow("in the list") << false;
    QTest::newRow("in the view") << true;
}

// Two models selected, the second current with the Move panel open; a Ctrl
// click on it takes it out of the selection: the first stays selected, and
// neither the panel nor the handles stay on the unselected one.
void TestSelectionListWindow::ctrlClickUnselectingTheCurrentLetsItGo()
{
    QFETCH(bool, inTheView);
    const LoadedFileListModel* list = LoadedFileListModel::getInstance();
    clickRow_(0);
    const QString first = list->data(list->index(0), LoadedFileListModel::FileNameRole).toString();
    const QString second = list->data(list->index(1), LoadedFileListModel::FileNameRole).toString();
    QTRY_COMPARE(selectedModels_(), QStringList{first});
    clickRow_(1, Qt::ControlModifier);
    // The rows need not stand in the order of the names.
    QStringList both{first, second};
    both.sort();
    QTRY_COMPARE(selectedModels_(), both);
    Model* current = WindowOpPara::getInstance()->currentModel;
    QVERIFY(current);
    QCOMPARE(current->_m_displayName, second);
    if (!program.item(QStringLiteral("moveX"))->isVisible())
        program.click(program.item(QStringLiteral("moveButton")));
    QTRY_VERIFY(program.item(QStringLiteral("moveX"))->isVisible());
    QTRY_COMPARE(ModelPanelPort::instance()->shownModel(), current);

    if (inTheView)
        ctrlClickInView_(current);
    else
        clickRow_(1, Qt::ControlModifier);
    QTRY_COMPARE(selectedModels_(), QStringList{first});
    QCOMPARE(highlightedRows_(), selectedModels_());
    QTRY_VERIFY(!WindowOpPara::getInstance()->currentModel);
    QVERIFY(!ModelPanelPort::instance()->shownModel());
    QCOMPARE(list->getCurrentModelName(), QString());
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("selection-ctrl-unselect-%1.png").arg(inTheView ? "view" : "list"));
}

// A row clicked, then right-click on its model in the view ▸ Copy and paste:
// the copy is of the model the list highlights, which is the selected one.
void TestSelectionListWindow::copyAndPasteCopiesTheHighlightedRow()
{
    const LoadedFileListModel* list = LoadedFileListModel::getInstance();
    clickRow_(2);
    const QString third = list->data(list->index(2), LoadedFileListModel::FileNameRole).toString();
    QTRY_COMPARE(selectedModels_(), QStringList{third});
    QCOMPARE(highlightedRows_(), selectedModels_());
    const auto chosen = std::find_if(models.begin(), models.end(),
                                     [&third](const Model* m) { return m->_m_displayName == third; });
    QVERIFY(chosen != models.end());
    const Model* source = *chosen;

    const QPoint at = program.hoverUntil([&] { return centreOf_(source); },
                                         [&] { return WindowOpPara::getInstance()->hoveredModel == source; });
    QVERIFY2(at.x() >= 0, qPrintable(third));
    QTest::mouseClick(program.window(), Qt::RightButton, Qt::NoModifier, at);
    QObject* menu = program.object(QStringLiteral("viewContextMenu"));
    QVERIFY(menu);
    QTRY_VERIFY(menu->property("opened").toBool());
    QQuickItem* copy = program.item(QStringLiteral("ctxCopy"));
    QVERIFY(copy);
    QTRY_VERIFY(copy->isVisible() && copy->width() > 0 && copy->opacity() == 1.0);
    program.click(copy);
    QVERIFY(program.waitForModels(int(models.size()) + 1));
    QVERIFY(program.waitIdle());

    const Model* added = nullptr;
    for (const Model* m : ModelSet::getInstance()->models())
        if (std::find(models.begin(), models.end(), m) == models.end())
            added = m;
    QVERIFY(added);
    QCOMPARE(added->_m_name, source->_m_name);
    // The list and the view agree on the selection after the paste too.
    QStringList selected;
    for (const Model* m : ModelSet::getInstance()->models())
        if (m->_m_selected)
            selected << m->_m_displayName;
    selected.sort();
    QCOMPARE(highlightedRows_(), selected);
    program.shot(QStringLiteral("selection-copy-paste.png"));
}

QTEST_MAIN(TestSelectionListWindow)
#include "tst_SelectionListWindow.moc"
