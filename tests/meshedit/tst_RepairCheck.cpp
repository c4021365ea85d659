#include <QMutexLocker>
#include <QTest>

#include "common/PatientWaits.h"
#include "core/Model.h"
#include "geometry/ModelStruct.h"
#include "jobs/JobSequence.h"
#include "meshedit/ModelRepairOp.h"
#include "meshedit/ModelRepairStructure.h"
#include "meshedit/RepairFindings.h"
#include "meshedit/support/EditScene.h"
#include "scene/BadEdgeShow.h"
#include "tools/ToolsProxy.h"
#include "ui/RepairInfoModel.h"

using editscene::TriangleList;


namespace {

// A closed tetrahedron of the given edge length from p.
TriangleList tetrahedron(const QVector3D& p, float s)
{
    const QVector3D a = p, b = p + QVector3D(s, 0, 0), c = p + QVector3D(0, s, 0), d = p + QVector3D(0, 0, s);
    return {a, c, b, a, b, d, b, c, d, c, a, d};
}

TriangleList cube()
{
    return MeshGenerators::cube(QVector3D(0, 0, 0), 10);
}

TriangleList withoutTriangles(TriangleList t, std::vector<int> which)
{
    std::sort(which.rbegin(), which.rend());
    for (int i : which)
        t.erase(t.begin() + 3 * i, t.begin() + 3 * i + 3);
    return t;
}

} // namespace

class TestRepairCheck : public QObject
{
    Q_OBJECT
private slots:
    void findings_data();
    void findings();
    void checkThroughOperation();
    void checkOfATurnedModelBakesItWhereTheWindowReadsIt();
    void loseFocusClearsAndRecordsNothing();
};

void TestRepairCheck::findings_data()
{
    QTest::addColumn<TriangleList>("mesh");
    QTest::addColumn<int>("surfaces");
    QTest::addColumn<int>("edgeGroups");
    QTest::addColumn<int>("shells");
    QTest::addColumn<int>("holes");

    TriangleList duplicated = cube();
    duplicated.insert(duplicated.end(), duplicated.begin(), duplicated.begin() + 3);
    QTest::newRow("closed cube") << cube() << 0 << 0 << 0 << 0;
    QTest::newRow("duplicated face") << duplicated << 1 << 0 << 0 << 0;
    // The bottom quad and the top quad gone: two holes far apart.
    QTest::newRow("two holes") << withoutTriangles(cube(), {0, 1, 2, 3}) << 0 << 2 << 0 << 2;
    QTest::newRow("one hole") << withoutTriangles(cube(), {0}) << 0 << 1 << 0 << 1;
    QTest::newRow("tiny shell beside") << MeshGenerators::joined(cube(), tetrahedron(QVector3D(20, 0, 0), 0.1f)) << 0 << 0 << 1 << 0;
    QTest::newRow("shell of 0.2") << MeshGenerators::joined(cube(), tetrahedron(QVector3D(20, 0, 0), 0.2f)) << 0 << 0 << 0 << 0;
    // A third face on the cube's first bottom edge: its group is no open border.
    TriangleList fin = cube();
    fin.insert(fin.end(), {fin[0], fin[1], QVector3D(-5, -5, -5)});
    QTest::newRow("edge of three faces") << fin << 0 << 1 << 0 << 0;
    // A lone triangle's three open edges run round: a hole the repair closes.
    QTest::newRow("stray triangle beside")
        << MeshGenerators::joined(cube(), {{20, 0, 0}, {21, 0, 0}, {20, 1, 0}}) << 0 << 1 << 0 << 1;
    // The first bottom triangle doubled and the second gone: the diagonal
    // keeps two triangles, so the open edges only run out and the repair
    // finds no hole there either; the check shows broken edges.
    TriangleList doubledBeside = withoutTriangles(cube(), {1});
    doubledBeside.insert(doubledBeside.end(), doubledBeside.begin(), doubledBeside.begin() + 3);
    QTest::newRow("hole along a doubled face") << doubledBeside << 1 << 1 << 0 << 0;
}

void TestRepairCheck::findings()
{
    QFETCH(TriangleList, mesh);
    QFETCH(int, surfaces);
    QFETCH(int, edgeGroups);
    QFETCH(int, shells);
    QFETCH(int, holes);
    editscene::clear();
    Model* model = editscene::addModel(mesh);
    const std::unique_ptr<ModelStruct> structure = ModelRepairStructure::of(model);
    RepairFindings found;
    found.inspect(*structure);
    QCOMPARE(found.surfaceItems.size(), surfaces);
    QCOMPARE(int(found.badEdgeGroups.size()), edgeGroups);
    QCOMPARE(found.edgeItems.size(), edgeGroups);
    QCOMPARE(int(found.smallShells.size()), shells);
    QCOMPARE(found.holeItems.size(), holes);
    QCOMPARE(int(found.holeEdgeGroups.size()), holes);
    for (uint8_t status : found.triangleStatus)
        QVERIFY(status == RepairFindings::Intact || status == RepairFindings::Duplicate);
}

