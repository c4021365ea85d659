/*
 * Runs one scale-to-fit check for each pairing of a printer type with a fixed arrangement of
 * scanned models. The data function makes the rows, and the test then switches to the printer,
 * builds the scene and measures placed boxes before the operation, after it and after undo. The
 * helpers reduce models to axis-aligned boxes, so sizes, spacing and position are all judged from
 * box corners. Loaded scans are shared between rows, while the scene is cleared after each one.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <vector>

#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "layout/support/ModelScene.h"
#include "scene/LoadedFileListModel.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "support/SupportPara.h"
#include "tools/ToolsProxy.h"

namespace scanscale {

// A scan as a user left it before asking for the fit: where it stands, how
// far it is turned about z and scaled.
struct Placed
{
    int scan;
    float size, x, y, turnDegrees, scale;
    // The axis of the turn, and a scale along each axis on top of scale.
    int turnAxis = 2;
    QVector3D stretch{1, 1, 1};
};

struct Arrangement
{
    const char* name;
    std::vector<Placed> models;
};

const std::vector<Arrangement>& arrangements()
{
    // Values follow the field order of Placed, and trailing ones may be left out. {2, 30, 12, -9,
    // 90, 1, 0, {1.5f, 1, 0.7f}} is scan 2 at size 30, standing at (12, -9), turned 90 degrees
    // about axis 0, with scale 1 and then a stretch along x and z.
    static const std::vector<Arrangement> all = {
        {"one scan off the middle", {{0, 40, 31, -17, 0, 1}}},
        {"a small scan in a corner", {{6, 3, -48, 26, 0, 1}}},
        {"a pair, one turned", {{6, 30, -26, 11, 0, 1}, {2, 25, 19, -6, 35, 1}}},
        {"three scaled and turned, far out", {{1, 20, 52, 31, 20, 0.6f}, {3, 24, 80, 18, 0, 1.7f}, {8, 18, 66, 47, 75, 1}}},
        {"one laid over and stretched", {{2, 30, 12, -9, 90, 1, 0, {1.5f, 1, 0.7f}}}},
        {"a pair, one tipped, one squashed", {{5, 26, -20, 4, 35, 1, 1}, {0, 22, 24, -3, 0, 1, 2, {1, 1.4f, 0.5f}}}},
    };
    return all;
}

// Loads each index and size once and keeps the result for the whole run. The returned reference
// stays valid as more scans are added, since std::map does not move its elements.
const ScannedMeshes::TriangleList& scan(int index, float size)
{
    static std::map<std::pair<int, float>, ScannedMeshes::TriangleList> loaded;
    const auto key = std::make_pair(index, size);
    auto it = loaded.find(key);
    if (it == loaded.end()) {
        const std::vector<ScannedMeshes::Scan> all = ScannedMeshes::allScans();
        // The index wraps round the list: with five scans, index 6 would give scan 1.
        it = loaded.emplace(key, ScannedMeshes::load(all[size_t(index) % all.size()], size)).first;
    }
    return it->second;
}

struct Box
{
    QVector3D lo, hi;
    QVector3D size() const { return hi - lo; }
    QVector3D centre() const { return (lo + hi) / 2; }
};

Box placed(Model* m)
{
    Box b;
    modelscene::placedBox(m, b.lo, b.hi);
    return b;
}

Box around(const std::vector<Box>& boxes)
{
    // Starts inside out, so the first box replaces both corners. An empty list would return this
    // inverted box.
    Box all{QVector3D(FLT_MAX, FLT_MAX, FLT_MAX), QVector3D(-FLT_MAX, -FLT_MAX, -FLT_MAX)};
    for (const Box& b : boxes)
        for (int a = 0; a < 3; ++a) {
            all.lo[a] = std::min(all.lo[a], b.lo[a]);
            all.hi[a] = std::max(all.hi[a], b.hi[a]);
        }
    return all;
}

// The bound itself passes, and a NaN on either side fails.
bool near(float a, float b, float tolerance)
{
    return std::fabs(a - b) <= tolerance;
}

} // namespace scanscale

// "Scale to fit" of scans on every printer of the catalogue, the models
// standing away from the plate's middle, turned and scaled: the group, one
// factor for all, fills the usable volume along its tightest side and fits
// along the others, keeps each model's shape and the models' spacing, stands
// in the plate's middle with every model on the platform; undo puts each
// back.
class TestScanAutoScale : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    // Qt Test pairs this with the test by its name and runs the test once per row, with cleanup()
    // after each.
    void groupFitsThePrinter_data();
    void groupFitsThePrinter();

private:
    QTemporaryDir configFolder;
    // Machine types whose configuration exists already, as several rows share one printer.
    QStringList created;
};

void TestScanAutoScale::initTestCase()
{
    ConfigSet* store = ConfigSet::getInstance();
    QVERIFY(store->ensureConfigDir(configFolder.filePath(QStringLiteral("Volmirax"))));
    store->init();
    // One entry may be the inherited base, which gets no rows, so a single entry could leave
    // nothing to test.
    QVERIFY(store->factoryMachineConfs.size() > 1);
    for (const scanscale::Arrangement& a : scanscale::arrangements())
        for (const scanscale::Placed& p : a.models)
            QVERIFY2(!scanscale::scan(p.scan, p.size).empty(), a.name);
}

void TestScanAutoScale::cleanup()
{
    // Reset here rather than in the test, because a failed check returns from the test early.
    LoadedFileListModel::getInstance()->bSelectAll = false;
    modelscene::clear();
}

void TestScanAutoScale::cleanupTestCase()
{
    modelscene::clear();
}

void TestScanAutoScale::groupFitsThePrinter_data()
{
    QTest::addColumn<QString>("machineType");
    QTest::addColumn<int>("arrangement");
    for (Configuration* printer : ConfigSet::getInstance()->factoryMachineConfs) {
        const QString type = printer->values.value(QStringLiteral("machineType"));
        // The base the definitions inherit from is no printer of its own.
        if (type.startsWith('@'))
            continue;
        // The row carries only the index, which the test looks up in arrangements() again.
        for (size_t i = 0; i < scanscale::arrangements().size(); ++i)
            QTest::newRow(qPrintable(type + QStringLiteral(", ") + QLatin1String(scanscale::arrangements()[i].name)))
                << type << int(i);
    }
}

void TestScanAutoScale::groupFitsThePrinter()
{
    QFETCH(QString, machineType);
    QFETCH(int, arrangement);
    ConfigSet* store = ConfigSet::getInstance();
    if (!created.contains(machineType)) {
        store->createMachineConfig(machineType, machineType);
        created << machineType;
    }
    store->changedMachine(machineType);
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    QCOMPARE(machine->machineType, machineType);

    std::vector<Model*> models;
    std::vector<scanscale::Box> before;
    for (const scanscale::Placed& p : scanscale::arrangements()[size_t(arrangement)].models) {
        Model* m = modelscene::addTriangles(scanscale::scan(p.scan, p.size), p.x, p.y, true);
        if (p.turnDegrees != 0.0f)
            m->addRotationStep(p.turnAxis, p.turnDegrees);
        // Multiplies the scale the model already has instead of replacing it; the stretch then
        // acts per axis on top.
        m->_m_scale = m->_m_scale * double(p.scale);
        m->_m_scale.x *= double(p.stretch.x());
        m->_m_scale.y *= double(p.stretch.y());
        m->_m_scale.z *= double(p.stretch.z());
        m->updateTransformedBox();
        m->dropToPlatform();
        models.push_back(m);
        before.push_back(scanscale::placed(m));
    }
    const scanscale::Box groupBefore = scanscale::around(before);
    LoadedFileListModel::getInstance()->bSelectAll = true;
    ToolsProxy::getInstance()->doOperation("autoScale", "", "-1");

    // Filled in the order of models, so after[i] and before[i] describe the same model.
    std::vector<scanscale::Box> after;
    for (Model* m : models)
        after.push_back(scanscale::placed(m));
    const scanscale::Box group = scanscale::around(after);
    const QVector3D usable(float(machine->machineWidth - 16), float(machine->machineDepth - 16),
                           float(machine->machineHeight - SupportPara::getInstance()->zLiftHeightInSupportMode));
    // A share, not millimetres: 0.2 mm on a length of 100 mm.
    const float tolerance = 2e-3f;
    const QString sizes = QStringLiteral("group %1 x %2 x %3 mm, usable %4 x %5 x %6 mm")
                              .arg(double(group.size().x())).arg(double(group.size().y())).arg(double(group.size().z()))
                              .arg(double(usable.x())).arg(double(usable.y())).arg(double(usable.z()));
    float fill = 0.0f;
    for (int a = 0; a < 3; ++a) {
        QVERIFY2(group.size()[a] <= usable[a] * (1 + tolerance), qPrintable(sizes));
        // Keeps the tightest axis. A group of 120 x 60 x 90 in 120 x 120 x 150 gives 1, 0.5 and
        // 0.6, so fill is 1. The bound above alone would also pass a group left too small.
        fill = std::max(fill, group.size()[a] / usable[a]);
    }
    QVERIFY2(fill >= 1 - tolerance, qPrintable(sizes));
    QVERIFY2(scanscale::near(group.centre().x(), 0, 0.01f) && scanscale::near(group.centre().y(), 0, 0.01f),
             qPrintable(QStringLiteral("group centred at (%1, %2)").arg(double(group.centre().x())).arg(double(group.centre().y()))));
    // The factor is read from x alone, then expected of each model along all three axes, so uneven
    // scaling fails below.
    const float s = group.size().x() / groupBefore.size().x();
    for (size_t i = 0; i < models.size(); ++i) {
        QVERIFY2(scanscale::near(after[i].lo.z(), 0, 1e-3f), qPrintable(QStringLiteral("model %1 lowest at %2").arg(i).arg(double(after[i].lo.z()))));
        for (int a = 0; a < 3; ++a) {
            // Below 5 mm the share would be under 0.01 mm, so that floor takes over.
            const float mm = std::max(1e-2f, before[i].size()[a] * s * tolerance);
            QVERIFY2(scanscale::near(after[i].size()[a], before[i].size()[a] * s, mm),
                     qPrintable(QStringLiteral("model %1 is %2 mm along axis %3, not %4").arg(i).arg(double(after[i].size()[a])).arg(a).arg(double(before[i].size()[a] * s))));
            if (a < 2) {
                // Measured from the group's middle, which cancels the group's own move. A model at
                // 25 in a group centred at 10, scaled by 2, must stand 30 from the new middle.
                const float offset = (before[i].centre()[a] - groupBefore.centre()[a]) * s;
                QVERIFY2(scanscale::near(after[i].centre()[a] - group.centre()[a], offset, std::max(1e-2f, std::fabs(offset) * tolerance)),
                         qPrintable(QStringLiteral("model %1 stands %2 mm off the group's middle along axis %3, not %4")
                                        .arg(i).arg(double(after[i].centre()[a] - group.centre()[a])).arg(a).arg(double(offset))));
            }
        }
    }

    // A single undo has to restore the whole group.
    ToolsProxy::getInstance()->undoOperation();
    for (size_t i = 0; i < models.size(); ++i) {
        const scanscale::Box back = scanscale::placed(models[i]);
        // Comparing both corners catches a wrong size as well as a wrong place.
        for (int a = 0; a < 3; ++a)
            QVERIFY2(scanscale::near(back.lo[a], before[i].lo[a], 0.01f) && scanscale::near(back.hi[a], before[i].hi[a], 0.01f),
                     qPrintable(QStringLiteral("model %1 back at %2..%3 along axis %4, not %5..%6").arg(i)
                                    .arg(double(back.lo[a])).arg(double(back.hi[a])).arg(a)
                                    .arg(double(before[i].lo[a])).arg(double(before[i].hi[a]))));
    }
}

QTEST_MAIN(TestScanAutoScale)
#include "tst_ScanAutoScale.moc"
