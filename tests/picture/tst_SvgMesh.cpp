/*
 * Reads SVG path data and documents into picture items and checks their outlines, their placement
 * on a layer and their look. The parsing calls append to the shared list of items, which cleanup()
 * deletes after each test, so a test that hands its items to a layer has to empty the list first.
 * The layer model is a single object for the whole program and is reset before each test. The last
 * test compares filled outlines with Qt's own SVG renderer, pixel by pixel.
 */
#include <QImage>
#include <QRegularExpression>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include "io/PictureItem.h"
#include "picture/PictureLayer.h"
#include "picture/PictureLayerListModel.h"
#include "picture/SvgMesh.h"

namespace {

// A figure's points as the items give them: a start, then segment ends.
QVector<QPointF> outlinePoints(const PictureItem& item)
{
    QVector<QPointF> points;
    for (const PathNode& node : item.nodes) {
        if (node.type == PathNode::moveTo)
            points.append(node.start);
        else {
            // A figure normally opens with a segment, and its start would be lost if just the ends
            // were taken. Later segments begin where the one before ended, so their starts are
            // left out.
            if (points.isEmpty())
                points.append(node.start);
            points.append(node.end);
        }
    }
    return points;
}

QPainterPath itemPath(const PictureItem& item)
{
    QPainterPath path;
    for (const PathNode& node : item.nodes) {
        if (node.type == PathNode::moveTo) {
            path.moveTo(node.start);
            continue;
        }
        if (path.elementCount() == 0)
            path.moveTo(node.start);
        // Straight sides are stored as curves too, so one call draws both kinds.
        path.cubicTo(node.c1, node.c2, node.end);
    }
    return path;
}

QImage blankMask(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

// qGray ignores alpha, so a transparent pixel could pass for ink; the masks therefore start out
// opaque white.
bool isInk(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

// Pixels where one picture is inked and the other has no ink within one pixel.
int mismatchesBeyondOnePixel(const QImage& a, const QImage& b)
{
    // Both pictures must have the same size, as the bounds of the first are used for both. A blank
    // pixel of the first is treated like an inked one: it needs a blank pixel nearby in the
    // second.
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const bool ink = isInk(a, x, y);
            if (ink == isInk(b, x, y))
                continue;
            // If one picture is inked from x = 10 and the other from x = 11, the pixel at 10 finds
            // ink at 11 and is forgiven. With ink from x = 12 it finds none at 9 to 11 and counts.
            bool nearby = false;
            for (int dy = -1; dy <= 1 && !nearby; ++dy)
                for (int dx = -1; dx <= 1 && !nearby; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    nearby = nx >= 0 && ny >= 0 && nx < a.width() && ny < a.height() && isInk(b, nx, ny) == ink;
                }
            count += nearby ? 0 : 1;
        }
    }
    return count;
}

} // namespace

class TestSvgMesh : public QObject
{
    Q_OBJECT
public:
    // Members are built before this body runs, so the temporary folder already exists. Settings
    // looked up under the config folder are then found there and not in the user's own.
    TestSvgMesh() { qputenv("XDG_CONFIG_HOME", home.path().toUtf8()); }

private slots:
    void init();
    void cleanup() { qDeleteAll(items); items.clear(); }
    void pathDataGivesFigures_data();
    void pathDataGivesFigures();
    void relativeCommandsMatchAbsolute();
    void horizontalLineLeavesAHalfPair();
    void arcBecomesStraightSteps();
    void arcTooSmallForItsChordIsDropped();
    void brokenXmlIsRefused();
    void badNumbersAreNamed();
    void polylinePointsCloseIntoAFigure();
    void drawingOutsideTheAreaIsCentred_data();
    void drawingOutsideTheAreaIsCentred();
    void loadedFileAddsToTheCurrentLayer();
    void outlinesMatchTheSvgRenderer();

private:
    QTemporaryDir home;
    QList<PictureItem*> items;
};