// The check reads the model as placed, so a pending turn is baked first.
// The window reads the placement all the while (here: the wait's poll, which
// reads before it delivers the job's events), so the bake must not run on
// the job thread; under ThreadSanitizer a bake there is a race with the poll.
void TestRepairCheck::checkOfATurnedModelBakesItWhereTheWindowReadsIt()
{
    editscene::clear();
    Model* model = editscene::addModel(withoutTriangles(cube(), {0, 1, 2, 3}));
    model->addRotationStep(2, 45);
    model->rebuildRotationMatrix();
    QVERIFY(!model->_m_rotationMatrix.isIdentity());
    ToolsProxy::getInstance()->doOperation("modelRepair", "modelRepairInit", "");
    const bool ended = QTest::qWaitFor(
        [model] {
            const bool turned = !model->_m_rotationMatrix.isIdentity();
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            return JobSequence::getInstance()->isIdle() && !turned;
        },
        kPatientWaitMs);
    QVERIFY(ended);
    QVERIFY(model->_m_rotationMatrix.isIdentity());
    ModelRepairOp* op = ModelRepairOp::getInstance();
    QCOMPARE(op->model, model);
    QCOMPARE(op->findings.edgeItems, QStringList({"0", "1"}));
    QVERIFY(op->modelStruct);
}

void TestRepairCheck::checkThroughOperation()
{
    editscene::clear();
    Model* model = editscene::addModel(withoutTriangles(cube(), {0, 1, 2, 3}));
    const int history = ToolsProxy::getInstance()->history().size();
    editscene::runAndWait("modelRepair", "modelRepairInit", "");
    ModelRepairOp* op = ModelRepairOp::getInstance();
    QCOMPARE(op->model, model);
    QCOMPARE(op->findings.edgeItems, QStringList({"0", "1"}));
    QVERIFY(op->modelStruct);
    QCOMPARE(ToolsProxy::getInstance()->history().size(), history + 1);

    // A click on the second broken edge shows that hole's four edges.
    RepairInfoModel* tree = RepairInfoModel::getInstance();
    const QModelIndex edgeBranch = tree->index(1, 0);
    tree->clickIndex(tree->index(1, 0, edgeBranch));
    {
        BadEdgeShow* shown = BadEdgeShow::getInstance();
        QMutexLocker lock(&shown->mutex);
        QCOMPARE(shown->model, model);
        QCOMPARE(shown->lineLists.size(), 1);
        QCOMPARE(shown->lineLists[0].size(), 4 * 2 * 3);
    }
    tree->clickIndex(edgeBranch);
    QCOMPARE(op->selectedBranch, 1);

    // Both open borders are holes too, and a click on one shows its edges.
    QCOMPARE(op->findings.holeItems, QStringList({"0", "1"}));
    const QModelIndex holeBranch = tree->index(2, 0);
    QCOMPARE(tree->rowCount(holeBranch), 2);
    QVERIFY(tree->data(holeBranch, BasicTreeModel::NameRole).toString().contains("(2)"));
    BadEdgeShow::getInstance()->clear();
    tree->clickIndex(tree->index(0, 0, holeBranch));
    {
        BadEdgeShow* shown = BadEdgeShow::getInstance();
        QMutexLocker lock(&shown->mutex);
        QCOMPARE(shown->lineLists.size(), 1);
        QCOMPARE(shown->lineLists[0].size(), 4 * 2 * 3);
    }

    // The automatic mode finds nothing and reports nothing.
    editscene::runAndWait("modelRepair", "autoModelRepair", "");
    QCOMPARE(op->findings.edgeItems.size(), 2);
}

void TestRepairCheck::loseFocusClearsAndRecordsNothing()
{
    editscene::clear();
    editscene::addModel(withoutTriangles(cube(), {0}));
    editscene::runAndWait("modelRepair", "modelRepairInit", "");
    ModelRepairOp* op = ModelRepairOp::getInstance();
    QCOMPARE(op->findings.edgeItems.size(), 1);
    const int history = ToolsProxy::getInstance()->history().size();
    editscene::runAndWait("modelRepair", "loseFocus", "");
    QVERIFY(op->findings.edgeItems.isEmpty());
    QCOMPARE(ToolsProxy::getInstance()->history().size(), history);

    editscene::clear();
    editscene::runAndWait("modelRepair", "modelRepairInit", "");
    QCOMPARE(ToolsProxy::getInstance()->history().size(), history);
}

QTEST_MAIN(TestRepairCheck)
#include "tst_RepairCheck.moc"
