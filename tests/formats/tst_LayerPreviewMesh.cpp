#include <QTest>

#include "core/Model.h"
#include "formats/LayerPreviewMesh.h"

#include <vector>

// The 3D preview of layer images: faces only where a lit pixel meets an
// empty neighbour, runs merged, and the ring of workers that hands each
// decoded layer on.
class TestLayerPreviewMesh : public QObject
{
    Q_OBJECT
private slots:
    void facesOfLayers_data();
    void facesOfLayers();
    void westWallOfFirstColumn();
    void buildDecodesEachLayerOnce_data();
    void buildDecodesEachLayerOnce();
    void decodeErrorAndCancelStop();
};

void TestLayerPreviewMesh::facesOfLayers_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QByteArray>("below");
    QTest::addColumn<QByteArray>("current");
    QTest::addColumn<QByteArray>("above");
    QTest::addColumn<qint64>("triangles");
    const QByteArray empty9(9, '\0'), full9(9, '\1');
    QByteArray centre = empty9;
    centre[4] = 1;
    // Six faces, each one rectangle of two triangles.
    QTest::newRow("single pixel") << 3 << 3 << empty9 << centre << empty9 << qint64(12);
    // Only the four outer walls: one run per side.
    QTest::newRow("full layer inside full stack") << 3 << 3 << full9 << full9 << full9 << qint64(8);
    // The same walls plus one top and one bottom run per row.
    QTest::newRow("full lone layer") << 3 << 3 << empty9 << full9 << empty9 << qint64(20);
    // Two pixels in a row: one top, one bottom, one north, one south run,
    // one west and one east wall.
    QTest::newRow("row of two") << 2 << 1 << QByteArray(2, '\0') << QByteArray(2, '\1') << QByteArray(2, '\0')
                                << qint64(12);
    // A corner-touching pair: two separate boxes.
    QTest::newRow("diagonal pair") << 2 << 2 << QByteArray(4, '\0') << QByteArray("\1\0\0\1", 4)
                                   << QByteArray(4, '\0') << qint64(24);
    // An empty row between two full rows ends the walls: two slabs of four
    // faces along their row and two walls each.
    QTest::newRow("rows split by an empty row") << 3 << 3 << empty9 << QByteArray("\1\1\1\0\0\0\1\1\1", 9)
                                                << empty9 << qint64(24);
    // An L of three pixels: three faces along the first row, four along the
    // second, a west wall down both rows and two east walls.
    QTest::newRow("L shape") << 2 << 2 << QByteArray(4, '\0') << QByteArray("\1\0\1\1", 4) << QByteArray(4, '\0')
                             << qint64(20);
    // Greys count as lit, whatever their value.
    QTest::newRow("grey pixels") << 2 << 1 << QByteArray(2, '\0') << QByteArray("\x80\xff", 2) << QByteArray(2, '\0')
                                 << qint64(12);
}

void TestLayerPreviewMesh::facesOfLayers()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QByteArray, below);
    QFETCH(QByteArray, current);
    QFETCH(QByteArray, above);
    QFETCH(qint64, triangles);
    Model model(QStringLiteral("preview"));
    addLayerImageToMesh(&model, reinterpret_cast<const uint8_t*>(below.constData()),
                        reinterpret_cast<const uint8_t*>(current.constData()),
                        reinterpret_cast<const uint8_t*>(above.constData()), 0.0f, 0.05f, width, height, 3.0f, 3.0f);
    QCOMPARE(model._m_mesh.triangleCount(), triangles);
}

void TestLayerPreviewMesh::westWallOfFirstColumn()
{
    // 4 x 1 pixels on a 4 mm plate: x(0) = -(4 / 2) x 4 / 4 = -2.
    Model model(QStringLiteral("preview"));
    const uint8_t current[4] = {1, 0, 0, 0};
    const uint8_t none[4] = {};
    addLayerImageToMesh(&model, none, current, none, 1.0f, 2.0f, 4, 1, 4.0f, 1.0f);
    QVector3D lo, hi;
    model._m_mesh.boundingBox(&lo, &hi);
    QCOMPARE(lo.x(), -2.0f);
    QCOMPARE(hi.x(), -1.0f);
    QCOMPARE(lo.z(), 1.0f);
    QCOMPARE(hi.z(), 2.0f);
    // Integer halves: with one row, y(0) = 0 and y(1) = -1.
    QCOMPARE(lo.y(), -1.0f);
    QCOMPARE(hi.y(), 0.0f);
}

void TestLayerPreviewMesh::buildDecodesEachLayerOnce_data()
{
    QTest::addColumn<int>("workers");
    QTest::newRow("one worker") << 1;
    QTest::newRow("three workers") << 3;
}

void TestLayerPreviewMesh::buildDecodesEachLayerOnce()
{
    QFETCH(int, workers);
    // A column of one lit pixel through five layers: one closed box, so
    // only the bottom of layer 0 and the top of layer 4 are horizontal.
    Model model(QStringLiteral("preview"));
    LayerPreviewMesh mesh(&model, 1, 1, 1.0f, 1.0f);
    std::vector<int> decoded;
    const int r = mesh.build(
        5, workers,
        [&](int layer, uint8_t* out) {
            decoded.push_back(layer);
            out[0] = 255;
            return 0;
        },
        [](int layer) { return std::make_pair(layer * 0.1f, (layer + 1) * 0.1f); }, nullptr, nullptr);
    QCOMPARE(r, 0);
    QCOMPARE(decoded, (std::vector<int>{0, 1, 2, 3, 4}));
    // Four walls per layer and the two caps.
    QCOMPARE(model._m_mesh.triangleCount(), qint64(5 * 8 + 4));
}

void TestLayerPreviewMesh::decodeErrorAndCancelStop()
{
    Model model(QStringLiteral("preview"));
    LayerPreviewMesh mesh(&model, 2, 2, 1.0f, 1.0f);
    auto heights = [](int layer) { return std::make_pair(float(layer), float(layer + 1)); };
    const int failed = mesh.build(4, 2, [](int layer, uint8_t*) { return layer == 2 ? -3 : 0; }, heights,
                                  nullptr, nullptr);
    QCOMPARE(failed, -3);
    std::atomic<bool> cancel{false};
    int seen = 0;
    const int cancelled = mesh.build(
        4, 2,
        [&](int, uint8_t*) {
            if (++seen == 2)
                cancel = true;
            return 0;
        },
        heights, &cancel, nullptr);
    QCOMPARE(cancelled, LayerPreviewMesh::cancelled);
}

QTEST_GUILESS_MAIN(TestLayerPreviewMesh)
#include "tst_LayerPreviewMesh.moc"
