#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cmath>

#include "common/ProgramUnderTest.h"
#include "common/RenderLocked.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "meshedit/ModelRepairOp.h"
#include "meshedit/support/EditScene.h"
#include "picture/PictureLayerListModel.h"
#include "picture/TagMeshBuilder.h"
#include "scene/LoadedFileListModel.h"
#include "support/MeshChecks.h"
#include "ui/DialogManage.h"
#include "view/MainWindow.h"
#include "view/WindowOpPara.h"

// The mesh tools as a user meets them: the Mesh menu opens the panel, the
// check lists its findings there, a boolean button unites two models,
// with the extraction pick armed a click splits off the part under it, and
// with the tag dialog open a click presses a tag into a model.
class TestMeshEditWindow : public QObject
{
    Q_OBJECT
public:
    TestMeshEditWindow();

private slots:
    void initTestCase();
    void checkListsTheFindings();
    void unionButtonUnitesTwoModels();
    void unionTakesATurnedModel();
    void clickExtractsThePartUnderTheMouse();
    void clickPressesATagIntoTheModel();
    void cleanupTestCase();

private:
    QStringList findingTexts_() const;
    QPoint onScreen_(Model* model, const QVector3D& local) const;

    ProgramUnderTest program;
};

TestMeshEditWindow::TestMeshEditWindow()
    : program(TestRegistry::home(), ProgramUnderTest::Visible | ProgramUnderTest::WaitFor)
{
}

void TestMeshEditWindow::initTestCase()
{
    QVERIFY(program.start({VOLMIRAX_FIXTURES "/sample.stl"}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
    QTRY_VERIFY(WindowOpPara::getInstance()->currentModel);
}

void TestMeshEditWindow::cleanupTestCase()
{
    program.shutdown();
}

namespace {
// Rows made by a repeater have a parent item but no parent object.
void collectTexts(QQuickItem* item, const QString& name, QStringList& out)
{
    if (item->objectName() == name)
        out << item->property("text").toString();
    for (QQuickItem* child : item->childItems())
        collectTexts(child, name, out);
}
} // namespace

QStringList TestMeshEditWindow::findingTexts_() const
{
    QStringList texts;
    collectTexts(program.window()->contentItem(), QStringLiteral("repairBranch"), texts);
    return texts;
}

// Mesh > Mesh tools… opens the panel; its check button lists the four kinds
// of findings for the model on the plate, which is closed and clean.
void TestMeshEditWindow::checkListsTheFindings()
{
    program.chooseFromMenu("meshMenu", "meshToolsItem");
    // The whole panel fits the window: its last button is reachable.
    QQuickItem* last = program.item("surfaceBlur");
    QVERIFY(last);
    QTRY_VERIFY(last->mapToScene(QPointF(0, last->height())).y() <= program.window()->height());
    QQuickItem* check = program.item("repairCheckButton");
    program.click(check);
    QTRY_COMPARE(ModelRepairOp::getInstance()->model, WindowOpPara::getInstance()->currentModel);
    QVERIFY(program.waitIdle());
    // The tree fills its rows over a few frames: wait for the whole list.
    const QStringList clean = {QStringLiteral("Broken Surface(0)"), QStringLiteral("Broken Edge(0)"),
                               QStringLiteral("Broken Hole(0)"), QStringLiteral("Redundant Shell(0)")};
    QTRY_VERIFY2(findingTexts_() == clean,
                 qPrintable(findingTexts_().join(' ')
                            + QStringLiteral(" with %1 models").arg(ModelSet::getInstance()->count())));
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("meshedit-check.png"));
    // The check's done slot asks for a plate layout: let it finish first.
    QTRY_VERIFY(!ModelRepairOp::getInstance()->hasPendingRuns());
    QTest::qWait(100);
    QVERIFY(program.waitIdle());
}

// A second cube overlapping the first by 0.6 x 0.7 x 0.8 of its size; the
// union button leaves one model spanning both.
void TestMeshEditWindow::unionButtonUnitesTwoModels()
{
    ModelSet* scene = ModelSet::getInstance();
    Model* first = scene->modelAt(0);
    // The render pass finishes a mesh's buffers as it draws it.
    const double single = renderLocked([&] { return MeshChecks::signedVolume(first->_m_mesh); });
    QVERIFY(single > 0);
    auto* second = new Model(*first, true);
    const QVector3D size = first->_m_boxSize;
    second->_m_position += size * QVector3D(0.4f, 0.3f, 0.2f);
    scene->addModel(second);
    QVERIFY(program.frames(2));

    program.click(program.item("boolUnion"));
    QTRY_COMPARE(scene->count(), 1);
    QVERIFY(program.waitIdle());
    const double united = renderLocked([&] { return MeshChecks::signedVolume(scene->modelAt(0)->_m_mesh); });
    // The united box; the volume itself is checked against exact values
    // by the boolean's own tests.
    QCOMPARE(scene->modelAt(0)->_m_boxSize, size * QVector3D(1.4f, 1.3f, 1.2f));
    QVERIFY2(united > 1.3 * single && united < 2 * single, qPrintable(QString::number(united / single)));
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("meshedit-union.png"));
}

