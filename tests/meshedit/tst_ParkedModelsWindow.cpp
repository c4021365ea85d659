#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "common/ProgramUnderTest.h"
#include "common/RenderLocked.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "meshedit/ModelRepairOp.h"
#include "meshedit/support/EditScene.h"
#include "scene/BadEdgeShow.h"
#include "scene/LoadedFileListModel.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

// Models a mesh edit takes off the plate (the pieces of a split when it is
// undone) are kept for a redo and freed once no step can bring them back.
// The check's highlight of such a piece goes with it from the view: it is
// not drawn where the piece stood, and no frame reads the freed piece.
class TestParkedModelsWindow : public QObject
{
    Q_OBJECT
public:
    TestParkedModelsWindow();

private slots:
    void initTestCase();
    void highlightOfAnUndonePieceGoes();
    void cleanupTestCase();

private:
    // The highlight names a model on the plate, or none and shows nothing.
    static bool highlightOnPlate_();

    ProgramUnderTest program;
};

TestParkedModelsWindow::TestParkedModelsWindow()
    : program(TestRegistry::home(), ProgramUnderTest::Visible | ProgramUnderTest::WaitFor)
{
}

void TestParkedModelsWindow::initTestCase()
{
    QVERIFY(program.start({VOLMIRAX_FIXTURES "/sample.stl"}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
}

void TestParkedModelsWindow::cleanupTestCase()
{
    program.shutdown();
}

bool TestParkedModelsWindow::highlightOnPlate_()
{
    BadEdgeShow* edges = BadEdgeShow::getInstance();
    return renderLocked([edges] {
        QMutexLocker lock(&edges->mutex);
        if (edges->model)
            return ModelSet::getInstance()->contains(edges->model) && !edges->model->_m_deleted;
        return edges->lineLists.isEmpty();
    });
}

// A model of an open cube beside a closed one is split; the open piece is
// checked and its open edges shown. Undoing the split takes the pieces off
// the plate, and a new split of the model drops the undone one for good.
void TestParkedModelsWindow::highlightOfAnUndonePieceGoes()
{
    ModelSet* scene = ModelSet::getInstance();
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    list->deleteModelbyUniqueName(scene->modelAt(0)->_m_displayName);
    QTRY_COMPARE(scene->count(), 0);
    MeshGenerators::TriangleList shells = MeshGenerators::cube(QVector3D(0, 0, 0), 8);
    shells.resize(shells.size() - 6); // one side open
    const MeshGenerators::TriangleList closedCube = MeshGenerators::cube(QVector3D(14, 0, 0), 8);
    shells.insert(shells.end(), closedCube.begin(), closedCube.end());
    Model* source = editscene::addModel(shells);
    emit list->requestSyncWithModelSet();
    QVERIFY(program.frames(2));

    program.chooseFromMenu("meshMenu", "meshToolsItem");
    program.click(program.item("splitEdges"));
    QTRY_COMPARE(scene->count(), 2);
    QVERIFY(program.waitIdle());
    Model* openPiece = nullptr;
    for (Model* piece : scene->models())
        if (!renderLocked([piece] { return editscene::closed(piece); }))
            openPiece = piece;
    QVERIFY(openPiece);
    QTRY_COMPARE(list->rowCount(), 2);
    for (int row = 0; row < list->rowCount(); ++row)
        if (list->listRows().at(row)->fileName == openPiece->_m_displayName)
            list->setCurrentIndex(row);
    QTRY_COMPARE(WindowOpPara::getInstance()->currentModel, openPiece);

    program.click(program.item("repairCheckButton"));
    QTRY_COMPARE(ModelRepairOp::getInstance()->model, openPiece);
    QVERIFY(program.waitIdle());
    // What a click on the first open edge of the findings tree shows.
    ModelRepairOp::getInstance()->showFinding(1, 0);
    BadEdgeShow* edges = BadEdgeShow::getInstance();
    QTRY_VERIFY(renderLocked([edges, openPiece] {
        QMutexLocker lock(&edges->mutex);
        return edges->model == openPiece && !edges->lineLists.isEmpty();
    }));
    QVERIFY(program.frames(2));

    // Back to the model before the split (the check's follow-ups first).
    for (int step = 0; step < 4 && !scene->contains(source); ++step) {
        ToolsProxy::getInstance()->undoOperation();
        QVERIFY(program.waitIdle());
    }
    QVERIFY(scene->contains(source));
    QCOMPARE(scene->count(), 1);
    QVERIFY(program.frames(2));
    QVERIFY2(highlightOnPlate_(), "the open edges of the undone piece are still drawn");

    // A new step drops the undone split: its pieces are freed while the
    // frames go on.
    list->setCurrentIndex(0);
    program.click(program.item("splitEdges"));
    QTRY_COMPARE(scene->count(), 2);
    QVERIFY(program.waitIdle());
    QVERIFY(program.frames(3));
    QVERIFY(highlightOnPlate_());
    program.shot(QStringLiteral("meshedit-parked-pieces.png"));
}

QTEST_MAIN(TestParkedModelsWindow)
#include "tst_ParkedModelsWindow.moc"
