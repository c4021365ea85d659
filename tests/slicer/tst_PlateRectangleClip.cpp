#include "common/ScannedMeshes.h"
#include "core/Box2f.h"
#include "core/ElementMesh.h"
#include "core/PathUtils.h"
#include "geometry/PolygonOffsetter.h"
#include "slicer/LayerSectionCutter.h"
#include "slicer/PlateRectangleClip.h"
#include "slicer/SlicerElement.h"

#include <QtTest>

#include <algorithm>

// The quick clip of a contour to the plate against the polygon offsetter's
// intersection, which it stands in for: where it takes a contour, the same
// loops must come out, point for point and in the same order.

namespace PlateClipCases {

using Path = PlateRectangleClip::Path;
using PathList = std::vector<Path>;

// A table column of its own: the plain point list may be declared by
// another test of the program.
struct Contour
{
    Path points;
};

constexpr double gridScale = LayerSectionCutter::intScale;

PathList offsetterIntersection(const Path& contour, const Box2f& plate)
{
    const Path rectangle{
        {plate.minX, plate.minY}, {plate.maxX, plate.minY}, {plate.maxX, plate.maxY}, {plate.minX, plate.maxY}};
    PolygonOffsetter offsetter(gridScale);
    offsetter.combinePaths({contour, rectangle}, 4, false, 0.05);
    PathList out;
    offsetter.getResult(out);
    return out;
}

// Whether the quick clip took the contour; its loops, if so, in `out`.
bool quickIntersection(PlateRectangleClip& clip, PolygonOffsetter& offsetter, const Path& contour, const Box2f& plate,
                       PathList& out)
{
    if (!clip.intersect(contour, plate, offsetter))
        return false;
    offsetter.getResult(out);
    return true;
}

Path reversed(Path p)
{
    std::reverse(p.begin(), p.end());
    return p;
}

// The area the cutter measures of the pieces: each turned round where the
// contour was a hole, closed, and summed in order.
double closedPiecesArea(PathList pieces, bool turned)
{
    double area = 0.0;
    for (Path& piece : pieces) {
        if (turned)
            std::reverse(piece.begin(), piece.end());
        if (!piece.empty() && piece.back() != piece.front())
            piece.push_back(piece.front());
        area += printerHelper::polygonArea(piece);
    }
    return area;
}

// Whether the offsetter's own sum of its results' areas is that one, bit
// for bit, either way round: the layer's figures are summed from it.
bool sameAreaAsThePieces(const PolygonOffsetter& offsetter, const PathList& pieces)
{
    return offsetter.resultArea(false) == closedPiecesArea(pieces, false)
           && offsetter.resultArea(true) == closedPiecesArea(pieces, true);
}

// The quick clips of every contour to each of its plates against the
// offsetter: how many the clip took, and how many of those gave other
// loops or another area.
struct ClipTally
{
    int taken = 0;
    int differing = 0;
};

template <class PlatesOf>
ClipTally tallyQuickClips(const PathList& contours, PlatesOf platesOf)
{
    PlateRectangleClip clip(gridScale);
    PolygonOffsetter offsetter(gridScale);
    ClipTally tally;
    for (const Path& contour : contours)
        for (const Box2f& plate : platesOf(contour)) {
            PathList pieces;
            if (!quickIntersection(clip, offsetter, contour, plate, pieces))
                continue;
            ++tally.taken;
            tally.differing += pieces != offsetterIntersection(contour, plate) || !sameAreaAsThePieces(offsetter, pieces);
        }
    return tally;
}

// A comb standing on y = -20 whose teeth reach over the plate's top edge
// at y = 10: every tooth crosses that side twice.
Path comb(int teeth)
{
    Path p{{-20, -20}, {20, -20}};
    for (int k = teeth - 1; k >= 0; --k) {
        const float x = -18.0f + 36.0f * (k + 0.5f) / teeth;
        p.push_back({x + 1.3f, 14.7f});
        p.push_back({x - 1.1f, 15.3f});
        p.push_back({x - 1.7f, 2.9f});
    }
    p.push_back({-20, -20});
    return p;
}

// Every contour of the open Wuson cut every `step` mm from `first`, holes
// turned counter-clockwise as the slicer hands them to the clip, and the
// scan's box; no contour when the assimp test models are not installed.
PathList scanContours(float first, float step, QVector3D& boxMin, QVector3D& boxMax)
{
    const ScannedMeshes::TriangleList triangles = ScannedMeshes::load(ScannedMeshes::scans()[0], 60.0f);
    if (triangles.empty())
        return {};
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, triangles);
    mesh.preProcessSlicer(2, 0.5);
    SlicerElement element;
    element.mesh = &mesh;
    mesh.boundingBox(&element.boxMin, &element.boxMax);
    boxMin = element.boxMin;
    boxMax = element.boxMax;
    LayerSectionCutter cutter;
    PathList contours;
    for (float z = first; z < element.boxMax.z(); z += step) {
        LayerSectionCutter::Layer layer;
        layer.z = z;
        for (const LayerSectionCutter::Contour& c : cutter.cut({element}, layer).contours)
            contours.push_back(c.outer ? c.points : reversed(c.points));
    }
    return contours;
}

} // namespace PlateClipCases

