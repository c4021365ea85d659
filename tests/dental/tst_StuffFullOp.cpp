#include <QTest>

#include <map>
#include <tuple>

#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "dental/support/ArchModels.h"
#include "scene/LoadedFileListModel.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

namespace {

struct MeshFacts
{
    int triangles = 0;
    double volume = 0;
    // Every edge of the live triangles is shared by exactly two, running
    // opposite ways.
    bool closed = true;
    float lowestZ = 1e30f;
};

MeshFacts factsOf(Model* model)
{
    using Key = std::tuple<float, float, float>;
    const auto key = [](const QVector3D& v) { return Key(v.x(), v.y(), v.z()); };
    std::map<std::pair<Key, Key>, int> directed;
    MeshFacts facts;
    MeshIterator it(&model->_m_mesh);
    QVector3D t[3];
    while (it.nextLiveTriangle(t)) {
        ++facts.triangles;
        facts.volume += QVector3D::dotProduct(t[0], QVector3D::crossProduct(t[1], t[2])) / 6.0;
        for (int k = 0; k < 3; ++k) {
            ++directed[{key(t[k]), key(t[(k + 1) % 3])}];
            facts.lowestZ = std::min(facts.lowestZ, t[k].z());
        }
    }
    for (const auto& e : directed)
        if (e.second != 1 || directed.count({e.first.second, e.first.first}) == 0 ||
            directed.at({e.first.second, e.first.first}) != 1)
            facts.closed = false;
    return facts;
}

Model* octahedron()
{
    auto* model = new Model("octahedron.stl");
    const QVector3D p[6] = {{10, 0, 0}, {0, 10, 0}, {-10, 0, 0}, {0, -10, 0}, {0, 0, 10}, {0, 0, -10}};
    for (int i = 0; i < 4; ++i) {
        model->_m_mesh.addTriangle(p[i], p[(i + 1) % 4], p[4]);
        model->_m_mesh.addTriangle(p[(i + 1) % 4], p[i], p[5]);
    }
    model->finishMeshUpdate(false, false);
    ModelSet::getInstance()->addModel(model);
    return model;
}

void fill(Model* current)
{
    WindowOpPara::getInstance()->currentModel = current;
    ToolsProxy::getInstance()->doOperation("toothStuffFull", QString(), QString());
    QVERIFY(archmodels::waitForJobs());
}

} // namespace

class TestStuffFullOp : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();
    void fillClosesTheArchAtItsFlatBottom();
    void secondFillSkipsAndUndoRestores();
    void loosePiecesAwayFromTheRimStay();
    void modelsTheRunLeftAloneKeepTheirUndo();
    void noTargetRunsNothing();
};

void TestStuffFullOp::init()
{
    archmodels::clear();
    WindowOpPara::getInstance()->currentModel = nullptr;
    LoadedFileListModel::getInstance()->bSelectAll = false;
}

void TestStuffFullOp::cleanupTestCase()
{
    archmodels::clear();
}

void TestStuffFullOp::fillClosesTheArchAtItsFlatBottom()
{
    Model* arch = archmodels::addArchShell(25, 10, 14);
    const MeshFacts before = factsOf(arch);
    QVERIFY(before.closed);
    fill(arch);
    QCOMPARE(arch->_m_stuffFullBackups.size(), 1);
    const MeshFacts after = factsOf(arch);
    QVERIFY(after.closed);
    // The flat cap stands where the bottom was: the same solid, outward.
    QVERIFY2(std::abs(after.volume - before.volume) < 1e-3 * before.volume,
             qPrintable(QStringLiteral("%1 vs %2").arg(after.volume).arg(before.volume)));
    QCOMPARE(after.lowestZ, before.lowestZ);
}

void TestStuffFullOp::secondFillSkipsAndUndoRestores()
{
    Model* arch = archmodels::addArchShell(25, 10, 14);
    const MeshFacts before = factsOf(arch);
    fill(arch);
    const MeshFacts filled = factsOf(arch);
    fill(arch);
    QCOMPARE(arch->_m_stuffFullBackups.size(), 1);
    QCOMPARE(factsOf(arch).triangles, filled.triangles);

    // The second request filled nothing: its undo changes nothing.
    ToolsProxy::getInstance()->undoOperation();
    QVERIFY(archmodels::waitForJobs());
    QCOMPARE(arch->_m_stuffFullBackups.size(), 1);
    ToolsProxy::getInstance()->undoOperation();
    QVERIFY(archmodels::waitForJobs());
    QCOMPARE(arch->_m_stuffFullBackups.size(), 0);
    const MeshFacts restored = factsOf(arch);
    QCOMPARE(restored.triangles, before.triangles);
    QVERIFY(restored.closed);
    ToolsProxy::getInstance()->redoOperation();
    QVERIFY(archmodels::waitForJobs());
    QCOMPARE(arch->_m_stuffFullBackups.size(), 1);
    QCOMPARE(factsOf(arch).triangles, filled.triangles);
}

void TestStuffFullOp::loosePiecesAwayFromTheRimStay()
{
    Model* arch = archmodels::addArchShell(25, 10, 14, true);
    const MeshFacts before = factsOf(arch);
    fill(arch);
    const MeshFacts after = factsOf(arch);
    QVERIFY(after.closed);
    // The floating box (6 x 6 x 4) is still part of the volume.
    QVERIFY(std::abs(after.volume - before.volume) < 1e-3 * before.volume);
    QVERIFY(after.volume > 144.0);
}

void TestStuffFullOp::modelsTheRunLeftAloneKeepTheirUndo()
{
    Model* arch = archmodels::addArchShell(25, 10, 14);
    fill(arch);
    QCOMPARE(arch->_m_stuffFullBackups.size(), 1);
    // A run over every model: the arch is skipped (filled already), the
    // pointed solid has no flat bottom. Its undo must not take the arch's
    // fill away.
    Model* pointed = octahedron();
    const int pointedTriangles = factsOf(pointed).triangles;
    LoadedFileListModel::getInstance()->bSelectAll = true;
    fill(nullptr);
    QCOMPARE(pointed->_m_stuffFullBackups.size(), 0);
    QCOMPARE(factsOf(pointed).triangles, pointedTriangles);
    ToolsProxy::getInstance()->undoOperation();
    QVERIFY(archmodels::waitForJobs());
    QCOMPARE(arch->_m_stuffFullBackups.size(), 1);
}

void TestStuffFullOp::noTargetRunsNothing()
{
    Model* arch = archmodels::addArchShell(25, 10, 14);
    const int before = factsOf(arch).triangles;
    const int steps = ToolsProxy::getInstance()->historyCursor();
    fill(nullptr);
    QCOMPARE(arch->_m_stuffFullBackups.size(), 0);
    QCOMPARE(factsOf(arch).triangles, before);
    QCOMPARE(ToolsProxy::getInstance()->historyCursor(), steps);
}

QTEST_MAIN(TestStuffFullOp)
#include "tst_StuffFullOp.moc"
