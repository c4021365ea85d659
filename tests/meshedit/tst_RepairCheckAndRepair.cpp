// The repair check and the automatic repair on real scans, as a user runs
// them one after the other: the holes the check lists are the holes counted
// here independently and the holes the repair then says it closed, at any
// size of model and with a placement not yet baked; a check after the
// repair lists none, and the same check twice lists the same holes.

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/PatientWaits.h"
#include "common/ProgramUnderTest.h"
#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "meshedit/ModelRepairOp.h"
#include "meshedit/support/EditScene.h"
#include "tools/support/OpenEdgeLoops.h"
#include "tools/support/HoledScans.h"
#include "tools/ToolsProxy.h"
#include "ui/RepairInfoModel.h"
#include "view/WindowOpPara.h"

using editscene::TriangleList;

namespace checkandrepair {

enum class Placement { asStored, turnedScaledMirrored };

QString holesClosed(int holes)
{
    return holes > 0 ? QStringLiteral("%1 hole(s) closed.").arg(holes)
                     : QStringLiteral("The selected models have no holes to close.");
}

// Runs the automatic repair of the selected models and returns what it told
// the user once it was done.
QString repairSelected()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    QStringList said;
    const auto listening =
        QObject::connect(view, &WindowOpPara::progressText_Notify, [&] { said << view->getProgressText(); });
    ToolsProxy::getInstance()->doOperation("autoModelRepair", "", "");
    const bool told = QTest::qWaitFor([&] { return !said.filter(QStringLiteral("close")).isEmpty(); },
                                      kPatientWaitMs);
    QObject::disconnect(listening);
    if (!told || !ProgramUnderTest::waitIdle(kPatientWaitMs))
        return QStringLiteral("(the repair did not end; told: %1)").arg(said.join(QStringLiteral(" | ")));
    return said.filter(QStringLiteral("close")).last();
}

// The check as the repair panel runs it: how many holes it listed, and its
// groups of bad edges, each sorted, to tell two checks apart.
struct Listed
{
    int holes = 0;
    std::vector<std::vector<uint64_t>> badEdges;
    bool operator==(const Listed& o) const { return holes == o.holes && badEdges == o.badEdges; }
};

Listed check()
{
    editscene::runAndWait("modelRepair", "modelRepairInit", "");
    const RepairFindings& found = ModelRepairOp::getInstance()->findings;
    Listed listed{int(found.holeItems.size()), found.badEdgeGroups};
    for (auto& g : listed.badEdges)
        std::sort(g.begin(), g.end());
    return listed;
}

// Every triangle with a corner near a point of the scan a second time, and
// triangles taken out across the doubled patch's border: where a hole's rim
// runs along the doubled triangles, its edges there have two.
TriangleList holesAlongADoubledPatch(const TriangleList& t)
{
    const QVector3D centre = t[3000];
    const float radius = 4.0f;
    TriangleList doubled = t;
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        if ((t[i] - centre).length() < radius)
            doubled.insert(doubled.end(), {t[i], t[i + 1], t[i + 2]});
    std::vector<QVector3D> onBorder;
    for (const QVector3D& p : t)
        if (std::fabs((p - centre).length() - radius) < 0.2f && onBorder.size() < 3
            && std::all_of(onBorder.begin(), onBorder.end(), [&](const QVector3D& q) { return (q - p).length() > 4; }))
            onBorder.push_back(p);
    return HoledScans::without(doubled, [&](const QVector3D& c) {
        return std::any_of(onBorder.begin(), onBorder.end(), [&](const QVector3D& p) { return (c - p).length() < 1.2f; });
    });
}

} // namespace checkandrepair

using checkandrepair::Placement;
Q_DECLARE_METATYPE(Placement)

class TestRepairCheckAndRepair : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { editscene::clear(); }
    void checkListsTheHolesTheRepairCloses_data();
    void checkListsTheHolesTheRepairCloses();
};

