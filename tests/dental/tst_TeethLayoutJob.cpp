#include <QImage>
#include <QMatrix4x4>
#include <QPainter>
#include <QRectF>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <memory>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "common/ModelBuilding.h"
#include "common/ScannedMeshes.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "dental/TeethLayoutJob.h"
#include "dental/support/ArchModels.h"
#include "scene/CurrentModelPara.h"
#include "settings/CurrentMachinePara.h"
#include "settings/GlobalParaPort.h"
#include "support/MeshGenerators.h"
#include "tools/ToolsProxy.h"


namespace {

using Triangle2 = std::array<QVector2D, 3>;

// The model's triangles seen from above, in plate millimetres.
std::vector<Triangle2> shadow(Model* model)
{
    QMatrix4x4 m;
    model->getModelMatrix(m);
    std::vector<Triangle2> out;
    MeshIterator it(&model->_m_mesh);
    QVector3D t[3];
    while (it.nextLiveTriangle(t))
        out.push_back({m.map(t[0]).toVector2D(), m.map(t[1]).toVector2D(), m.map(t[2]).toVector2D()});
    return out;
}

// Separating axes: the two triangles' interiors overlap.
bool overlap(const Triangle2& a, const Triangle2& b)
{
    for (const Triangle2* t : {&a, &b}) {
        for (int i = 0; i < 3; ++i) {
            const QVector2D p = (*t)[size_t(i)], q = (*t)[size_t((i + 1) % 3)];
            const QVector2D axis(q.y() - p.y(), p.x() - q.x());
            float aMin = 1e30f, aMax = -1e30f, bMin = 1e30f, bMax = -1e30f;
            for (const QVector2D& v : a)
                aMin = std::min(aMin, QVector2D::dotProduct(axis, v)), aMax = std::max(aMax, QVector2D::dotProduct(axis, v));
            for (const QVector2D& v : b)
                bMin = std::min(bMin, QVector2D::dotProduct(axis, v)), bMax = std::max(bMax, QVector2D::dotProduct(axis, v));
            if (aMax <= bMin + 1e-4f || bMax <= aMin + 1e-4f)
                return false;
        }
    }
    return true;
}

bool shadowsOverlap(const std::vector<Triangle2>& a, const std::vector<Triangle2>& b)
{
    for (const Triangle2& s : a)
        for (const Triangle2& t : b)
            if (overlap(s, t))
                return true;
    return false;
}

float pointToSegment(QVector2D p, QVector2D a, QVector2D b)
{
    const QVector2D ab = b - a;
    const float along = ab.lengthSquared() > 0 ? QVector2D::dotProduct(p - a, ab) / ab.lengthSquared() : 0.0f;
    return (p - (a + ab * std::clamp(along, 0.0f, 1.0f))).length();
}

// The least distance between two shadows that do not overlap: from a
// corner of one to an edge of the other.
float gapBetween(const std::vector<Triangle2>& a, const std::vector<Triangle2>& b)
{
    float least = 1e30f;
    for (const auto* pair : {&a, &b}) {
        const auto& corners = *pair;
        const auto& edges = pair == &a ? b : a;
        for (const Triangle2& c : corners)
            for (const QVector2D& p : c)
                for (const Triangle2& e : edges)
                    for (size_t i = 0; i < 3; ++i)
                        least = std::min(least, pointToSegment(p, e[i], e[(i + 1) % 3]));
    }
    return least;
}

QRectF boxOf(const std::vector<Triangle2>& triangles)
{
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const Triangle2& t : triangles)
        for (const QVector2D& v : t)
            x0 = std::min(x0, v.x()), y0 = std::min(y0, v.y()), x1 = std::max(x1, v.x()), y1 = std::max(y1, v.y());
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

} // namespace

class TestTeethLayoutJob : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();
    void footprintsAreRecognised_data();
    void footprintsAreRecognised();
    void orientationsTurnTheBaseEdgeOntoTheirDirection();
    void fullArchesNestInPairs();
    void slidingMinimumOverWindows_data();
    void slidingMinimumOverWindows();
    void unsetSpacingFallsBackToTheDefault_data();
    void unsetSpacingFallsBackToTheDefault();
    void archesAreLaidOutApartOnThePlate_data();
    void archesAreLaidOutApartOnThePlate();
    void scansAreLaidOutApart_data();
    void scansAreLaidOutApart();
    void panelReadsThePlacementWhileTheLayoutRuns();