Q_DECLARE_METATYPE(PlateClipCases::Contour)

using namespace PlateClipCases;

class tst_PlateRectangleClip : public QObject
{
    Q_OBJECT

private slots:
    void sameLoopsAsTheOffsetter_data();
    void sameLoopsAsTheOffsetter();
    void sameLoopsForAScanOverTheEdge();
    void sameLoopsWhereContourPointsLieOnTheSides();
    void cutterClipsAsTheOffsetter_data();
    void cutterClipsAsTheOffsetter();
};

void tst_PlateRectangleClip::sameLoopsAsTheOffsetter_data()
{
    QTest::addColumn<Contour>("contour");
    QTest::addColumn<bool>("quick");
    const Path overRight{{5.13f, -3.37f}, {17.71f, -2.91f}, {16.9f, 4.43f}, {4.87f, 3.97f}, {5.13f, -3.37f}};
    QTest::newRow("over the right side") << Contour{overRight} << true;
    // Holes reach the clip turned counter-clockwise; one that is not gives
    // what the offsetter gives.
    QTest::newRow("clockwise over the right side") << Contour{reversed(overRight)} << true;
    // A point given twice in a row, on and off the plate, makes no edge.
    QTest::newRow("a point repeated on either side")
        << Contour{Path{{5.13f, -3.37f}, {17.71f, -2.91f}, {17.71f, -2.91f}, {16.9f, 4.43f}, {4.87f, 3.97f},
                        {4.87f, 3.97f}}}
        << true;
    QTest::newRow("teeth over the top side") << Contour{comb(7)} << true;
    QTest::newRow("a band across the plate")
        << Contour{Path{{-14.1f, -2.3f}, {0.3f, -2.6f}, {13.9f, -2.7f}, {14.3f, 3.1f}, {0.1f, 3.0f}, {-13.7f, 2.9f}, {-14.1f, -2.3f}}}
        << true;
    // An edge over two sides at once is left to the offsetter.
    QTest::newRow("one edge across the plate")
        << Contour{Path{{-14.1f, -2.3f}, {13.9f, -2.7f}, {14.3f, 3.1f}, {-13.7f, 2.9f}, {-14.1f, -2.3f}}} << false;
    QTest::newRow("around a corner")
        << Contour{Path{{5.3f, 5.1f}, {15.2f, 5.4f}, {14.9f, 15.6f}, {4.8f, 15.3f}, {5.3f, 5.1f}}} << true;
    // Cases left to the offsetter.
    QTest::newRow("an edge across a corner") << Contour{Path{{5.3f, 6.1f}, {15.2f, 13.4f}, {4.8f, 15.3f}, {5.3f, 6.1f}}} << false;
    QTest::newRow("crossing itself over the side")
        << Contour{Path{{5.1f, -3.3f}, {15.2f, 3.4f}, {15.1f, -3.2f}, {4.9f, 3.1f}, {5.1f, -3.3f}}} << false;
    // A point on a side splits it, as the offsetter's intake splits it;
    // the plate's right side is x = 10.
    QTest::newRow("through the right side at a point")
        << Contour{Path{{5.13f, -3.37f}, {10.0f, -2.91f}, {16.9f, -2.43f}, {16.9f, 4.43f}, {4.87f, 3.97f}}} << true;
    QTest::newRow("a corner on the right side")
        << Contour{Path{{5.3f, -3.1f}, {10.0f, -2.9f}, {14.9f, 3.6f}, {4.8f, 3.3f}, {5.3f, -3.1f}}} << true;
    QTest::newRow("touching the right side from outside")
        << Contour{Path{{12.1f, -3.4f}, {17.7f, -2.9f}, {16.9f, 4.4f}, {10.0f, 0.7f}, {12.3f, -1.1f}}} << true;
    QTest::newRow("touching the right side from inside and crossing it")
        << Contour{Path{{5.1f, -6.4f}, {10.0f, -5.1f}, {6.2f, -2.3f}, {15.7f, 1.9f}, {4.9f, 3.3f}}} << true;
    QTest::newRow("points on two sides, teeth over a third")
        << Contour{Path{{-10.0f, -2.1f}, {-6.3f, -10.0f}, {2.2f, -8.7f}, {3.1f, -13.3f}, {5.2f, -12.9f},
                        {4.4f, 4.1f}, {-3.3f, 5.7f}}}
        << true;
    QTest::newRow("entering and leaving at points only")
        << Contour{Path{{-10.0f, -2.1f}, {-14.3f, -3.3f}, {-13.9f, 4.6f}, {-10.0f, 3.9f}, {-6.1f, 0.4f}}} << true;
    // An edge along a side, or a point on a side's line past a corner, is
    // left to the offsetter.
    QTest::newRow("an edge along the right side")
        << Contour{Path{{5.13f, -3.37f}, {10.0f, -2.91f}, {10.0f, 2.43f}, {16.9f, 4.43f}, {4.87f, 3.97f}}} << false;
    QTest::newRow("a point on the right side's line past the corner")
        << Contour{Path{{5.3f, 6.1f}, {14.2f, 6.4f}, {10.0f, 13.4f}, {4.8f, 15.3f}, {5.3f, 6.1f}}} << false;
    QTest::newRow("around the plate")
        << Contour{Path{{-30.0f, -30.0f}, {30.0f, -30.0f}, {30.0f, 30.0f}, {-30.0f, 30.0f}, {-30.0f, -30.0f}}} << false;
}

