// Pins every pixel and every row run of a few composed layers by checksum,
// so a change to the composition that alters any grey shows up here; and
// checks the same layers against what geometry says they must be: the greys
// add up to the outlines' area, and a rectangle covers each pixel by its share.
#include "slicer/SliceLayer.h"
#include "slicer/SlicerElement.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"
#include "support/TestPlate.h"

#include <QtTest>

#include <cmath>

namespace {

SliceContour* polygon(int group, QVector2D centre, float radius, int corners, float wobble, bool hole = false)
{
    auto* c = new SliceContour(group, 0);
    for (int i = 0; i <= corners; ++i) {
        const double a = 2 * M_PI * (i % corners) / corners + 0.1;
        const double r = radius * (1.0 + wobble * std::sin(5 * a));
        c->points.emplace_back(centre.x() + float(r * std::cos(a)), centre.y() + float(r * std::sin(a)));
    }
    if (hole)
        std::reverse(c->points.begin(), c->points.end());
    c->outer = !hole;
    return c;
}

SliceContour* rectangle(int group, float x0, float y0, float x1, float y1)
{
    auto* c = new SliceContour(group, 0);
    c->points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    c->outer = true;
    return c;
}

quint64 fnv(quint64 h, const void* data, size_t size)
{
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

quint64 checksum(const SlicerJob& job)
{
    quint64 h = fnv(14695981039346656037ull, job.raster().image().data(), size_t(coarseImageWidth) * coarseImageHeight * 2);
    for (const auto& row : job.raster().getLayerRuns())
        for (const LayerRaster::GreyRun& run : row) {
            const qint64 fields[3] = {run.first, run.last, run.grey};
            h = fnv(h, fields, sizeof fields);
        }
    return h;
}

// A plate-sized job, a layer and the display correction of one scene.
struct ComposedScene
{
    SlicerJobPool pool;
    SlicerJob job{&pool};
    SliceLayer layer;
    QMatrix4x4 matrix;
    const QMatrix4x4* correction = nullptr;

    ComposedScene()
    {
        pool.models.resize(3);
        pool.rowRuns = true;
        job.setPlatform(plateWidth, plateDepth);
    }
    // False when the scene could not be set up.
    bool build(int scene);
    void compose()
    {
        job.raster().initSliceImage(coarseImageWidth, coarseImageHeight);
        job.raster().composeLayerImage(&layer, correction);
    }
};

bool ComposedScene::build(int scene)
{
    switch (scene) {
    case 0:
        layer.modelContours = {polygon(0, {1.1f, -0.7f}, 12.3f, 97, 0.2f), polygon(0, {1.3f, -0.2f}, 5.17f, 61, 0.1f, true)};
        break;
    case 1:
        pool.models[1].fullGreyLevel = pool.models[1].upperGreyLevel = 180;
        pool.models[2].antiAliasing = false;
        layer.modelContours = {polygon(0, {-10, 3}, 8.03f, 41, 0.0f), polygon(0, {-4, 5}, 6.51f, 37, 0.3f),
                               polygon(1, {9, -4}, 7.77f, 29, 0.15f), polygon(2, {25, 12}, 6.2f, 23, 0.25f)};
        layer.raftContours = {rectangle(-2, -40.3f, -25.13f, -30.07f, -15.91f)};
        break;
    case 2:
        layer.modelContours = {rectangle(0, -55.0f, -3.13f, -40.0f, 40.0f), rectangle(0, 45.07f, -35.0f, 60.0f, 2.21f),
                               polygon(0, {0, 29}, 4.4f, 19, 0.1f)};
        break;
    case 3:
        pool.models[0].lowerGreyLevel = 40;
        pool.models[0].imageBlur = true;
        pool.models[0].imageBlurPixel = 3;
        pool.models[1].lowerGreyLevel = 90;
        layer.modelContours = {polygon(0, {-12, 0}, 9.9f, 53, 0.2f), polygon(1, {14, 3}, 7.1f, 31, 0.1f)};
        break;
    case 4: {
        const float w = plateWidth / 2, d = plateDepth / 2;
        if (!job.setDisplayCorrection({-w + 0.7f, d - 0.2f}, {w + 0.3f, d}, {w - 0.4f, -d + 0.5f}, {-w, -d - 0.3f}, -w,
                                      w, -d, d, &matrix))
            return false;
        correction = &matrix;
        job.setImageFlips({0, 1, 2, 1});
        auto* support = new SliceContour(-1, 0);
        support->points = {{20, 0}, {24.3f, 1.1f}, {22.7f, 6.2f}, {21.1f, 3.3f}, {19.2f, 5.9f}, {20, 0}};
        layer.supportContours = {support, polygon(-1, {-30, -20}, 3.3f, 17, 0.3f)};
        layer.modelContours = {polygon(0, {3.3f, 2.2f}, 11.1f, 71, 0.2f)};
        break;
    }
    default:
        layer.modelContours = {rectangle(0, -20.03f, -10.05f, 20.11f, -9.97f), rectangle(0, 5.01f, 5.02f, 5.13f, 5.17f),
                               rectangle(0, -30.0f, 0.0f, -29.9f, 20.0f), polygon(1, {12, 12}, 0.07f, 7, 0.0f)};
        break;
    }
    return true;
}

using Outline = std::vector<QPointF>;

// The part of an outline on one side of a line through the plate: x (or y)
// at most `limit` when `below`, at least `limit` otherwise.
Outline clipped(const Outline& in, bool alongX, double limit, bool below)
{
    const auto inside = [&](const QPointF& p) {
        const double v = alongX ? p.x() : p.y();
        return below ? v <= limit : v >= limit;
    };
    Outline out;
    for (size_t i = 0; i < in.size(); ++i) {
        const QPointF& a = in[i];
        const QPointF& b = in[(i + 1) % in.size()];
        if (inside(a))
            out.push_back(a);
        if (inside(a) != inside(b)) {
            const double t = ((alongX ? a.x() : a.y()) - limit) / ((alongX ? a.x() - b.x() : a.y() - b.y()));
            out.push_back(a + (b - a) * t);
        }
    }
    return out;
}

// Signed area (counter-clockwise positive) of the part of an outline on the
// plate, and its length there.
double areaOnThePlate(const SliceContour& contour, double* length)
{
    Outline outline;
    for (const QVector2D& p : contour.points)
        outline.emplace_back(p.x(), p.y());
    const double w = plateWidth / 2, d = plateDepth / 2;
    outline = clipped(clipped(clipped(clipped(outline, true, w, true), true, -w, false), false, d, true), false, -d, false);
    double area = 0;
    for (size_t i = 0; i < outline.size(); ++i) {
        const QPointF& a = outline[i];
        const QPointF& b = outline[(i + 1) % outline.size()];
        area += a.x() * b.y() - b.x() * a.y();
        *length += std::hypot(b.x() - a.x(), b.y() - a.y());
    }
    return area / 2;
}

} // namespace


class tst_SlicerJobImage : public QObject
{
    Q_OBJECT
private slots:
    void everyPixelPinned_data();
    void everyPixelPinned();
    void greysAddUpToTheSectionArea_data();
    void greysAddUpToTheSectionArea();
    void rectanglesCoverTheirShareOfEachPixel_data();
    void rectanglesCoverTheirShareOfEachPixel();
};

void tst_SlicerJobImage::everyPixelPinned_data()
{
    QTest::addColumn<int>("scene");
    QTest::addColumn<quint64>("expected");
    QTest::newRow("wobbly ring with a hole") << 0 << Q_UINT64_C(9407080422173211524);
    QTest::newRow("overlaps, own greys, no anti-aliasing, raft") << 1 << Q_UINT64_C(12968102960064584255);
    QTest::newRow("outlines past the image edges") << 2 << Q_UINT64_C(11445096658280167287);
    QTest::newRow("grey range and blur") << 3 << Q_UINT64_C(11520674753716234581);
    QTest::newRow("supports, flips and display correction") << 4 << Q_UINT64_C(18096009172301285420);
    QTest::newRow("slivers and outlines inside one pixel") << 5 << Q_UINT64_C(6908084437337241791);
}

void tst_SlicerJobImage::everyPixelPinned()
{
    QFETCH(int, scene);
    QFETCH(quint64, expected);
    ComposedScene s;
    QVERIFY(s.build(scene));
    s.compose();
    int partial = 0;
    for (int16_t v : s.job.raster().image())
        partial += v > 0 && v < 255;
    QVERIFY(partial > 0);
    const quint64 first = checksum(s.job);
    // Composing again into the used buffers gives the same image.
    s.compose();
    QCOMPARE(checksum(s.job), first);
    QVERIFY2(first == expected, qPrintable(QString("checksum %1").arg(first)));
}

void tst_SlicerJobImage::greysAddUpToTheSectionArea_data()
{
    QTest::addColumn<int>("scene");
    QTest::addColumn<bool>("rowRuns");
    for (const bool runs : {false, true}) {
        const char* how = runs ? ", in row runs" : "";
        QTest::addRow("wobbly ring with a hole%s", how) << 0 << runs;
        QTest::addRow("outlines past the image edges%s", how) << 2 << runs;
        QTest::addRow("slivers and outlines inside one pixel%s", how) << 5 << runs;
    }
}

// Anti-aliased greys are each pixel's covered share: over the image they sum
// to the area of the outlines on the plate. Rounding each pixel the outline
// crosses to a whole grey is all they may miss it by.
void tst_SlicerJobImage::greysAddUpToTheSectionArea()
{
    QFETCH(int, scene);
    QFETCH(bool, rowRuns);
    ComposedScene s;
    s.pool.rowRuns = rowRuns;
    QVERIFY(s.build(scene));
    s.compose();
    double area = 0, length = 0;
    for (const SliceContour* c : s.layer.modelContours)
        area += areaOnThePlate(*c, &length);
    const double pixelWidth = double(plateWidth) / coarseImageWidth;
    const double pixelArea = pixelWidth * double(plateDepth) / coarseImageHeight;
    double grey = 0;
    for (size_t i = 0; i < size_t(coarseImageWidth) * coarseImageHeight; ++i)
        grey += s.job.raster().image()[i];
    const double crossed = 2 * length / pixelWidth + 4 * double(s.layer.modelContours.size());
    const double composed = grey / 255 * pixelArea;
    QVERIFY2(std::abs(composed - area) <= crossed * pixelArea / 255,
             qPrintable(QString("greys cover %1 mm², the outlines %2 mm²").arg(composed).arg(area)));
}

void tst_SlicerJobImage::rectanglesCoverTheirShareOfEachPixel_data()
{
    QTest::addColumn<QRectF>("box");
    QTest::addColumn<int>("grey");
    QTest::addColumn<bool>("antiAliasing");
    // Plate millimetres; pixels are 0.2 mm wide, the image's corner at (-50, 30).
    QTest::newRow("on pixel edges") << QRectF(QPointF(-10.0, -4.0), QPointF(6.0, 8.0)) << 255 << true;
    QTest::newRow("on pixel edges, no anti-aliasing") << QRectF(QPointF(-10.0, -4.0), QPointF(6.0, 8.0)) << 255
                                                      << false;
    QTest::newRow("a quarter and a half into pixels") << QRectF(QPointF(-10.05, -4.1), QPointF(6.15, 8.05)) << 255
                                                      << true;
    QTest::newRow("own full grey") << QRectF(QPointF(-10.05, -4.1), QPointF(6.15, 8.05)) << 180 << true;
    QTest::newRow("inside one pixel") << QRectF(QPointF(0.02, 0.03), QPointF(0.12, 0.17)) << 255 << true;
    // Cells on the image's border take full grey where an outline crosses them.
    QTest::newRow("at the image corner") << QRectF(QPointF(-50.0, 25.0), QPointF(-45.0, 30.0)) << 255 << true;
}

// The grey of every pixel is the part of it the rectangle covers times the
// model's full grey (within rounding): right place, right size, right grey.
void tst_SlicerJobImage::rectanglesCoverTheirShareOfEachPixel()
{
    QFETCH(QRectF, box);
    QFETCH(int, grey);
    QFETCH(bool, antiAliasing);
    ComposedScene s;
    s.pool.rowRuns = false;
    s.pool.models[0].fullGreyLevel = s.pool.models[0].upperGreyLevel = grey;
    s.pool.models[0].antiAliasing = antiAliasing;
    s.layer.modelContours = {rectangle(0, float(box.left()), float(box.top()), float(box.right()),
                                       float(box.bottom()))};
    s.compose();
    const double pw = double(plateWidth) / coarseImageWidth, ph = double(plateDepth) / coarseImageHeight;
    const auto overlap = [](double a0, double a1, double b0, double b1) {
        return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
    };
    int lit = 0;
    for (int row = 0; row < coarseImageHeight; ++row)
        for (int col = 0; col < coarseImageWidth; ++col) {
            const double x0 = -plateWidth / 2 + col * pw, y1 = plateDepth / 2 - row * ph;
            const double share = overlap(x0, x0 + pw, box.left(), box.right())
                                 * overlap(y1 - ph, y1, box.top(), box.bottom()) / (pw * ph);
            const int got = s.job.raster().image()[size_t(row) * coarseImageWidth + size_t(col)];
            lit += got > 0;
            if (std::abs(got - share * grey) > 1.0)
                QFAIL(qPrintable(QString("pixel %1,%2: %3, covered %4").arg(col).arg(row).arg(got).arg(share)));
        }
    QVERIFY(lit > 0);
}

QTEST_APPLESS_MAIN(tst_SlicerJobImage)
#include "tst_SlicerJobImage.moc"
