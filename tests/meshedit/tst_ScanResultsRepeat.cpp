// The edits whose engines split their work over the pool, on real scans:
// hollowing, hollowing with a drain hole, repair, and the boolean of two
// scans. Run again in the same process and on 1, 3 and 8 threads of the
// pool, each gives the very same mesh, bit for bit and in the same order.

#include <QTest>

#include <cstring>
#include <vector>

#include "common/PoolThreads.h"
#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "meshedit/support/EditScene.h"
#include "settings/support/SettingsFixture.h"

namespace scanresultsrepeat {

enum class EditRoad { hollow, hollowAndDrain, repair, boolean };

struct Row
{
    const char* scan;
    float size;
    EditRoad road;
    // The boolean's second scan.
    const char* other = nullptr;
};

// The scene's live models in list order: each one's corners in mesh order,
// its cavity's element range and its placement, as raw floats.
std::vector<float> sceneState()
{
    std::vector<float> out;
    for (Model* m : ModelSet::getInstance()->models()) {
        if (m->_m_deleted)
            continue;
        for (const QVector3D& c : editscene::corners(m))
            out.insert(out.end(), {c.x(), c.y(), c.z()});
        out.insert(out.end(), {float(m->_m_innerShellFirst), float(m->_m_innerShellLast), m->_m_position.x(),
                               m->_m_position.y(), m->_m_position.z(), m->_m_lift});
    }
    return out;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Where the two first differ, for the message.
QString firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && std::memcmp(&a[i], &b[i], sizeof(float)) == 0)
        ++i;
    return QStringLiteral("%1 and %2 values, first differing at %3 (%4 / %5)")
        .arg(a.size()).arg(b.size()).arg(i)
        .arg(i < a.size() ? double(a[i]) : 0.0, 0, 'g', 9)
        .arg(i < b.size() ? double(b[i]) : 0.0, 0, 'g', 9);
}

} // namespace scanresultsrepeat

Q_DECLARE_METATYPE(scanresultsrepeat::Row)

using namespace scanresultsrepeat;

class TestScanResultsRepeat : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { settings.freshStore(); }
    void cleanup() { editscene::clear(); }
    void sameMeshOnEveryRunAndThreadCount_data();
    void sameMeshOnEveryRunAndThreadCount();

private:
    // The road on fresh copies of the scans; empty where a scan is missing.
    std::vector<float> run_(const Row& row, const ScannedMeshes::TriangleList& first,
                            const ScannedMeshes::TriangleList& second);

    SettingsFixture settings;
};

std::vector<float> TestScanResultsRepeat::run_(const Row& row, const ScannedMeshes::TriangleList& first,
                                               const ScannedMeshes::TriangleList& second)
{
    editscene::clear();
    Model* model = editscene::addModel(first);
    switch (row.road) {
    case EditRoad::hollow:
        editscene::turnOver();
        editscene::runAndWait("digEmpty", "params", "1.5,50,0,0,0,0");
        break;
    case EditRoad::hollowAndDrain:
        editscene::runAndWait("scale", "xratio", "130");
        editscene::runAndWait("digEmpty", "params", "1.5,20,0,0,0,0");
        editscene::drillUnderMiddle(model);
        break;
    case EditRoad::repair:
        editscene::runAndWait("autoModelRepair", "", "");
        break;
    case EditRoad::boolean: {
        Model* other = editscene::addModel(second);
        // Overlapping by a third of the first one's width.
        other->_m_position = model->_m_position
                             + QVector3D((model->_m_boxMax.x() - model->_m_boxMin.x()) * 0.66f, 0, 0)
                             + (other->_m_boxMin - model->_m_boxMin);
        editscene::runAndWait("boolOperation", "", "0,0,1,0,0");
        break;
    }
    }
    return sceneState();
}

void TestScanResultsRepeat::sameMeshOnEveryRunAndThreadCount_data()
{
    QTest::addColumn<Row>("row");
    static const char* const roads[] = {"hollowed", "hollowed and drained", "repaired", "joined with"};
    const Row rows[] = {
        {"duck refined", 30, EditRoad::hollow},
        {"ogre thing refined", 30, EditRoad::hollowAndDrain},
        {"wuson", 30, EditRoad::repair},
        {"spider", 30, EditRoad::repair},
        {"pebble", 20, EditRoad::boolean, "duck refined"},
    };
    for (const Row& r : rows)
        QTest::addRow("%s %g mm %s%s%s", r.scan, double(r.size), roads[int(r.road)], r.other ? " " : "",
                      r.other ? r.other : "")
            << r;
}

void TestScanResultsRepeat::sameMeshOnEveryRunAndThreadCount()
{
    QFETCH(Row, row);
    const ScannedMeshes::Scan* scan = editscene::scanNamed(row.scan);
    const ScannedMeshes::Scan* other = row.other ? editscene::scanNamed(row.other) : nullptr;
    QVERIFY(scan && (other || !row.other));
    const ScannedMeshes::TriangleList first = ScannedMeshes::load(*scan, row.size);
    const ScannedMeshes::TriangleList second = other ? ScannedMeshes::load(*other, row.size) : first;
    if (first.empty() || second.empty())
        QSKIP("the assimp test models or assimp's command-line tool are not installed");
    const std::vector<float> reference = run_(row, first, second);
    QVERIFY(!reference.empty());
    // 0: the pool as the program leaves it, once more in the same process.
    for (int threads : {0, 1, 3, 8}) {
        std::vector<float> again;
        if (threads == 0) {
            again = run_(row, first, second);
        } else {
            PoolThreads pool(threads);
            again = run_(row, first, second);
        }
        QVERIFY2(sameBits(again, reference),
                 qPrintable(QStringLiteral("on %1 threads: ").arg(threads) + firstDifference(again, reference)));
    }
}

QTEST_MAIN(TestScanResultsRepeat)
#include "tst_ScanResultsRepeat.moc"
