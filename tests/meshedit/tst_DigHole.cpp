#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "app/CmdRecord.h"
#include "common/PatientWaits.h"
#include "common/ProgramUnderTest.h"
#include "common/ScannedMeshes.h"
#include "console/CmdLineParse.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SupportSetPort.h"
#include "geometry/ModelStruct.h"
#include "jobs/JobSequence.h"
#include "meshedit/DigHoleJob.h"
#include "meshedit/DigHoleOp.h"
#include "meshedit/support/EditScene.h"
#include "scene/WindowOpHub.h"
#include "support/MeshChecks.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "supportmode/SupportSet.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

using editscene::TriangleList;

namespace {

constexpr float wall = 2.0f;

TriangleList reversed(TriangleList t)
{
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        std::swap(t[i + 1], t[i + 2]);
    return t;
}

// A 20 mm cube with a closed cavity 2 mm inside every face, as hollowing leaves it.
TriangleList hollowCube()
{
    return MeshGenerators::joined(MeshGenerators::cube({0, 0, 0}, 20), reversed(MeshGenerators::cube({wall, wall, wall}, 20 - 2 * wall)));
}

TriangleList hollowSphere()
{
    return MeshGenerators::joined(MeshGenerators::sphere(20, 24, 48), reversed(MeshGenerators::sphere(20 - wall, 24, 48)));
}

// Where a point of the mesh as it was given lies in the scene now (adding
// the model moved its mesh about its centre).
QVector3D scenePoint(Model* model, const QVector3D& given, const QVector3D& givenMin)
{
    return model->_m_position + QVector3D(0, 0, model->_m_lift) + model->_m_boxMin + (given - givenMin);
}

struct KernelReport
{
    bool manifold = true;
    int shells = 0;
};

// The kernel's welded structure: every edge on exactly two faces, and the shells.
KernelReport kernelReport(Model* model)
{
    ModelStruct s(0.002f);
    s.model = model;
    s.build();
    KernelReport r;
    for (const auto& e : s.edges)
        if (e.second->tris.size() != 2)
            r.manifold = false;
    s.labelComponents();
    r.shells = s.componentCount;
    return r;
}

// Triangles lying in the plane z = height (mesh coordinates) that face the wrong way.
int foldedIn(Model* model, float height, float expectedNormalZ)
{
    const std::vector<QVector3D> c = editscene::corners(model);
    int n = 0;
    for (size_t i = 0; i + 2 < c.size(); i += 3)
        if (std::fabs(c[i].z() - height) < 1e-3f && std::fabs(c[i + 1].z() - height) < 1e-3f
            && std::fabs(c[i + 2].z() - height) < 1e-3f
            && QVector3D::normal(c[i], c[i + 1], c[i + 2]).z() * expectedNormalZ < 0)
            ++n;
    return n;
}

Model* plugOf(Model* model)
{
    for (Model* m : ModelSet::getInstance()->models())
        if (m != model && m->_m_name == model->_m_name + QStringLiteral("_plug"))
            return m;
    return nullptr;
}

using editscene::drill;

// Size 6, depth 5, straight walls, plug kept, along the normal, circle.
const QString straightHole = QStringLiteral("-1,6,5,90,0,1,0,0");

// The triangles whatever their order in the mesh and whichever corner each
// starts from: what an undo that rebuilds the mesh must give back.
std::vector<std::array<float, 9>> triangleSet(const std::vector<QVector3D>& corners)
{
    std::vector<std::array<float, 9>> out;
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        std::array<float, 9> least{};
        for (int start = 0; start < 3; ++start) {
            std::array<float, 9> t;
            for (int k = 0; k < 3; ++k)
                for (int a = 0; a < 3; ++a)
                    t[size_t(3 * k + a)] = corners[i + size_t((start + k) % 3)][a];
            if (start == 0 || t < least)
                least = t;
        }
        out.push_back(least);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Empty where the edit left the open, non-manifold and misoriented edges
// as they were; else the counts.
QString defectsGained(const MeshChecks::EdgeReport& before, const MeshChecks::EdgeReport& after)
{
    if (after.border == before.border && after.nonManifold == before.nonManifold
        && after.misoriented == before.misoriented)
        return QString();
    return QStringLiteral("%1 open, %2 non-manifold, %3 misoriented edges, %4 shells; before %5, %6, %7, %8")
        .arg(after.border).arg(after.nonManifold).arg(after.misoriented).arg(after.shells)
        .arg(before.border).arg(before.nonManifold).arg(before.misoriented).arg(before.shells);
}

// Counts the warnings that contain a text while it lives.
class WarningCount
{
public:
    explicit WarningCount(const char* text)
    {
        text_ = text;
        count_ = 0;
        previous_ = qInstallMessageHandler(&WarningCount::handle_);
    }
    ~WarningCount() { qInstallMessageHandler(previous_); }
    int count() const { return count_; }

private:
    static void handle_(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type == QtWarningMsg && message.contains(QLatin1String(text_)))
            ++count_;
        if (previous_)
            previous_(type, context, message);
    }
    static inline const char* text_ = nullptr;
    static inline int count_ = 0;
    static inline QtMessageHandler previous_ = nullptr;
};

// Corners of the triangles inside or outside the model's inner shell range.
std::vector<QVector3D> cornersOfRange(Model* model, bool inside)
{
    std::vector<QVector3D> out;
    MeshIterator it(&model->_m_mesh);
    QVector3D t[3];
    while (it.nextLiveTriangle(t)) {
        const int element = it.currentTriangleRef().element;
        if ((element >= model->_m_innerShellFirst && element <= model->_m_innerShellLast) == inside)
            out.insert(out.end(), t, t + 3);
    }
    return out;
}

// How many triangles two sorted triangle sets have in common.
size_t sharedCount(const std::vector<std::array<float, 9>>& a, const std::vector<std::array<float, 9>>& b)
{
    std::vector<std::array<float, 9>> common;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(common));
    return common.size();
}

} // namespace