private:
    // A job with the scene's footprints traced, arches paired.
    std::unique_ptr<TeethLayoutJob> prepared_(float spacing = 2.0f);
};

void TestTeethLayoutJob::init()
{
    archmodels::clear();
    CurrentMachinePara::getInstance()->machineWidth = 192;
    CurrentMachinePara::getInstance()->machineDepth = 120;
}

void TestTeethLayoutJob::cleanupTestCase()
{
    archmodels::clear();
}

std::unique_ptr<TeethLayoutJob> TestTeethLayoutJob::prepared_(float spacing)
{
    auto job = std::make_unique<TeethLayoutJob>(nullptr, spacing, QString());
    job->collectItems_();
    job->traceFootprints_();
    job->sortItems_();
    job->pairFullArches_();
    job->sortPairs_();
    return job;
}

void TestTeethLayoutJob::footprintsAreRecognised_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("area");
    QTest::addColumn<double>("outline");
    // Footprint area and outline length in mm. Bands are 9 mm wide, along a
    // half circle and two arms, an arc, or a 32-cornered ring whose hole the
    // footprint keeps.
    const double band = 9;
    QTest::newRow("horseshoe of 14 teeth") << "full" << int(ToothItemKind::FullArch) << band * (M_PI * 25 + 2 * 10)
                                           << 2 * (M_PI * 25 + 2 * 10) + 2 * band;
    QTest::newRow("wide shallow arch") << "shallow" << int(ToothItemKind::ShallowArch) << band * 60 * 2 * M_PI / 3
                                       << 2 * 60 * 2 * M_PI / 3 + 2 * band;
    const double ringRadius = 22 + band / 2;
    QTest::newRow("closed ring") << "ring" << int(ToothItemKind::Plain)
                                 << 16 * ringRadius * ringRadius * std::sin(M_PI / 16) << 2 * M_PI * ringRadius;
    QTest::newRow("block") << "block" << int(ToothItemKind::Plain) << 30.0 * 20 << 100.0;
    QTest::newRow("14.9 x 30 is not small") << "bar" << int(ToothItemKind::Plain) << 14.9 * 30 << 89.8;
    QTest::newRow("14.9 x 14.9 is small") << "piece" << int(ToothItemKind::Small) << 14.9 * 14.9 << 59.6;
}

void TestTeethLayoutJob::footprintsAreRecognised()
{
    QFETCH(QString, shape);
    QFETCH(int, kind);
    QFETCH(double, area);
    QFETCH(double, outline);
    if (shape == "full")
        archmodels::addFullArch(25, 10);
    else if (shape == "shallow")
        archmodels::addArc(60, M_PI / 6, 5 * M_PI / 6, 10);
    else if (shape == "ring")
        archmodels::addRing(22);
    else if (shape == "block")
        archmodels::addBlock(30, 20, 10);
    else if (shape == "bar")
        archmodels::addBlock(14.9f, 30, 10);
    else
        archmodels::addBlock(14.9f, 14.9f, 10);
    const auto job = prepared_();
    QCOMPARE(int(job->items.size()), 1);
    const ToothLayoutItem& item = job->items[0];
    QCOMPARE(int(item.kind), kind);
    QVERIFY(item.area > 0);
    // The trace holds every cell the footprint touches and the ring of
    // cells around them: the footprint grown by at least half a cell (a
    // ring's corners are left out) and by at most two cells all round.
    const double cell = job->cellSize;
    const double traced = item.area * cell * cell;
    QVERIFY2(traced >= area + outline * cell / 2 && traced <= area + outline * 2 * cell + 16 * cell * cell,
             qPrintable(QString("traced %1 mm², the footprint %2 mm²").arg(traced).arg(area)));
    QVERIFY(!item.outline.empty());
    for (const ToothCells& cells : item.cells)
        QVERIFY(!cells.empty());
    if (kind == int(ToothItemKind::FullArch))
        QVERIFY(item.archDepth > 0);
}