// A sphere of some thousand triangles turned by 30 degrees about z, its
// centre on the united model's side: the union bakes the turn first and
// leaves one closed model that holds more than the united one and less than
// both, while the frames go on drawing the models as the job runs.
void TestMeshEditWindow::unionTakesATurnedModel()
{
    ModelSet* scene = ModelSet::getInstance();
    QCOMPARE(scene->count(), 1);
    Model* united = scene->modelAt(0);
    const double first = renderLocked([&] { return MeshChecks::signedVolume(united->_m_mesh); });
    auto* turned = new Model(QStringLiteral("sphere.stl"));
    MeshGenerators::addTo(turned->_m_mesh, MeshGenerators::sphere(6, 32, 64));
    turned->finishMeshUpdate(false, true);
    const double second = MeshChecks::signedVolume(turned->_m_mesh);
    turned->_m_position = united->_m_position + QVector3D(united->_m_boxSize.x() / 2, 0, 0);
    turned->addRotationStep(2, 30.0f);
    scene->addModel(turned);
    emit LoadedFileListModel::getInstance()->requestSyncWithModelSet();
    QVERIFY(program.frames(2));

    program.click(program.item("boolUnion"));
    QVERIFY(QTest::qWaitFor([&] { return program.frames(1) && scene->count() == 1; }, kWindowWaitMs));
    QVERIFY(program.waitIdle());
    Model* result = scene->modelAt(0);
    const double both = renderLocked([&] { return MeshChecks::signedVolume(result->_m_mesh); });
    QVERIFY2(both > first && both < first + second, qPrintable(QStringLiteral("%1 of %2 + %3").arg(both).arg(first).arg(second)));
    QVERIFY(renderLocked([&] { return MeshChecks::edgeReport(result->_m_mesh).closedAndOriented(); }));
    QVERIFY(program.frames(2));
}

// Where a point of the model shows in the window (logical pixels).
QPoint TestMeshEditWindow::onScreen_(Model* model, const QVector3D& local) const
{
    // Items declared in the window are the window's objects, not its
    // content item's: looked up below the content item, the view is missed
    // and the point would be the window's corner.
    auto* view3d = program.window()->findChild<MainWindow*>();
    if (!view3d)
        return {-1, -1};
    const WindowOpPara* view = WindowOpPara::getInstance();
    QMatrix4x4 place;
    model->getModelMatrix(place);
    const QVector3D ndc = view->viewProjectionMatrix.map(place.map(local));
    const float ratio = view->devicePixelRatio > 0 ? view->devicePixelRatio : 1.0f;
    const QPointF inView((ndc.x() + 1) * 0.5f * view->viewportWidth / ratio,
                         (1 - ndc.y()) * 0.5f * view->viewportHeight / ratio);
    return view3d->mapToScene(inView).toPoint();
}