class TestDigHole : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void parameters_data();
    void parameters();
    void holeThroughAFlatWall_data();
    void holeThroughAFlatWall();
    void holeThroughACurvedWall();
    void holesAllAroundAHollowSphere_data();
    void holesAllAroundAHollowSphere();
    void withoutThePlugNoModelIsAdded();
    void holeIntoWhatHollowingLeft();
    void failedDrillingChangesNothing_data();
    void failedDrillingChangesNothing();
    void recordedHoleReplays();
    void redoPutsBackWhatTheDrillingMade_data();
    void redoPutsBackWhatTheDrillingMade();
    void supportsInTheHoleGoAndComeBack();
    void drainHoleInAHollowedScan_data();
    void drainHoleInAHollowedScan();
    void drillingBesideAScansOwnHole_data();
    void drillingBesideAScansOwnHole();
    void supportsStayOffTheCavityOfADrilledHollow_data();
    void supportsStayOffTheCavityOfADrilledHollow();
};

void TestDigHole::init()
{
    editscene::clear();
    CmdRecord::getInstance()->recordings.clear();
}

void TestDigHole::parameters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("size");
    QTest::addColumn<double>("taper");
    QTest::addColumn<int>("type");
    const double deg = M_PI / 180;
    QTest::newRow("panel values") << QString() << 3.0f << 2 * deg << 0;
    QTest::newRow("size below the least") << "-1,0.05,5,88,0,0,0,1" << 0.1f << std::atan(0.04 / 5) << 1;
    QTest::newRow("seven fields keep the shape") << "-1,3,5,88,0,0,0" << 3.0f << 2 * deg << 2;
    QTest::newRow("narrow and deep") << "-1,1,100,88,0,0,0,0" << 1.0f << std::atan(0.49 / 100) << 0;
    QTest::newRow("wall above 90") << "-1,3,5,120,0,0,0,0" << 3.0f << 0.0 << 0;
    QTest::newRow("wall below 0") << "-1,3,5,-10,0,0,0,0" << 3.0f << std::atan(1.49 / 5) << 0;
}

void TestDigHole::parameters()
{
    QFETCH(QString, text);
    QFETCH(float, size);
    QFETCH(double, taper);
    QFETCH(int, type);
    DigHoleOp* op = DigHoleOp::getInstance();
    op->type = 2;
    if (text.isEmpty()) {
        op->setDigHolePara(0, 3, 5, true, 0);
        QCOMPARE(op->paramText, QStringLiteral("-1,3,5,88,0,1,0,0"));
        QVERIFY(op->keepHole);
    } else {
        op->parseParams(text);
    }
    QCOMPARE(op->segmentCount, -1);
    QCOMPARE(op->size, size);
    QCOMPARE(op->type, type);
    QVERIFY2(std::fabs(op->taperAngle - taper) < 1e-6, qPrintable(QString::number(op->taperAngle)));
    const double farScale = (size - 2 * std::tan(double(op->taperAngle)) * op->maxDepth) / size;
    QVERIFY(std::fabs(op->farScale - farScale) < 1e-5);
}