void TestTeethLayoutJob::orientationsTurnTheBaseEdgeOntoTheirDirection()
{
    archmodels::addFullArch(25, 10);
    const auto job = prepared_();
    const ToothLayoutItem& item = job->items[0];
    const QVector2D d = (item.baseEnd - item.baseStart).normalized();
    const QVector2D references[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (int k = 0; k < 4; ++k) {
        QVERIFY(std::isfinite(item.angle[k]));
        const QVector2D turned(std::cos(item.angle[k]) * d.x() - std::sin(item.angle[k]) * d.y(),
                               std::sin(item.angle[k]) * d.x() + std::cos(item.angle[k]) * d.y());
        QVERIFY2((turned - references[k]).length() < 1e-4f, qPrintable(QString::number(k)));
    }
    // The opening lies along the arch's width: its length is the longer side.
    QVERIFY(item.length > item.depth);
}

void TestTeethLayoutJob::fullArchesNestInPairs()
{
    archmodels::addFullArch(25, 10, 14, -50, 0);
    archmodels::addFullArch(22, 8, 14, 50, 0);
    archmodels::addFullArch(28, 10, 14, 0, 0);
    const auto job = prepared_();
    QCOMPARE(int(job->fullByLength.size()), 3);
    // Three arches: the two longest nest, the shortest stays single.
    QCOMPARE(int(job->pairs.size()), 1);
    const ArchPair& pair = job->pairs[0];
    const ToothLayoutItem& f = job->items[size_t(pair.first)];
    const ToothLayoutItem& s = job->items[size_t(pair.second)];
    QVERIFY(f.length >= s.length);
    QVERIFY(pair.first != job->fullByLength.back() && pair.second != job->fullByLength.back());
    QCOMPARE(pair.area, f.area + s.area);

    // The second arch, turned a half turn, sits inside the first one's
    // opening without sharing a cell with it.
    std::set<std::pair<int, int>> firstCells;
    for (const ToothCell& c : f.cells[0])
        firstCells.insert({c.col, c.row});
    const int dc = qRound(pair.offset.x() / job->cellSize), dr = qRound(pair.offset.y() / job->cellSize);
    for (const ToothCell& c : s.cells[1])
        QVERIFY(!firstCells.count({c.col + dc, c.row + dr}));
    // Nesting saves room: the pair is less deep than the two arches stacked.
    const int pairDepth = std::min(pair.boxX[3] - pair.boxX[2], pair.boxY[3] - pair.boxY[2]) + 1;
    QVERIFY2(pairDepth < f.depth + s.depth - f.archDepth / 2,
             qPrintable(QStringLiteral("%1 vs %2 + %3").arg(pairDepth).arg(f.depth).arg(s.depth)));
}

void TestTeethLayoutJob::slidingMinimumOverWindows_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<std::vector<int>>("expected");
    QTest::newRow("w = 1 keeps the values") << 1 << std::vector<int>{4, 2, 5, 3, 1, 6};
    QTest::newRow("w = 3") << 3 << std::vector<int>{4, 2, 2, 2, 1, 1};
    QTest::newRow("w past the end") << 10 << std::vector<int>{4, 2, 2, 2, 1, 1};
}

void TestTeethLayoutJob::slidingMinimumOverWindows()
{
    QFETCH(int, window);
    QFETCH(std::vector<int>, expected);
    QCOMPARE(TeethLayoutJob::slidingMinimum_({4, 2, 5, 3, 1, 6}, window), expected);
}

void TestTeethLayoutJob::unsetSpacingFallsBackToTheDefault_data()
{
    QTest::addColumn<float>("spacing");
    QTest::newRow("zero") << 0.0f;
    QTest::newRow("negative") << -3.0f;
    QTest::newRow("not a number") << std::nanf("");
}

void TestTeethLayoutJob::unsetSpacingFallsBackToTheDefault()
{
    QFETCH(float, spacing);
    archmodels::addFullArch(25, 10);
    const auto job = prepared_(spacing);
    QVERIFY(job->cellSize > 0.0f);
    QCOMPARE(int(job->items[0].kind), int(ToothItemKind::FullArch));
}