void TestRepairCheckAndRepair::checkListsTheHolesTheRepairCloses_data()
{
    QTest::addColumn<TriangleList>("mesh");
    QTest::addColumn<Placement>("placement");
    using checkandrepair::holesAlongADoubledPatch;
    const auto scan = [](const char* name, float size) {
        return ScannedMeshes::load(*editscene::scanNamed(name), size);
    };
    for (const char* name : {"wuson", "wuson obj", "spider", "3ds max export", "sphere with hole", "wuson refined", "human"})
        QTest::addRow("%s", name) << scan(name, 30) << Placement::asStored;
    QTest::addRow("wuson ply, as stored") << HoledScans::load("PLY/Wuson.ply") << Placement::asStored;
    // At these ends a weld distance fixed in millimetres joins a scan's
    // neighbouring corners, or none of its near ones.
    QTest::addRow("wuson of 0.3 mm") << scan("wuson", 0.3f) << Placement::asStored;
    QTest::addRow("wuson of 5 m") << scan("wuson", 5000) << Placement::asStored;
    QTest::addRow("pebble of 0.3 mm, round holes")
        << HoledScans::roundHoles(scan("pebble", 0.3f), 10, 0.02f) << Placement::asStored;
    QTest::addRow("pebble of 5 m, round holes")
        << HoledScans::roundHoles(scan("pebble", 5000), 10, 0.02f) << Placement::asStored;
    QTest::addRow("wuson refined, round holes")
        << HoledScans::roundHoles(scan("wuson refined", 30), 6, 0.03f) << Placement::asStored;
    const TriangleList pebble = scan("pebble", 30);
    TriangleList stray = HoledScans::roundHoles(pebble, 3, 0.03f);
    stray.insert(stray.end(), {{200, 0, 0}, {201, 0, 0}, {200, 1, 0}});
    QTest::addRow("pebble, round holes and a stray triangle") << stray << Placement::asStored;
    // Each rim runs partly along doubled triangles, where its edges have
    // two: the open edges only run out, so the check lists no hole and the
    // repair closes none (those gaps stay open).
    QTest::addRow("pebble, holes along a doubled patch") << holesAlongADoubledPatch(pebble) << Placement::asStored;
    QTest::addRow("wuson, turned, scaled and mirrored, not baked") << scan("wuson", 30)
                                                                   << Placement::turnedScaledMirrored;
    QTest::addRow("spider, turned, scaled and mirrored, not baked") << scan("spider", 30)
                                                                    << Placement::turnedScaledMirrored;
}

void TestRepairCheckAndRepair::checkListsTheHolesTheRepairCloses()
{
    QFETCH(TriangleList, mesh);
    QFETCH(Placement, placement);
    if (mesh.empty())
        QSKIP("the assimp test models are not installed");
    const int holes = OpenEdgeLoops::of(mesh);
    Model* model = editscene::addModel(mesh);
    if (placement == Placement::turnedScaledMirrored) {
        model->mirror(0);
        model->setRotationXY(30, 20);
        model->_m_scale = Vec3d(2, 1, 0.25);
    }

    const checkandrepair::Listed listed = checkandrepair::check();
    QCOMPARE(listed.holes, holes);
    RepairInfoModel* tree = RepairInfoModel::getInstance();
    QCOMPARE(tree->rowCount(tree->index(2, 0)), holes);
    QVERIFY(checkandrepair::check() == listed);

    // The repair takes the selected models; the scene's first sync of the
    // list may have cleared the selection of the first model of a run.
    model->_m_selected = true;
    QCOMPARE(checkandrepair::repairSelected(), checkandrepair::holesClosed(holes));
    QCOMPARE(checkandrepair::check().holes, 0);
    QCOMPARE(OpenEdgeLoops::of(editscene::corners(model)), 0);
}

QTEST_MAIN(TestRepairCheckAndRepair)
#include "tst_RepairCheckAndRepair.moc"