void TestDigHole::holeThroughAFlatWall_data()
{
    QTest::addColumn<QVector3D>("given");
    QTest::addColumn<float>("facing");
    QTest::addColumn<QString>("params");
    // Where the model stands: a plate centred on the origin puts it across it.
    QTest::addColumn<QVector3D>("placement");
    const QVector3D aside(10, 10, 10), centred(0, 0, 10);
    QTest::newRow("floor") << QVector3D(7.3f, 8.6f, 0) << -1.0f << straightHole << aside;
    QTest::newRow("top, across the diagonal") << QVector3D(11.3f, 9.3f, 20) << 1.0f << straightHole << aside;
    // Inside one triangle of the top and of the cavity's ceiling, clear of the cavity's walls.
    QTest::newRow("top, inside one triangle") << QVector3D(13.5f, 5.5f, 20) << 1.0f << straightHole << aside;
    // A corner of the section touches the cavity's wall.
    QTest::newRow("top, touching the cavity wall") << QVector3D(14.0f, 5.0f, 20) << 1.0f << straightHole << aside;
    QTest::newRow("top, tapered") << QVector3D(10.997f, 9.13f, 20) << 1.0f << "-1,6,5,88,0,1,0,0" << aside;
    QTest::newRow("floor, model across the origin") << QVector3D(7.3f, 8.6f, 0) << -1.0f << straightHole << centred;
    QTest::newRow("top, tapered, across the origin") << QVector3D(10.997f, 9.13f, 20) << 1.0f
                                                     << "-1,6,5,88,0,1,0,0" << centred;
}

void TestDigHole::holeThroughAFlatWall()
{
    QFETCH(QVector3D, given);
    QFETCH(float, facing);
    QFETCH(QString, params);
    QFETCH(QVector3D, placement);
    Model* model = editscene::addModel(hollowCube());
    model->_m_position = placement;
    const std::vector<QVector3D> before = editscene::corners(model);
    const double volumeBefore = editscene::volume(model);
    QCOMPARE(kernelReport(model).shells, 2);

    drill(model, scenePoint(model, given, {0, 0, 0}), {0, 0, facing}, params);
    const KernelReport after = kernelReport(model);
    QVERIFY(after.manifold);
    QCOMPARE(after.shells, 1);
    QVERIFY(editscene::closed(model));
    // The cut face is triangulated without folds.
    QCOMPARE(foldedIn(model, facing < 0 ? model->_m_boxMin.z() : model->_m_boxMax.z(), facing), 0);
    Model* plug = plugOf(model);
    QVERIFY(plug);
    const double expected = M_PI * 3 * 3 * wall;
    const double plugVolume = editscene::volume(plug);
    QVERIFY2(std::fabs(plugVolume - expected) < 0.02 * expected, qPrintable(QString::number(plugVolume)));
    QVERIFY(std::fabs(volumeBefore - editscene::volume(model) - plugVolume) < 0.01 * expected);

    editscene::undoAndWait();
    QVERIFY(editscene::corners(model) == before);
    QVERIFY(!plugOf(model));
    editscene::redoAndWait();
    QCOMPARE(kernelReport(model).shells, 1);
    QVERIFY(plugOf(model));
}

void TestDigHole::holeThroughACurvedWall()
{
    Model* model = editscene::addModel(hollowSphere());
    const QVector3D direction = QVector3D(0.3f, -0.2f, -0.9f).normalized();
    drill(model, scenePoint(model, 20 * direction, {-20, -20, -20}), direction, QStringLiteral("-1,5,6,88,0,1,0,0"));
    const KernelReport after = kernelReport(model);
    QVERIFY(after.manifold);
    QCOMPARE(after.shells, 1);
    Model* plug = plugOf(model);
    QVERIFY(plug);
    QVERIFY(editscene::closed(plug));
    const double plugVolume = editscene::volume(plug);
    // About a 2.5 mm disc through the 2 mm wall; the facets and the taper take a little.
    const double disc = M_PI * 2.5 * 2.5 * wall;
    QVERIFY2(plugVolume > 0.85 * disc && plugVolume < 1.1 * disc, qPrintable(QString::number(plugVolume)));
}

void TestDigHole::holesAllAroundAHollowSphere_data()
{
    QTest::addColumn<QVector3D>("direction");
    QTest::addColumn<QString>("params");
    // Shapes, sizes and tapers at spread directions, so that the cut meets
    // mesh edges and corners at every angle.
    for (int k = 1; k < 40; k += 2) {
        const double a = 0.7 * k, b = 0.37 * k;
        const QVector3D d(float(std::cos(a) * std::cos(b)), float(std::sin(a) * std::cos(b)), float(std::sin(b)));
        const QString params = QStringLiteral("-1,%1,6,%2,0,1,0,%3").arg(2 + k % 5).arg(k % 3 ? 88 : 90).arg(k % 3);
        QTest::newRow(qPrintable(QStringLiteral("direction %1, %2").arg(k).arg(params))) << d.normalized() << params;
    }
}

// Where the cut itself would leave a seam open, the kernel boolean cuts the
// hole; either way the result is manifold (within the kernel's weld) and one
// shell, and the plug is made.
void TestDigHole::holesAllAroundAHollowSphere()
{
    QFETCH(QVector3D, direction);
    QFETCH(QString, params);
    Model* model = editscene::addModel(hollowSphere());
    drill(model, scenePoint(model, 20 * direction, {-20, -20, -20}), direction, params);
    QVERIFY(plugOf(model));
    const KernelReport after = kernelReport(model);
    QVERIFY2(after.manifold && after.shells == 1,
             qPrintable(QStringLiteral("manifold %1, %2 shells").arg(after.manifold).arg(after.shells)));
}