void TestTeethLayoutJob::archesAreLaidOutApartOnThePlate_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("depth");
    QTest::addColumn<int>("leastPlaced");
    // Printers of the catalogue; on the smallest not every model finds room,
    // and its pairs of nested arches are larger than half its plate.
    const struct
    {
        const char* name;
        double width, depth;
        int leastPlaced;
    } plates[] = {{"192 x 120", 192, 120, 9},
                  {"portrait 120 x 192", 120, 192, 9},
                  {"219.46 x 123.12", 219.46, 123.12, 9},
                  {"small 120.96 x 68.04", 120.96, 68.04, 4}};
    for (const auto& plate : plates)
        for (const char* method : {"", "X-Side", "Y-Side"})
            QTest::addRow("%s, %s", *method ? method : "both passes", plate.name)
                << QString::fromLatin1(method) << plate.width << plate.depth << plate.leastPlaced;
}

void TestTeethLayoutJob::archesAreLaidOutApartOnThePlate()
{
    QFETCH(QString, method);
    QFETCH(double, width);
    QFETCH(double, depth);
    QFETCH(int, leastPlaced);
    CurrentMachinePara::getInstance()->machineWidth = width;
    CurrentMachinePara::getInstance()->machineDepth = depth;
    // Everything piled up on the plate centre.
    archmodels::addFullArch(25, 10);
    archmodels::addFullArch(23, 9);
    archmodels::addFullArch(27, 10);
    archmodels::addFullArch(24, 12);
    archmodels::addHalfArch(25, 10);
    archmodels::addHalfArch(22, 8);
    archmodels::addBlock(10, 8, 6, 3, 3);
    archmodels::addBlock(12, 6, 6, -3, 2);
    archmodels::addBlock(8, 8, 6, 1, -4);
    ToolsProxy::getInstance()->doOperation("teethLayout", QString(), method, false);
    QVERIFY(archmodels::waitForJobs());

    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    const QRectF plate(-machine->machineWidth / 2, -machine->machineDepth / 2, machine->machineWidth,
                       machine->machineDepth);
    // The models on the plate; those parked beside it stand at random.
    std::vector<std::vector<Triangle2>> shadows;
    for (Model* model : ModelSet::getInstance()->models()) {
        std::vector<Triangle2> s = shadow(model);
        const QRectF box = boxOf(s);
        if (plate.contains(box))
            shadows.push_back(std::move(s));
        else
            QVERIFY2(!plate.intersects(box), "a model that found no place is parked clear of the plate");
    }
    QVERIFY2(int(shadows.size()) >= leastPlaced, qPrintable(QString::number(shadows.size())));
    for (size_t i = 0; i < shadows.size(); ++i)
        for (size_t j = i + 1; j < shadows.size(); ++j)
            QVERIFY2(!shadowsOverlap(shadows[i], shadows[j]), qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
    // They keep the spacing wanted between models, to within the layout
    // raster's cell of 0.45 x spacing.
    const float spacing = GlobalParaPort::instance()->getLayoutSpacing();
    QVERIFY(spacing > 0);
    const float leastGap = spacing - 0.45f * spacing;
    for (size_t i = 0; i < shadows.size(); ++i)
        for (size_t j = i + 1; j < shadows.size(); ++j) {
            const QRectF a = boxOf(shadows[i]), b = boxOf(shadows[j]);
            const double apartX = std::max({0.0, a.left() - b.right(), b.left() - a.right()});
            const double apartY = std::max({0.0, a.top() - b.bottom(), b.top() - a.bottom()});
            if (std::hypot(apartX, apartY) >= leastGap)
                continue;
            const float gap = gapBetween(shadows[i], shadows[j]);
            QVERIFY2(gap >= leastGap, qPrintable(QStringLiteral("%1 and %2 are %3 mm apart, %4 mm wanted")
                                                     .arg(i).arg(j).arg(gap).arg(spacing)));
        }
}

void TestTeethLayoutJob::scansAreLaidOutApart_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("depth");
    for (const auto& plate : {std::make_pair(192.0, 120.0), std::make_pair(120.0, 192.0)})
        for (const char* method : {"", "X-Side", "Y-Side"})
            QTest::addRow("%s, %g x %g", *method ? method : "both passes", plate.first, plate.second)
                << QString::fromLatin1(method) << plate.first << plate.second;
}