// A model of two separate cubes in place of the united one; with the pick
// armed in the panel, a click on the first cube makes it a model of its own
// and the source keeps the second.
void TestMeshEditWindow::clickExtractsThePartUnderTheMouse()
{
    ModelSet* scene = ModelSet::getInstance();
    Model* united = scene->modelAt(0);
    const QVector3D place = united->_m_position;
    LoadedFileListModel::getInstance()->deleteModelbyUniqueName(united->_m_displayName);
    QTRY_COMPARE(scene->count(), 0);
    MeshGenerators::TriangleList shells = MeshGenerators::cube(QVector3D(0, 0, 0), 8);
    const MeshGenerators::TriangleList second = MeshGenerators::cube(QVector3D(14, 0, 0), 8);
    shells.insert(shells.end(), second.begin(), second.end());
    Model* source = editscene::addModel(shells);
    source->_m_position = place;
    emit LoadedFileListModel::getInstance()->requestSyncWithModelSet();
    QVERIFY(program.frames(2));

    program.click(program.item("extractPick"));
    QTRY_VERIFY(program.item("extractPick")->property("checked").toBool());
    // The layout that follows the new model may still move it.
    QVERIFY(program.waitIdle());
    QVERIFY(program.frames(2));
    const std::vector<QVector3D> corners = editscene::corners(source);
    QVector3D firstCentre;
    for (size_t i = 0; i < 36; ++i)
        firstCentre += corners[i] / 36.0f;
    const QPoint target = onScreen_(source, firstCentre);
    QVERIFY(program.window()->contentItem()->contains(target));
    WindowOpPara* view = WindowOpPara::getInstance();
    // A hover pick runs with a frame after a move; under load a move can
    // land before the view is ready, so move again until it picks.
    bool hovered = false;
    for (int attempt = 0; attempt < 40 && !hovered; ++attempt) {
        QTest::mouseMove(program.window(), target + QPoint(attempt % 2, 0));
        hovered = program.frames(1)
                  && renderLocked([&] { return view->hoveredModel == source && view->hoveredFaceIndex >= 0; });
        if (!hovered)
            QTest::qWait(250);
    }
    QVERIFY(hovered);

    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, target);
    QTRY_COMPARE(scene->count(), 2);
    QVERIFY(program.waitIdle());
    Model* piece = scene->modelAt(1);
    QVERIFY(piece->_m_name.endsWith(QStringLiteral("_extract")));
    QCOMPARE(editscene::corners(piece).size(), size_t(36));
    QCOMPARE(editscene::corners(source).size(), size_t(36));
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("meshedit-extract.png"));
    program.click(program.item("extractPick"));
    QTRY_VERIFY(!program.item("extractPick")->property("checked").toBool());
}

// With the tag dialog open, a click on the top of a cube the extraction
// left raises a 5 x 5 square tag 1 mm high there: the view's press handler
// runs the tag while the frames go on drawing the cube, and the cube stays
// where it stood, its top moved up by the tag's height.
void TestMeshEditWindow::clickPressesATagIntoTheModel()
{
    constexpr float depth = 1.0f;
    ModelSet* scene = ModelSet::getInstance();
    QCOMPARE(scene->count(), 2);
    Model* cube = scene->modelAt(0);
    QVERIFY(program.waitIdle());
    QVERIFY(program.frames(2));
    const auto worldBox = [cube] {
        return renderLocked([cube] {
            const QVector3D at = cube->_m_position + QVector3D(0, 0, cube->_m_lift);
            return std::make_pair(at + cube->_m_boxMin, at + cube->_m_boxMax);
        });
    };
    const auto volume = [cube] { return renderLocked([cube] { return editscene::volume(cube); }); };
    const double expected = volume() + 25.0 * double(depth);
    const auto boxBefore = worldBox();
    TagMeshBuilder::getInstance()->setOutlines({{{0, 0}, {5, 0}, {5, 5}, {0, 5}}});
    PictureLayerListModel* designer = PictureLayerListModel::getInstance();
    designer->currLayer();
    designer->set_layerHeight(depth);
    DialogManage* dialogs = DialogManage::getInstance();
    dialogs->setAddTagConvexFlag(true);
    dialogs->setDialogAddTagVisible(true);

    WindowOpPara* view = WindowOpPara::getInstance();
    const QVector3D top = cube->_m_position + QVector3D(0, 0, cube->_m_lift + cube->_m_boxMax.z());
    const QPoint target = program.hoverUntil([&] { return program.project(top); },
                                             [&] { return view->isHoverModel && view->hoveredModel == cube; });
    QVERIFY2(target.x() >= 0, "the cube was never picked under the mouse");
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, target);
    QTRY_VERIFY2(std::abs(volume() - expected) < 0.5, qPrintable(QString::number(volume())));
    QVERIFY(program.waitIdle());
    QVERIFY(renderLocked([cube] { return editscene::closed(cube); }));
    // Five faces of the box stay where they were; the tagged one moves out.
    const auto boxAfter = worldBox();
    int kept = 0;
    float grown = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float low = boxBefore.first[axis] - boxAfter.first[axis];
        const float high = boxAfter.second[axis] - boxBefore.second[axis];
        kept += int(std::abs(low) < 0.01f) + int(std::abs(high) < 0.01f);
        grown += low + high;
    }
    QVERIFY2(kept == 5 && std::abs(grown - depth) < 0.01f, qPrintable(QStringLiteral("%1 faces kept, grown by %2")
                                                                        .arg(kept).arg(double(grown))));
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("meshedit-tag.png"));
    dialogs->setDialogAddTagVisible(false);
}

QTEST_MAIN(TestMeshEditWindow)
#include "tst_MeshEditWindow.moc"