void TestSvgMesh::init()
{
    // Layers left by an earlier test would otherwise turn up in the checks of the current layer's
    // items.
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    model->clear();
    model->set_currentLayerIndex(-1);
}

void TestSvgMesh::pathDataGivesFigures_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("itemCount");
    QTest::addColumn<QVector<QPointF>>("firstOutline");

    // Closing adds a segment back to the start, so the first point appears again at the end.
    const QVector<QPointF> triangle{{10, 10}, {20, 10}, {20, 20}, {10, 10}};
    QTest::newRow("closed") << "M 10 10 L 20 10 L 20 20 Z" << 1 << triangle;
    QTest::newRow("closed at the end") << "M 10 10 L 20 10 L 20 20" << 1 << triangle;
    QTest::newRow("two figures") << "M0,0 L10,0 L10,10 Z M20,20 L30,20 L30,30 Z" << 2
                                 << QVector<QPointF>{{0, 0}, {10, 0}, {10, 10}, {0, 0}};
    // A move without a Z before it stays in the same figure, and closing leads back to the first
    // start 0,0, not to 20,20.
    QTest::newRow("move inside a figure") << "M0,0 L10,0 M20,20 L30,20" << 1
                                          << QVector<QPointF>{{0, 0}, {10, 0}, {20, 20}, {30, 20}, {0, 0}};
    // A minus sign or a second dot begins a new number, which gives 0, -5.5 and 0.5. The 0.5 is
    // half a pair and is completed by the 1 beyond the letter L.
    QTest::newRow("numbers without separators") << "M0-5.5.5 L 1" << 1 << QVector<QPointF>{{0, -5.5}, {0.5, 1}, {0, -5.5}};
    // A start alone makes no node, but the Z still ends a figure, so an item without nodes is
    // expected.
    QTest::newRow("empty figure") << "M 1 1 Z" << 1 << QVector<QPointF>{};
    QTest::newRow("two empty figures") << "Z Z" << 2 << QVector<QPointF>{};
}

void TestSvgMesh::pathDataGivesFigures()
{
    QFETCH(QString, data);
    QFETCH(int, itemCount);
    QFETCH(QVector<QPointF>, firstOutline);
    SvgMesh::parsePathData(data, items);
    QCOMPARE(items.size(), itemCount);
    QCOMPARE(items.first()->kind, int(PictureItem::bezier));
    QCOMPARE(outlinePoints(*items.first()), firstOutline);
    // The start of the figure is held by its first segment; no move node comes before it.
    if (!items.first()->nodes.isEmpty())
        QCOMPARE(items.first()->nodes.first().type, int(PathNode::segment));
}

void TestSvgMesh::relativeCommandsMatchAbsolute()
{
    // The first move is counted from 0,0, so the steps lead to 5,5, then 15,5, then 15,15. The
    // second call adds its figure behind the first.
    SvgMesh::parsePathData(QStringLiteral("m 5 5 l 10 0 l 0 10 z"), items);
    SvgMesh::parsePathData(QStringLiteral("M 5 5 L 15 5 L 15 15 Z"), items);
    QCOMPARE(items.size(), 2);
    QCOMPARE(outlinePoints(*items[0]), outlinePoints(*items[1]));
}

void TestSvgMesh::horizontalLineLeavesAHalfPair()
{
    // The 10 moves x and keeps y at 0. The 20 adds no point, so the next segment is the closing
    // one.
    SvgMesh::parsePathData(QStringLiteral("M0 0 h 10 20"), items);
    QCOMPARE(items.size(), 1);
    QCOMPARE(outlinePoints(*items[0]), (QVector<QPointF>{{0, 0}, {10, 0}, {0, 0}}));
}

