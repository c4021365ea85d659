/*
 * Places a scan on the platform, cuts it with one plane and checks the line buffers the section
 * preview leaves on the model. The cut is set up in fields of the shared ModelPreViewOp, started
 * by name through ToolsProxy, and its buffers are read once the jobs have finished. Helpers turn
 * the raw floats into segments, count open outline ends and measure distances. The op outlives a
 * row, so cleanup resets it along with the scene.
 */
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "layout/ModelPreViewOp.h"
#include "layout/support/ModelScene.h"
#include "tools/ToolsProxy.h"

namespace scansection {

// The first three floats of a vertex are its position; the helpers below step over the other
// three.
constexpr int floatsPerVertex = 6;
// How far a hatch line may end from the outline: a pixel of the preview.
constexpr float pixel = 0.1f;

struct Segment
{
    QVector3D a, b;
};

// Two vertices, 12 floats, make one segment. An incomplete tail is dropped: 30 floats give two
// segments and the last 6 are ignored.
std::vector<Segment> segmentsOf(const QVector<float>& lines)
{
    std::vector<Segment> out;
    for (int i = 0; i + 2 * floatsPerVertex <= lines.size(); i += 2 * floatsPerVertex)
        out.push_back({QVector3D(lines[i], lines[i + 1], lines[i + 2]),
                       QVector3D(lines[i + floatsPerVertex], lines[i + floatsPerVertex + 1], lines[i + floatsPerVertex + 2])});
    return out;
}

float distanceToSegment(const QVector3D& p, const Segment& s)
{
    const QVector3D d = s.b - s.a;
    const float len2 = QVector3D::dotProduct(d, d);
    // Clamping keeps the nearest point between a and b instead of on the endless line. A segment
    // of no length would divide by zero, so its start point is used.
    const float t = len2 > 0 ? std::clamp(QVector3D::dotProduct(p - s.a, d) / len2, 0.0f, 1.0f) : 0.0f;
    return (s.a + d * t - p).length();
}

// Outline ends that no other outline segment meets, welded to a thousandth
// of a millimetre: where the drawn section is open.
int looseEnds(const std::vector<Segment>& outline)
{
    using Key = std::tuple<long, long, long>;
    // Rounding to whole thousandths lets ends with slightly different floats share a key: 1.2341
    // and 1.2344 both become 1234.
    const auto key = [](const QVector3D& v) {
        return Key(std::lround(v.x() * 1000), std::lround(v.y() * 1000), std::lround(v.z() * 1000));
    };
    std::map<Key, int> degree;
    for (const Segment& s : outline)
        if (key(s.a) != key(s.b)) {
            ++degree[key(s.a)];
            ++degree[key(s.b)];
        }
    // Only an odd count is loose. A closed loop gives each corner 2, two loops touching at a
    // corner give 4, and a line that stops there gives 1.
    int loose = 0;
    for (const auto& d : degree)
        loose += d.second % 2;
    return loose;
}

// One plane to try: axis 0, 1 or 2 for x, y or z, and its place as a share of the model's extent
// along that axis, measured after the tilt.
struct Section
{
    const char* name;
    int axis;
    float share;
    float tiltDegrees;
};

const Section sections[] = {
    {"z low", 2, 0.21f, 0},
    {"z middle", 2, 0.52f, 0},
    {"x", 0, 0.37f, 0},
    {"y", 1, 0.64f, 0},
    {"z across a tipped model", 2, 0.45f, 33},
    {"x across a tipped model", 0, 0.58f, 71},
};

} // namespace scansection

Q_DECLARE_METATYPE(scansection::Section)

// The section preview of scanned models at several places and slants: it
// draws without fault on every scan, and on a closed scan its outline is
// closed and its hatching stays within the outline.
class TestScanSectionPreview : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void sectionOfAScan_data();
    void sectionOfAScan();
};

void TestScanSectionPreview::cleanup()
{
    modelscene::clear();
    ModelPreViewOp::getInstance()->forgetLastRun();
}

void TestScanSectionPreview::sectionOfAScan_data()
{
    QTest::addColumn<int>("scan");
    QTest::addColumn<scansection::Section>("section");
    // A row carries the scan's index, not the scan, so allScans must give the same order when the
    // test calls it again.
    const std::vector<ScannedMeshes::Scan> scans = ScannedMeshes::allScans();
    for (size_t i = 0; i < scans.size(); ++i)
        for (const scansection::Section& s : scansection::sections)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(scans[i].name), QLatin1String(s.name))))
                << int(i) << s;
}

void TestScanSectionPreview::sectionOfAScan()
{
    QFETCH(int, scan);
    QFETCH(scansection::Section, section);
    const ScannedMeshes::Scan s = ScannedMeshes::allScans()[size_t(scan)];
    // Kept across rows, so a scan is read once and not again for each section.
    static std::map<int, ScannedMeshes::TriangleList> loaded;
    if (!loaded.count(scan))
        loaded[scan] = ScannedMeshes::load(s, 40);
    QVERIFY2(!loaded[scan].empty(), s.name);
    Model* model = modelscene::addTriangles(loaded[scan], -9.5f, 6.25f);
    if (section.tiltDegrees != 0.0f) {
        model->addRotationStep(0, section.tiltDegrees);
        model->updateTransformedBox();
        model->dropToPlatform();
    }
    QVector3D lo, hi;
    modelscene::placedBox(model, lo, hi);
    ModelPreViewOp* op = ModelPreViewOp::getInstance();
    op->cutAxis = static_cast<signed char>(section.axis);
    op->bufferSlot = 0;
    op->selectMode = 2;
    // Taken from the box after tilting and dropping, so the share refers to the model as it
    // stands. A box from 0 to 40 and a share of 0.21 put the plane at 8.4.
    op->cutValue = lo[section.axis] + (hi[section.axis] - lo[section.axis]) * section.share;
    ToolsProxy::getInstance()->doOperation("modelPreView", QString(), QString(), false);
    QVERIFY(modelscene::waitForJobs());

    // The buffers for x, y and z are read at 0, 2 and 4; within one, list 0 holds the hatch and
    // list 1 the outline.
    const auto& slot = model->_m_previewSlots[section.axis * 2].vertices;
    const std::vector<scansection::Segment> hatch = scansection::segmentsOf(slot[0]);
    const std::vector<scansection::Segment> outline = scansection::segmentsOf(slot[1]);
    QVERIFY(!outline.empty());
    QVERIFY(!hatch.empty());
    // An open scan can have gaps in its outline, so only drawing something is asked of it.
    if (!s.closed)
        return;
    QCOMPARE(scansection::looseEnds(outline), 0);
    for (const scansection::Segment& line : hatch)
        for (const QVector3D& end : {line.a, line.b}) {
            float nearest = 1e9f;
            for (const scansection::Segment& edge : outline)
                nearest = std::min(nearest, scansection::distanceToSegment(end, edge));
            QVERIFY2(nearest <= scansection::pixel,
                     qPrintable(QStringLiteral("a hatch line ends %1 mm from the outline").arg(double(nearest))));
        }
}

QTEST_MAIN(TestScanSectionPreview)
#include "tst_ScanSectionPreview.moc"