void TestDigHole::withoutThePlugNoModelIsAdded()
{
    Model* model = editscene::addModel(hollowCube());
    const std::vector<QVector3D> before = editscene::corners(model);
    drill(model, scenePoint(model, {6, 13, 0}, {0, 0, 0}), {0, 0, -1}, QStringLiteral("-1,6,5,90,0,0,0,0"));
    QCOMPARE(kernelReport(model).shells, 1);
    QCOMPARE(int(ModelSet::getInstance()->models().size()), 1);
    editscene::undoAndWait();
    QVERIFY(editscene::corners(model) == before);
    QCOMPARE(int(ModelSet::getInstance()->models().size()), 1);
}

void TestDigHole::holeIntoWhatHollowingLeft()
{
    Model* model = editscene::addModel(MeshGenerators::cube({0, 0, 0}, 20));
    QSignalSpy applied(WindowOpPara::getInstance(), &WindowOpPara::updateRequestSig);
    ToolsProxy::getInstance()->doOperation(QStringLiteral("digEmpty"), QStringLiteral("params"),
                                           QStringLiteral("2,0,2,0,0,0"));
    QTRY_VERIFY(JobSequence::getInstance()->isIdle() && !applied.isEmpty());
    QTest::qWait(50);
    QCOMPARE(kernelReport(model).shells, 2);
    drill(model, scenePoint(model, {7.3f, 8.6f, 0}, {0, 0, 0}), {0, 0, -1}, straightHole);
    const KernelReport after = kernelReport(model);
    QVERIFY(after.manifold);
    QCOMPARE(after.shells, 1);
    QVERIFY(plugOf(model));
}

void TestDigHole::failedDrillingChangesNothing_data()
{
    QTest::addColumn<QVector3D>("given");
    QTest::addColumn<QVector3D>("normal");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("message");
    const QString failure = DigHoleJob::failureText();
    QTest::newRow("shallower than the wall") << QVector3D(20, 10, 10) << QVector3D(1, 0, 0)
                                             << "-1,4,1.5,88,0,1,0,0" << failure;
    QTest::newRow("solid corner region") << QVector3D(20, 1, 1) << QVector3D(1, 0, 0) << "-1,1,10,88,0,1,0,0"
                                         << failure;
    QTest::newRow("beside the model") << QVector3D(60, 60, 60) << QVector3D(1, 0, 0) << straightHole
                                      << DigHoleJob::missedText();
}

void TestDigHole::failedDrillingChangesNothing()
{
    QFETCH(QVector3D, given);
    QFETCH(QVector3D, normal);
    QFETCH(QString, params);
    QFETCH(QString, message);
    Model* model = editscene::addModel(hollowCube());
    const std::vector<QVector3D> original = editscene::corners(model);
    // An earlier hole, which the undo after the failure must take back.
    drill(model, scenePoint(model, {9.1f, 11.7f, 0}, {0, 0, 0}), {0, 0, -1}, straightHole);
    const std::vector<QVector3D> holed = editscene::corners(model);
    const int models = int(ModelSet::getInstance()->models().size());

    QStringList texts;
    WindowOpPara* view = WindowOpPara::getInstance();
    auto watch = connect(view, &WindowOpPara::progressText_Notify, this,
                         [&texts, view] { texts << view->getProgressText(); });
    drill(model, scenePoint(model, given, {0, 0, 0}), normal, params);
    disconnect(watch);
    QVERIFY2(texts.contains(message), qPrintable(texts.join(" | ")));
    QVERIFY(editscene::corners(model) == holed);
    QCOMPARE(int(ModelSet::getInstance()->models().size()), models);

    editscene::undoAndWait();
    QVERIFY(editscene::corners(model) == original);
    QVERIFY(!plugOf(model));
}

