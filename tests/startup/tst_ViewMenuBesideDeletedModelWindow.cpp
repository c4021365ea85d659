#include <QMatrix4x4>
#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QVector3D>

#include "common/PlateOfCubes.h"
#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ModelSetHold.h"
#include "core/ViewStatePort.h"
#include "scene/LoadedFileListModel.h"
#include "view/WindowOpPara.h"

// The view's context menu hides and shows models by their rows in the model
// list, while a deleted model is still in the scene: a job that reads the
// scene holds it there until the job ends.
class TestViewMenuBesideDeletedModelWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void hideBesideADeletedModel_data();
    void hideBesideADeletedModel();

private:
    Model* modelOfRow_(int row) const;
    QPoint centreOf_(const Model* model) const;

    ProgramUnderTest program;
    QString cube;
};

namespace {
const int kPlateModels = 3;

bool menuOpen(const ProgramUnderTest& program)
{
    QObject* menu = program.object(QStringLiteral("viewContextMenu"));
    return menu && menu->property("opened").toBool();
}
} // namespace

void TestViewMenuBesideDeletedModelWindow::initTestCase()
{
    PlateOfCubes::start(program, cube);
}

void TestViewMenuBesideDeletedModelWindow::cleanupTestCase()
{
    program.shutdown();
}

// Three cubes side by side, all shown, the first alone chosen.
void TestViewMenuBesideDeletedModelWindow::init()
{
    PlateOfCubes::fill(program, cube, kPlateModels);
}

Model* TestViewMenuBesideDeletedModelWindow::modelOfRow_(int row) const
{
    return ModelSet::getInstance()->getModelByName(LoadedFileListModel::getInstance()->listRows().at(row)->fileName);
}

QPoint TestViewMenuBesideDeletedModelWindow::centreOf_(const Model* model) const
{
    QMatrix4x4 place;
    model->getModelMatrix(place);
    QMutexLocker lock(&ViewStatePort::renderMutex());
    return program.project(place.map(model->_m_boxCentre));
}

void TestViewMenuBesideDeletedModelWindow::hideBesideADeletedModel_data()
{
    QTest::addColumn<QString>("entry");
    // Whether the model under the mouse, and the other one left, are shown
    // afterwards.
    QTest::addColumn<bool>("hoveredShown");
    QTest::addColumn<bool>("otherShown");
    QTest::newRow("Hide") << "ctxHide" << false << true;
    QTest::newRow("Hide the others") << "ctxHideOthers" << true << false;
}

// The first model is deleted with the Delete key while the scene is held;
// the second, chosen alone, is under the mouse when the menu opens.
void TestViewMenuBesideDeletedModelWindow::hideBesideADeletedModel()
{
    QFETCH(QString, entry);
    QFETCH(bool, hoveredShown);
    QFETCH(bool, otherShown);
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    Model* deleted = modelOfRow_(0);
    Model* hovered = modelOfRow_(1);
    Model* other = modelOfRow_(2);
    QVERIFY(deleted && hovered && other);
    const quint64 deletedSerial = deleted->_m_serial;
    {
        ModelSetHold job;
        PlateOfCubes::act(program, QStringLiteral("Delete"));
        QTRY_COMPARE_WITH_TIMEOUT(list->rowCount(), kPlateModels - 1, kWindowWaitMs);
        QVERIFY(program.frames(2));
        QVERIFY(ModelSet::getInstance()->contains(deleted, deletedSerial));
        list->onlyCurrModelSelected(list->rowOfModel(hovered));

        const WindowOpPara* view = WindowOpPara::getInstance();
        const QPoint at = program.hoverUntil([&] { return centreOf_(hovered); },
                                             [&] { return view->isHoverModel && view->hoveredModel == hovered; });
        QVERIFY(at.x() >= 0);
        QTest::mouseClick(program.window(), Qt::RightButton, Qt::NoModifier, at);
        QTRY_VERIFY(menuOpen(program));
        QQuickItem* choice = program.item(entry);
        QVERIFY2(choice, qPrintable(entry));
        QTRY_VERIFY(choice->isVisible() && choice->width() > 0 && choice->opacity() == 1.0);
        program.click(choice);
        QTRY_VERIFY(!menuOpen(program));

        QCOMPARE(hovered->_m_visible, hoveredShown);
        QCOMPARE(other->_m_visible, otherShown);
        QCOMPARE(list->data(list->index(list->rowOfModel(hovered)), LoadedFileListModel::ModelVisibleRole).toBool(),
                 hoveredShown);
        QCOMPARE(list->data(list->index(list->rowOfModel(other)), LoadedFileListModel::ModelVisibleRole).toBool(),
                 otherShown);
        program.shot(QStringLiteral("view-menu-beside-deleted-%1.png").arg(entry));
    }
    QTRY_VERIFY_WITH_TIMEOUT(program.frames(1) && !ModelSet::getInstance()->contains(deleted, deletedSerial),
                             kWindowWaitMs);
}

QTEST_MAIN(TestViewMenuBesideDeletedModelWindow)
#include "tst_ViewMenuBesideDeletedModelWindow.moc"