void TestSvgMesh::arcBecomesStraightSteps()
{
    // The chord is as long as the radius, so the arc spans 60 degrees. 60 / 1.8 is 33.3, hence 33
    // whole steps up to 59.4 degrees and one more to the exact end.
    SvgMesh::parsePathData(QStringLiteral("M 0 0 A 10 10 0 0 1 10 0"), items);
    QCOMPARE(items.size(), 1);
    // 33 steps of 1.8 degrees, the end point, and the closing segment.
    QCOMPARE(items[0]->nodes.size(), 35);
    QCOMPARE(items[0]->nodes[33].end, QPointF(10, 0));
    for (int i = 0; i < 33; ++i) {
        // Two circles of radius 10 pass through both ends, with centres 8.66 above and below the
        // middle of the chord. A point on either one is accepted.
        const QPointF p = items[0]->nodes[i].end;
        QVERIFY(qAbs(std::hypot(p.x() - 5.0, p.y() - 10.0 * std::sqrt(0.75)) - 10.0) < 1e-3
                || qAbs(std::hypot(p.x() - 5.0, p.y() + 10.0 * std::sqrt(0.75)) - 10.0) < 1e-3);
    }
}

void TestSvgMesh::arcTooSmallForItsChordIsDropped()
{
    // The expected warning has to be announced before the call, and the test fails if it does not
    // come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^arc2Line")));
    SvgMesh::parsePathData(QStringLiteral("M 0 0 A 5 5 0 0 1 10 0 L 10 10"), items);
    QCOMPARE(items.size(), 1);
    // The arc leaves no node, yet the pen has moved to its end: the next line starts at 10,0.
    QCOMPARE(items[0]->nodes.first().start, QPointF(10, 0));
    QCOMPARE(items[0]->nodes.first().end, QPointF(10, 10));
}

void TestSvgMesh::brokenXmlIsRefused()
{
    // The path is readable, but its tag is never closed. The error must leave the list empty,
    // without the figure read so far.
    QCOMPARE(SvgMesh::readItems("<svg><path d='M0 0 L1 1'></svg>", items), int(MeshLoaderBase::errInvalid));
    QVERIFY(items.isEmpty());
    QCOMPARE(SvgMesh::getInstance()->load(home.filePath(QStringLiteral("missing.svg")), nullptr),
             int(MeshLoaderBase::errOpen));
}

// A lone sign in path data reads as 0, as drawing programs read it; a
// transform with a word where a number belongs is left out, so the drawing
// keeps its size instead of being scaled to nothing. Both say what was bad.
void TestSvgMesh::badNumbersAreNamed()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^path data: \"coordinate\" is not a number \\(\"-\"\\)")));
    SvgMesh::parsePathData(QStringLiteral("M 10 10 L 20 10 L - 5"), items);
    QCOMPARE(items.size(), 1);
    // The sign takes the place of x, so 5 remains y and the pair is 0,5. Skipping it would shift
    // the numbers that follow into the wrong pairs.
    QCOMPARE(outlinePoints(*items[0]), (QVector<QPointF>{{10, 10}, {20, 10}, {0, 5}, {10, 10}}));
    // The next call appends to the same list, and its count of 1 needs an empty one.
    qDeleteAll(items);
    items.clear();

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^<path>: \"transform\" is not a number .*ignored$")));
    QCOMPARE(SvgMesh::readItems("<svg><path transform='scale(wide)' d='M0 0 L10 0 L10 10'/></svg>", items), 0);
    QCOMPARE(items.size(), 1);
    QCOMPARE(outlinePoints(*items[0]), (QVector<QPointF>{{0, 0}, {10, 0}, {10, 10}, {0, 0}}));
}

void TestSvgMesh::polylinePointsCloseIntoAFigure()
{
    // The line element and the path with a prefix give no item and no error, so the polyline's
    // figure is the only one.
    QCOMPARE(SvgMesh::readItems("<svg><polyline points='0,0 10,0 10,10'/><line x1='0' y1='0' x2='5' y2='5'/>"
                                "<svg:path d='M0 0 L5 0 L5 5'/></svg>",
                                items),
             0);
    QCOMPARE(items.size(), 1);
    QCOMPARE(outlinePoints(*items[0]), (QVector<QPointF>{{0, 0}, {10, 0}, {10, 10}, {0, 0}}));
}