// Scans of lumpy solids, not bands: a small one must not be placed inside
// the shadow of a larger one. Their shadows, drawn on a raster of 0.25 mm,
// share no pixel.
void TestTeethLayoutJob::scansAreLaidOutApart()
{
    QFETCH(QString, method);
    QFETCH(double, width);
    QFETCH(double, depth);
    CurrentMachinePara::getInstance()->machineWidth = width;
    CurrentMachinePara::getInstance()->machineDepth = depth;
    int scans = 0;
    for (const ScannedMeshes::Scan& scan : ScannedMeshes::allScans()) {
        const QString name = QString::fromLatin1(scan.name);
        if (name != QLatin1String("wuson") && name != QLatin1String("spider") && name != QLatin1String("pebble")
            && name != QLatin1String("duck refined"))
            continue;
        const ScannedMeshes::TriangleList triangles = ScannedMeshes::load(scan, 35.0f);
        if (triangles.empty())
            continue;
        auto* model = new Model(name);
        MeshGenerators::addTo(model->_m_mesh, triangles);
        scenemodels::placeInScene(model, 5, -3);
        ++scans;
    }
    if (scans < 2)
        QSKIP("scans not installed");
    ToolsProxy::getInstance()->doOperation("teethLayout", QString(), method, false);
    QVERIFY(archmodels::waitForJobs());

    constexpr double pixelsPerMm = 4.0;
    const QSize size(int(width * pixelsPerMm) + 1, int(depth * pixelsPerMm) + 1);
    std::vector<QImage> masks;
    std::vector<QString> names;
    for (Model* model : ModelSet::getInstance()->models()) {
        QImage mask(size, QImage::Format_Grayscale8);
        mask.fill(0);
        QPainter painter(&mask);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        for (const Triangle2& t : shadow(model)) {
            QPolygonF corners;
            for (const QVector2D& v : t)
                corners << QPointF((v.x() + width / 2) * pixelsPerMm, (v.y() + depth / 2) * pixelsPerMm);
            painter.drawPolygon(corners);
        }
        painter.end();
        masks.push_back(mask);
        names.push_back(model->_m_name);
    }
    for (size_t i = 0; i < masks.size(); ++i)
        for (size_t j = i + 1; j < masks.size(); ++j) {
            int shared = 0;
            for (int y = 0; y < size.height(); ++y) {
                const uchar* a = masks[i].constScanLine(y);
                const uchar* b = masks[j].constScanLine(y);
                for (int x = 0; x < size.width(); ++x)
                    shared += a[x] && b[x] ? 1 : 0;
            }
            QVERIFY2(shared == 0, qPrintable(QStringLiteral("%1 and %2 share %3 mm2")
                                                 .arg(names[i], names[j])
                                                 .arg(shared / (pixelsPerMm * pixelsPerMm))));
        }
}

// The placement panel reads the shown model's position on the GUI thread,
// without a lock, whenever it refreshes (another model picked, a model freed
// by a frame), also while the layout runs on the job thread; the layout must
// not move the models there meanwhile.
void TestTeethLayoutJob::panelReadsThePlacementWhileTheLayoutRuns()
{
    archmodels::addFullArch(25, 10);
    Model* shown = archmodels::addHalfArch(22, 8);
    archmodels::addBlock(10, 8, 6, 3, 3);
    CurrentModelPara* panel = CurrentModelPara::getInstance();
    panel->updateCurrentModel(shown);
    double read = 0;
    QTimer refresh;
    refresh.setInterval(0);
    connect(&refresh, &QTimer::timeout, this, [panel, &read] { read += panel->getX() + panel->getY(); });
    refresh.start();
    ToolsProxy::getInstance()->doOperation("teethLayout", QString(), QString(), false);
    QVERIFY(archmodels::waitForJobs());
    refresh.stop();
    QCOMPARE(panel->getX(), double(shown->_m_position.x()));
    QCOMPARE(panel->getY(), double(shown->_m_position.y()));
    panel->forgetShownModel();
}

QTEST_MAIN(TestTeethLayoutJob)
#include "tst_TeethLayoutJob.moc"