void tst_PlateRectangleClip::sameLoopsAsTheOffsetter()
{
    QFETCH(Contour, contour);
    QFETCH(bool, quick);
    const Box2f plate = Box2f::fromExtents(-10, 10, -10, 10);
    PlateRectangleClip clip(gridScale);
    PolygonOffsetter offsetter(gridScale);
    PathList pieces;
    QCOMPARE(quickIntersection(clip, offsetter, contour.points, plate, pieces), quick);
    if (!quick)
        return;
    QCOMPARE(pieces, offsetterIntersection(contour.points, plate));
    QVERIFY(sameAreaAsThePieces(offsetter, pieces));
}

// Every contour of a real scan, cut at many heights, over a plate that
// takes only part of it: the open Wuson's rebuilt contours are what the
// slicer clips.
void tst_PlateRectangleClip::sameLoopsForAScanOverTheEdge()
{
    QVector3D boxMin, boxMax;
    const PathList contours = scanContours(0.23f, 0.137f, boxMin, boxMax);
    if (contours.empty())
        QSKIP("the assimp test models are not installed");
    // Over two sides of the plate each, off the two others.
    const float x0 = boxMin.x(), x1 = boxMax.x(), y0 = boxMin.y(), y1 = boxMax.y();
    const Box2f plates[2] = {Box2f::fromExtents(x0 * 0.4f, x1 * 1.5f, y0 * 1.5f, y1 * 0.3f),
                             Box2f::fromExtents(x0 * 1.5f, x1 * 0.7f, y0 * 0.2f, y1 * 1.5f)};
    int overSides = 0;
    for (const Path& contour : contours)
        for (const Box2f& plate : plates) {
            const auto onPlate = [&](const QVector2D& p) {
                return plate.minX <= p.x() && p.x() <= plate.maxX && plate.minY <= p.y() && p.y() <= plate.maxY;
            };
            overSides += std::any_of(contour.begin(), contour.end(), onPlate)
                         && !std::all_of(contour.begin(), contour.end(), onPlate);
        }
    const ClipTally tally =
        tallyQuickClips(contours, [&](const Path&) { return std::vector<Box2f>(plates, plates + 2); });
    QCOMPARE(tally.differing, 0);
    // Most contours over a side are the common case.
    QVERIFY2(tally.taken * 4 > overSides * 3,
             qPrintable(QStringLiteral("%1 of %2 contours").arg(tally.taken).arg(overSides)));
}