void TestSvgMesh::drawingOutsideTheAreaIsCentred_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("moved");
    QTest::newRow("wholly negative") << "M -300 -200 L -100 -200 L -100 -100 Z" << true;
    // The bounds reach from -100 to 1 both ways, so a single unit inside the area is enough to
    // leave the drawing where it is.
    QTest::newRow("overlapping by a pixel") << "M -100 -100 L 1 -100 L 1 1 Z" << false;
}

void TestSvgMesh::drawingOutsideTheAreaIsCentred()
{
    QFETCH(QString, data);
    QFETCH(bool, moved);
    SvgMesh::parsePathData(data, items);
    const QRectF before = items[0]->bounds;
    SvgMesh::placeItems(items);
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    QCOMPARE(model->currLayer()->items, items);
    items.clear(); // the layer owns them now
    const QRectF after = model->currLayer()->items[0]->bounds;
    const QPointF areaCentre(model->paintWidth / 2.0, model->paintHeight / 2.0);
    QCOMPARE(after.center() == areaCentre, moved);
    QCOMPARE(after == before, !moved);
    // Centring may shift the drawing but not scale it.
    QCOMPARE(after.size(), before.size());
}

void TestSvgMesh::loadedFileAddsToTheCurrentLayer()
{
    const QString path = home.filePath(QStringLiteral("shapes.svg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<svg xmlns='http://www.w3.org/2000/svg'><g><path d='M10 10 L20 10 L20 20 Z'/></g>"
               "<polygon points='30,30 40,30 40,40'/></svg>");
    // Closing flushes the text to disk; the load opens the file by its path and might otherwise
    // find it incomplete.
    file.close();
    QCOMPARE(SvgMesh::getInstance()->load(path, nullptr), 0);
    // Lets queued events run before the layer's items are counted.
    QCoreApplication::processEvents();
    QCOMPARE(PictureLayerListModel::getInstance()->currLayer()->items.size(), 2);
}

void TestSvgMesh::outlinesMatchTheSvgRenderer()
{
    // Covers a plain polygon, curves with the shorthand S and T, a relative arc, and a path with a
    // hole under nested transforms.
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='300' viewBox='0 0 400 300'>"
                           "<polygon points='20,20 120,20 120,90 20,90'/>"
                           "<path d='M150 40 C 180 0 240 0 270 40 S 300 120 210 130 Q 160 120 150 40 T 120 10 Z'/>"
                           "<path d='M300 150 a 50 40 0 1 0 60 40 z'/>"
                           "<g transform='translate(60 170)'><path transform='rotate(20) scale(1.5 1)' "
                           "d='M0 0 L80 0 L80 50 L0 50 Z M20 15 L20 35 L60 35 L60 15 Z'/></g>"
                           "</svg>";
    QCOMPARE(SvgMesh::readItems(svg, items), 0);
    QCOMPARE(items.size(), 5); // the path with a hole gives two

    QSvgRenderer renderer(svg);
    QVERIFY(renderer.isValid());
    QImage expected = blankMask(QSize(400, 300));
    {
        // The block ends the painter before the image is read.
        QPainter painter(&expected);
        renderer.render(&painter);
    }
    QImage drawn = blankMask(QSize(400, 300));
    {
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath all;
        // The hole runs against the direction of its outer square, so the windings cancel to 0 and
        // it stays blank. This needs both figures in one path, though they are separate items.
        all.setFillRule(Qt::WindingFill);
        for (const PictureItem* item : qAsConst(items))
            all.addPath(itemPath(*item));
        painter.fillPath(all, Qt::black);
    }
    // Both directions are needed. If the first picture lacks a line one pixel wide, blank pixels
    // beside that line in the second excuse it; with the pictures swapped, the ink finds no
    // partner and counts.
    QCOMPARE(mismatchesBeyondOnePixel(expected, drawn), 0);
    QCOMPARE(mismatchesBeyondOnePixel(drawn, expected), 0);
}

QTEST_MAIN(TestSvgMesh)
#include "tst_SvgMesh.moc"