void TestDigHole::recordedHoleReplays()
{
    CmdRecord* recorder = CmdRecord::getInstance();
    Model* model = editscene::addModel(hollowCube());
    recorder->startRecord();
    drill(model, scenePoint(model, {12, 6, 0}, {0, 0, 0}), {0, 0, -1}, straightHole);
    recorder->recording = false;
    const CmdRecording recording = recorder->recordings.last();
    QVERIFY(!recording.items.isEmpty());
    QCOMPARE(recording.items[0].name, QStringLiteral("@digHole"));
    QCOMPARE(recording.items[0].argument.split(QLatin1Char(',')).size(), 15);
    const std::vector<QVector3D> holed = editscene::corners(model);

    editscene::undoAndWait();
    QCOMPARE(kernelReport(model).shells, 2);
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("hole.rcd"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(CmdRecord::commandLine(recording).toUtf8());
    file.close();
    CmdLineParse::getInstance()->exec({QStringLiteral("--@runScriptFile"), script});
    QTRY_COMPARE(kernelReport(model).shells, 1);
    QVERIFY(editscene::corners(model) == holed);
}

void TestDigHole::redoPutsBackWhatTheDrillingMade_data()
{
    QTest::addColumn<bool>("sphere");
    QTest::addColumn<QVector3D>("direction");
    QTest::addColumn<QString>("params");
    QTest::newRow("cube floor, plug kept") << false << QVector3D(0, 0, -1) << straightHole;
    QTest::newRow("cube floor, no plug") << false << QVector3D(0, 0, -1) << "-1,6,5,90,0,0,0,0";
    for (int k = 1; k < 12; k += 2) {
        const double a = 0.7 * k, b = 0.37 * k;
        const QVector3D d(float(std::cos(a) * std::cos(b)), float(std::sin(a) * std::cos(b)), float(std::sin(b)));
        const QString params = QStringLiteral("-1,%1,6,%2,0,1,0,%3").arg(2 + k % 5).arg(k % 3 ? 88 : 90).arg(k % 3);
        QTest::newRow(qPrintable(QStringLiteral("sphere, direction %1").arg(k))) << true << d.normalized() << params;
    }
}

// Do, undo, redo: the model (and its plug) are again exactly what the
// drilling made, triangle for triangle and in the same place.
void TestDigHole::redoPutsBackWhatTheDrillingMade()
{
    QFETCH(bool, sphere);
    QFETCH(QVector3D, direction);
    QFETCH(QString, params);
    Model* model = editscene::addModel(sphere ? hollowSphere() : hollowCube());
    const QVector3D given = sphere ? 20 * direction : QVector3D(7.3f, 8.6f, 0);
    const QVector3D givenMin = sphere ? QVector3D(-20, -20, -20) : QVector3D(0, 0, 0);
    drill(model, scenePoint(model, given, givenMin), direction, params);
    const std::vector<QVector3D> drilled = editscene::corners(model);
    const QVector3D drilledAt = model->_m_position;
    const float drilledLift = model->_m_lift;
    Model* plug = plugOf(model);
    const std::vector<QVector3D> plugCorners = plug ? editscene::corners(plug) : std::vector<QVector3D>();
    const QVector3D plugAt = plug ? plug->_m_position : QVector3D();
    QVERIFY(kernelReport(model).shells == 1);

    editscene::undoAndWait();
    QCOMPARE(kernelReport(model).shells, 2);
    editscene::redoAndWait();
    QCOMPARE(int(editscene::corners(model).size()), int(drilled.size()));
    QVERIFY(editscene::corners(model) == drilled);
    QCOMPARE(model->_m_position, drilledAt);
    QCOMPARE(model->_m_lift, drilledLift);
    QCOMPARE(plugOf(model) != nullptr, plug != nullptr);
    if (plug) {
        QVERIFY(editscene::corners(plugOf(model)) == plugCorners);
        QCOMPARE(plugOf(model)->_m_position, plugAt);
    }
}

// Supports standing in the hole go with the drilling, together with the
// parts joined to them; undo puts them back in their places, redo takes
// them again.
void TestDigHole::supportsInTheHoleGoAndComeBack()
{
    Model* model = editscene::addModel(hollowCube());
    SupportGroup* group = SupportSetPort::instance()->getSupportGroup(model->_m_id);
    QVERIFY(group);
    auto addSupport = [group](const QVector3D& top) {
        const QVector3D joint = top - QVector3D(0, 0, 1);
        group->parts.append(new SupportPart(TopTip, top, joint, 0.2f, 0.4f));
        group->parts.append(new SupportPart(Pillar, joint, joint - QVector3D(0, 0, 4), 0.4f, 0.4f));
    };
    // Mesh coordinates of points of the floor as given.
    addSupport(model->_m_boxMin + QVector3D(7, 8, 0));
    addSupport(model->_m_boxMin + QVector3D(15, 15, 0));
    const QList<SupportPart*> all = group->parts;
    const QList<SupportPart*> kept = all.mid(2);

    drill(model, scenePoint(model, {7.3f, 8.6f, 0}, {0, 0, 0}), {0, 0, -1}, straightHole);
    QCOMPARE(kernelReport(model).shells, 1);
    QCOMPARE(group->parts, kept);
    editscene::undoAndWait();
    QCOMPARE(group->parts, all);
    editscene::redoAndWait();
    QCOMPARE(group->parts, kept);
}

void TestDigHole::drainHoleInAHollowedScan_data()
{
    using ScannedMeshes::Turn;
    QTest::addColumn<int>("scan"); // in ScannedMeshes::allScans()
    QTest::addColumn<int>("turn");
    // From the model's middle to the outer surface where the hole goes.
    QTest::addColumn<QVector3D>("direction");
    QTest::newRow("pebble, floor") << 6 << int(Turn::none) << QVector3D(0, 0, -1);
    QTest::newRow("pebble laid over about x, slanting down") << 6 << int(Turn::quarterAboutX)
                                                             << QVector3D(1, 1, -1).normalized();
    QTest::newRow("pebble laid over about y, side") << 6 << int(Turn::quarterAboutY) << QVector3D(1, 0, 0);
    QTest::newRow("duck refined, side") << 7 << int(Turn::none) << QVector3D(0, -1, 0);
    QTest::newRow("ogre thing refined laid over about x, top") << 8 << int(Turn::quarterAboutX) << QVector3D(0, 0, 1);
    // Open scans keep their own defects and gain none.
    QTest::newRow("wuson, side") << 0 << int(Turn::none) << QVector3D(1, 0, 0);
    // The surface cut cannot close the hole there; the boolean cuts it.
    QTest::newRow("spider, upper side") << 2 << int(Turn::none) << QVector3D(0.6271f, -0.4137f, 0.66f);
}

// A scan drilled where a user would click on its outer surface, first
// solid, which changes nothing, then hollowed by the hollow operation: the
// hole joins the cavity to the outside without a new defect, the plug is
// closed, and undo and redo, once or back over the hollowing too, give back
// exactly what each step made.
void TestDigHole::drainHoleInAHollowedScan()
{
    QFETCH(int, scan);
    QFETCH(int, turn);
    QFETCH(QVector3D, direction);
    const ScannedMeshes::Scan source = ScannedMeshes::allScans()[size_t(scan)];
    const TriangleList triangles = ScannedMeshes::load(source, 50.0f, ScannedMeshes::Turn(turn));
    if (triangles.empty())
        QSKIP("the assimp test models or assimp's command-line tool are not installed");
    Model* model = editscene::addModel(triangles);
    const std::vector<QVector3D> original = editscene::corners(model);
    QVector3D lo = original.front(), hi = lo;
    for (const QVector3D& p : original)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    QVector3D point, normal;
    QVERIFY(editscene::outermostCrossing(original, (lo + hi) / 2, direction, point, normal));
    auto drillThere = [&] {
        drill(model, model->_m_position + QVector3D(0, 0, model->_m_lift) + point, normal,
              QStringLiteral("-1,5,6,88,0,1,0,0"));
    };
    // Before the hollowing there is no cavity to drain: nothing changes.
    drillThere();
    QVERIFY(editscene::corners(model) == original);
    QVERIFY(!plugOf(model));

    editscene::runAndWait(QStringLiteral("digEmpty"), QStringLiteral("params"), QStringLiteral("2,0,0,0,0,0"));
    const std::vector<QVector3D> hollowed = editscene::corners(model);
    QVERIFY(hollowed.size() > original.size());
    const int hollowFirst = model->_m_innerShellFirst, hollowLast = model->_m_innerShellLast;
    const auto hollowInside = triangleSet(cornersOfRange(model, true));
    const auto hollowOutside = triangleSet(cornersOfRange(model, false));
    const MeshChecks::EdgeReport before = MeshChecks::edgeReport(model->_m_mesh);
    drillThere();
    const std::vector<QVector3D> drilled = editscene::corners(model);
    QVERIFY2(drilled != hollowed, "the drilling was refused");
    // The cavity's elements are named again in the mesh as drilled: no
    // triangle the drilling left as it was changes sides.
    QVERIFY(model->_m_innerShellFirst >= 0);
    QVERIFY(model->_m_innerShellFirst <= model->_m_innerShellLast);
    QVERIFY(model->_m_innerShellLast < model->_m_mesh.elements.size());
    QCOMPARE(sharedCount(hollowInside, triangleSet(cornersOfRange(model, false))), size_t(0));
    QCOMPARE(sharedCount(hollowOutside, triangleSet(cornersOfRange(model, true))), size_t(0));
    const MeshChecks::EdgeReport after = MeshChecks::edgeReport(model->_m_mesh);
    const QString gained = defectsGained(before, after);
    QVERIFY2(gained.isEmpty(), qPrintable(gained));
    QVERIFY(after.shells < before.shells);
    if (source.closed) {
        const KernelReport welded = kernelReport(model);
        QVERIFY(welded.manifold);
        QCOMPARE(welded.shells, 1);
    }
    Model* plug = plugOf(model);
    QVERIFY(plug);
    QVERIFY(editscene::closed(plug));
    const std::vector<QVector3D> plugCorners = editscene::corners(plug);
    const QVector3D drilledAt = model->_m_position;

    auto isAsDrilled = [&] {
        return editscene::corners(model) == drilled && model->_m_position == drilledAt && plugOf(model)
               && editscene::corners(plugOf(model)) == plugCorners;
    };
    editscene::undoAndWait();
    QVERIFY(editscene::corners(model) == hollowed);
    QCOMPARE(model->_m_innerShellFirst, hollowFirst);
    QCOMPARE(model->_m_innerShellLast, hollowLast);
    QVERIFY(!plugOf(model));
    editscene::redoAndWait();
    QVERIFY(isAsDrilled());
    editscene::undoAndWait();
    editscene::undoAndWait();
    QVERIFY(triangleSet(editscene::corners(model)) == triangleSet(original));
    editscene::redoAndWait();
    editscene::redoAndWait();
    QVERIFY(isAsDrilled());
}

void TestDigHole::drillingBesideAScansOwnHole_data()
{
    // A triangle of Wuson as loaded, and where on it a user clicks: the
    // weights of its second and third corners.
    QTest::addColumn<int>("triangle");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<bool>("drills");
    const QPointF middle(1.0 / 3, 1.0 / 3), aside(0.145898, 0.735367);
    // The scan's halves meet there at corners less than a hundredth of a
    // micrometre apart, which the cut must not join.
    QTest::newRow("0.67 mm from the hole, where the halves meet") << 109 << middle << true;
    QTest::newRow("1.36 mm from the hole") << 68 << middle << true;
    // The cut would take whole triangles out of a surface it does not cut
    // round, and the boolean cannot close the hole either.
    QTest::newRow("0.78 mm from the hole, refused") << 107 << middle << false;
    // The cutter crosses the border of a loose open sheet of the scan, which
    // the boolean cuts, leaving new open edges: refused.
    QTest::newRow("0.24 mm from the hole") << 109 << aside << false;
    QTest::newRow("0.34 mm from the hole") << 107 << aside << false;
    QTest::newRow("0.38 mm from the hole") << 72 << aside << false;
    // The boolean leaves cracks a micrometre wide along the cut.
    QTest::newRow("1.75 mm from the hole") << 1305 << middle << false;
    // The boolean takes a sheet's open edges away and makes as many new ones.
    QTest::newRow("1.51 mm from the hole") << 68 << QPointF(0.236068, 0.509755) << false;
    // The boolean's dent never reaches the cavity.
    QTest::newRow("2.73 mm from the hole, no way through") << 289 << middle << false;
}

// Wuson, hollowed, drilled beside one of the holes it has of its own: the
// hole is made without a new open, non-manifold or misoriented edge, or it
// is refused with the failure message and the model stays as it was.
void TestDigHole::drillingBesideAScansOwnHole()
{
    QFETCH(int, triangle);
    QFETCH(QPointF, at);
    QFETCH(bool, drills);
    const TriangleList triangles = ScannedMeshes::load(ScannedMeshes::allScans()[0], 50.0f);
    if (triangles.empty())
        QSKIP("the assimp test models are not installed");
    Model* model = editscene::addModel(triangles);
    const std::vector<QVector3D> given = editscene::corners(model);
    const QVector3D* clicked = &given[3 * size_t(triangle)];
    const QVector3D point = clicked[0] + float(at.x()) * (clicked[1] - clicked[0])
                            + float(at.y()) * (clicked[2] - clicked[0]);
    const QVector3D normal = QVector3D::normal(clicked[0], clicked[1], clicked[2]);
    editscene::runAndWait(QStringLiteral("digEmpty"), QStringLiteral("params"), QStringLiteral("2,0,0,0,0,0"));
    const std::vector<QVector3D> hollowed = editscene::corners(model);
    const MeshChecks::EdgeReport before = MeshChecks::edgeReport(model->_m_mesh);

    QStringList texts;
    WindowOpPara* view = WindowOpPara::getInstance();
    auto watch = connect(view, &WindowOpPara::progressText_Notify, this,
                         [&texts, view] { texts << view->getProgressText(); });
    drill(model, model->_m_position + QVector3D(0, 0, model->_m_lift) + point, normal,
          QStringLiteral("-1,5,6,88,0,1,0,0"));
    disconnect(watch);
    const MeshChecks::EdgeReport after = MeshChecks::edgeReport(model->_m_mesh);
    const QString gained = defectsGained(before, after);
    QVERIFY2(gained.isEmpty(), qPrintable(gained));
    if (!drills) {
        QVERIFY2(texts.contains(DigHoleJob::failureText()), qPrintable(texts.join(" | ")));
        QVERIFY(editscene::corners(model) == hollowed);
        QVERIFY(!plugOf(model));
        return;
    }
    QVERIFY(after.shells < before.shells);
    QVERIFY(plugOf(model));
    QVERIFY(editscene::closed(plugOf(model)));
    editscene::undoAndWait();
    QVERIFY(editscene::corners(model) == hollowed);
}

QTEST_MAIN(TestDigHole)
void TestDigHole::supportsStayOffTheCavityOfADrilledHollow_data()
{
    QTest::addColumn<bool>("infill");
    QTest::newRow("hollow") << false;
    QTest::newRow("hollow with infill") << true;
}

// A solid ball hollowed by the hollow operation and drilled from below: the
// range of elements the model records for its inner shell names again the
// cavity's triangles, none of the outside, so that automatic supports leave
// the cavity's own overhangs alone; undo gives the range back with the mesh.
void TestDigHole::supportsStayOffTheCavityOfADrilledHollow()
{
    QFETCH(bool, infill);
    const float radius = 20;
    Model* model = editscene::addModel(MeshGenerators::sphere(radius, 24, 48));
    const QVector3D ballCentre = (model->_m_boxMin + model->_m_boxMax) / 2;
    editscene::runAndWait(QStringLiteral("digEmpty"), QStringLiteral("params"),
                          QStringLiteral("2,0,0,%1,20,0").arg(infill ? 1 : 0));
    const int hollowFirst = model->_m_innerShellFirst, hollowLast = model->_m_innerShellLast;
    QVERIFY(hollowFirst >= 0);
    const std::vector<QVector3D> hollowed = editscene::corners(model);
    drill(model, model->_m_position + QVector3D(0, 0, model->_m_lift) + ballCentre - QVector3D(0, 0, radius),
          {0, 0, -1}, straightHole);
    QVERIFY2(editscene::corners(model) != hollowed, "the drilling was refused");
    // The drilling may recentre the mesh; the ball's top stays where it was.
    const QVector3D middle = (model->_m_boxMin + model->_m_boxMax) / 2;
    const QVector3D centre(middle.x(), middle.y(), model->_m_boxMax.z() - radius);

    QVERIFY(model->_m_innerShellFirst >= 0);
    QVERIFY(model->_m_innerShellFirst <= model->_m_innerShellLast);
    QVERIFY(model->_m_innerShellLast < model->_m_mesh.elements.size());
    // The cavity lies about 2 mm inside (the infill reaches into the wall);
    // the hole's wall, open to the outside, counts as outside.
    auto awayFromMiddle = [&centre](const QVector3D* t) { return (t[0] + t[1] + t[2] - 3 * centre).length() / 3; };
    const std::vector<QVector3D> inside = cornersOfRange(model, true);
    for (size_t i = 0; i + 2 < inside.size(); i += 3)
        QVERIFY2(awayFromMiddle(&inside[i]) < radius - 0.25f,
                 qPrintable(QStringLiteral("%1 mm from the middle").arg(double(awayFromMiddle(&inside[i])))));
    const std::vector<QVector3D> outside = cornersOfRange(model, false);
    const float holeRadius = 3;
    for (size_t i = 0; i + 2 < outside.size(); i += 3) {
        const QVector3D fromAxis = (outside[i] + outside[i + 1] + outside[i + 2]) / 3 - centre;
        if (QVector2D(fromAxis).length() > holeRadius + 0.01f)
            QVERIFY2(awayFromMiddle(&outside[i]) > radius - wall / 2,
                     qPrintable(QStringLiteral("%1 mm from the middle").arg(double(awayFromMiddle(&outside[i])))));
    }

    const int drilledFirst = model->_m_innerShellFirst, drilledLast = model->_m_innerShellLast;
    SupportSet::getInstance();
    WarningCount refused("refused");
    WindowOpHub::getInstance()->setSupportMode(true);
    QVERIFY(ProgramUnderTest::waitIdle());
    SupportSet::getInstance()->autoSupport(true);
    QVERIFY(ProgramUnderTest::waitIdle());
    QCOMPARE(refused.count(), 0);
    SupportGroup* group = SupportSetPort::instance()->findSupportGroup(model->_m_id);
    QVERIFY(group);
    int tips = 0;
    for (const SupportPart* part : qAsConst(group->parts))
        if (part->type == TopTip) {
            ++tips;
            QVERIFY2((part->start - centre).length() > radius - wall / 2,
                     qPrintable(QStringLiteral("a tip %1 mm from the middle").arg(double((part->start - centre).length()))));
        }
    QVERIFY(tips > 0);
    WindowOpHub::getInstance()->setSupportMode(false);
    QVERIFY(ProgramUnderTest::waitIdle());

    const std::vector<QVector3D> drilled = editscene::corners(model);
    editscene::undoAndWait();
    QVERIFY(editscene::corners(model) == hollowed);
    QCOMPARE(model->_m_innerShellFirst, hollowFirst);
    QCOMPARE(model->_m_innerShellLast, hollowLast);
    editscene::redoAndWait();
    QVERIFY(editscene::corners(model) == drilled);
    QCOMPARE(model->_m_innerShellFirst, drilledFirst);
    QCOMPARE(model->_m_innerShellLast, drilledLast);
}

#include "tst_DigHole.moc"