// Plates whose sides run through points of the scan's own contours: where
// such a point splits a side, the quick clip must split it as the
// offsetter's intake does.
void tst_PlateRectangleClip::sameLoopsWhereContourPointsLieOnTheSides()
{
    QVector3D boxMin, boxMax;
    const PathList contours = scanContours(0.31f, 0.411f, boxMin, boxMax);
    if (contours.empty())
        QSKIP("the assimp test models are not installed");
    const float x0 = boxMin.x() - 1, x1 = boxMax.x() + 1, y0 = boxMin.y() - 1, y1 = boxMax.y() + 1;
    int tried = 0;
    const ClipTally tally = tallyQuickClips(contours, [&](const Path& contour) {
        // A side through a point a third of the way round the contour,
        // another through one two thirds of the way: on the grid, each
        // lies exactly on its side.
        const QVector2D& a = contour[contour.size() / 3];
        const QVector2D& b = contour[contour.size() * 2 / 3];
        tried += 2;
        return std::vector<Box2f>{Box2f::fromExtents(x0, a.x(), y0, y1), Box2f::fromExtents(x0, x1, b.y(), y1)};
    });
    QCOMPARE(tally.differing, 0);
    // Most of them are taken, or the points on the sides were not.
    QVERIFY2(tally.taken * 2 > tried, qPrintable(QStringLiteral("%1 of %2 plates").arg(tally.taken).arg(tried)));
}

void tst_PlateRectangleClip::cutterClipsAsTheOffsetter_data()
{
    QTest::addColumn<Contour>("contour");
    QTest::addColumn<bool>("outer");
    const auto square = [](float x, float y) {
        return Path{{x, y}, {x + 4.1f, y + 0.2f}, {x + 3.9f, y + 4.3f}, {x + 0.1f, y + 4.1f}, {x, y}};
    };
    QTest::newRow("beyond the left side") << Contour{square(-16.0f, -2.0f)} << true;
    QTest::newRow("a hole beyond the top side") << Contour{reversed(square(1.0f, 12.0f))} << false;
    QTest::newRow("touching the right side") << Contour{square(10.0f, -2.0f)} << true;
    QTest::newRow("a grid step past the right side") << Contour{square(10.002f, -2.0f)} << true;
    QTest::newRow("over the bottom side") << Contour{square(1.0f, -12.0f)} << true;
    QTest::newRow("a hole over the bottom side") << Contour{reversed(square(1.0f, -12.0f))} << false;
}

// The cutter's clip, with its quick ways out, against the offsetter's
// intersection: the cutter turns a hole for the offsetter and its pieces
// back, and closes every piece.
void tst_PlateRectangleClip::cutterClipsAsTheOffsetter()
{
    QFETCH(Contour, contour);
    QFETCH(bool, outer);
    const Box2f plate = Box2f::fromExtents(-10, 10, -10, 10);
    LayerSectionCutter cutter;
    PathList pieces;
    QVERIFY(cutter.clipContourToPlatform(plate, outer, contour.points, pieces));
    for (Path& piece : pieces) {
        QVERIFY(piece.size() > 2 && piece.back() == piece.front());
        piece.pop_back();
        if (!outer)
            std::reverse(piece.begin(), piece.end());
    }
    QCOMPARE(pieces, offsetterIntersection(outer ? contour.points : reversed(contour.points), plate));
}

QTEST_MAIN(tst_PlateRectangleClip)
#include "tst_PlateRectangleClip.moc"
