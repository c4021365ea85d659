/*
 * Checks SVG layer pictures at two levels: the exact text built from a frame and its outlines, and
 * the pixels that appear when the text is drawn. Text goes from layerDocument into a file in a
 * temporary folder and from there to the reader. Where librsvg's renderer is available it draws
 * the same file, and both drawings have to meet the same pixel rules.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "formats/ZipImageSvg.h"
#include "support/ContourSourceDouble.h"
#include "support/RsvgRender.h"

namespace {
// 48 x 30 pixels on 96 x 60 mm: two millimetres a pixel.
ZipImageSvg::Frame frame(bool mirrored)
{
    ZipImageSvg::Frame f;
    f.resolutionX = 48;
    f.resolutionY = 30;
    f.machineWidth = 96.0;
    f.machineDepth = 60.0;
    f.mirrored = mirrored;
    return f;
}

// Turning the order of the points turns the winding. Under SVG's default fill rule an inner
// outline is a hole only if it runs against the outer one.
std::vector<QVector2D> reversed(std::vector<QVector2D> points)
{
    std::reverse(points.begin(), points.end());
    return points;
}

// A 20 mm square around (10, 0) with a 8 mm square hole.
std::vector<std::vector<QVector2D>> ring()
{
    // The last argument is half the side: 10 gives 20 mm or 10 pixels, 4 gives 8 mm or 4 pixels.
    // The centre at 10 mm falls on x = 10 / 2 + 24 = 29.
    return {ContourSourceDouble::square(10, 0, 10), reversed(ContourSourceDouble::square(10, 0, 4))};
}

// Empty text counts as a failure, since more than 0 bytes must be written. The file is closed on
// return, so a reader opened afterwards sees all of it.
bool writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) > 0;
}
} // namespace

// SVG layer pictures: the document text, and its drawing by our reader and
// by an independent renderer.
class TestZipImageSvg : public QObject
{
    Q_OBJECT
private slots:
    void documentLines();
    void contourPaths_data();
    void contourPaths();
    void drawingShowsTheOutlines_data();
    void drawingShowsTheOutlines();
    void notAnSvgDrawsNothing();
};

void TestZipImageSvg::documentLines()
{
    const QString text = ZipImageSvg::layerDocument(frame(false), {});
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Seven lines of text, each ended by a line break, split into eight parts; the last one is
    // empty.
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines[0], QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    QVERIFY(lines[1].startsWith(QStringLiteral("<svg version=\"1.1\" id=\"")));
    // The id is compared as UTF-8 bytes, which keeps the check independent of the encoding this
    // source is compiled with.
    QVERIFY(lines[1].toUtf8().contains("\xC3\x8D\xC2\xBC\xC2\xB2\xC3\xA3_1\""));
    QVERIFY(lines[1].endsWith(QStringLiteral("xmlns=\"http://www.w3.org/2000/svg\" "
                                             "xmlns:xlink=\"http://www.w3.org/1999/xlink\" x=\"0px\" y=\"0px\"")));
    QCOMPARE(lines[2], QStringLiteral("viewBox=\"0 0 48 30\" xml:space=\"preserve\">"));
    QCOMPARE(lines[3], QStringLiteral("<g>"));
    QCOMPARE(lines[4], QStringLiteral("<path d=\"\" />"));
    QCOMPARE(lines[5], QStringLiteral("</g>"));
    QCOMPARE(lines[6], QStringLiteral("</svg>"));
    QCOMPARE(lines[7], QString());
    QCOMPARE(ZipImageSvg::fileName(12), QStringLiteral("12.svg"));
}

void TestZipImageSvg::contourPaths_data()
{
    QTest::addColumn<bool>("mirrored");
    QTest::addColumn<QString>("path");
    // Square corners (0,0) (10,0) (10,10) (0,10): x = px / 2 + 24, y = 15 - py / 2.
    QTest::newRow("plain") << false << " M24 15 L29 15 L29 10 L24 10Z M24.5 14.5Z";
    // Mirrored: x = 24 - px / 2, middle points backwards.
    QTest::newRow("mirrored") << true << " M24 15 L24 10 L19 10 L19 15Z M23.5 14.5Z";
}

void TestZipImageSvg::contourPaths()
{
    QFETCH(bool, mirrored);
    QFETCH(QString, path);
    // The outline is closed by repeating its first point. That last point is left out of the path,
    // and Z draws the closing side instead.
    const std::vector<QVector2D> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    // Two points: only the move is written, the last point never.
    const std::vector<QVector2D> pair{{1, 1}, {5, 5}};
    // An empty outline between two others adds nothing to the path. When mirrored, the first point
    // stays first and the others follow backwards: (10,0) becomes 19,15 and moves from second to
    // last, which keeps the winding on the picture unchanged by the flip.
    const QString text = ZipImageSvg::layerDocument(frame(mirrored), {square, {}, pair});
    QCOMPARE(text.split(QLatin1Char('\n'))[4], QStringLiteral("<path d=\"%1\" />").arg(path));
}

void TestZipImageSvg::drawingShowsTheOutlines_data()
{
    QTest::addColumn<bool>("mirrored");
    QTest::newRow("plain") << false;
    QTest::newRow("mirrored") << true;
}

// The ring sits right of the centre (mirrored: left of it); its hole stays
// dark in our drawing and in librsvg's.
void TestZipImageSvg::drawingShowsTheOutlines()
{
    QFETCH(bool, mirrored);
    QTemporaryDir dir;
    const QString svgPath = dir.filePath(QStringLiteral("0.svg"));
    QVERIFY(writeFile(svgPath, ZipImageSvg::layerDocument(frame(mirrored), ring())));
    QList<QImage> drawings{ZipImageSvg::picture(svgPath, 48, 30)};
    QCOMPARE(drawings[0].format(), QImage::Format_Grayscale8);
    // Without the renderer the slot still checks our own drawing and does not fail.
    if (RsvgRender::available()) {
        const QImage theirs = RsvgRender::render(svgPath, dir.filePath(QStringLiteral("0.png")));
        QCOMPARE(theirs.size(), QSize(48, 30));
        QImage alpha(48, 30, QImage::Format_Grayscale8);
        // The coverage of the other drawing is read from its alpha, so the fill colour does not
        // matter and empty pixels count as 0.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 48; ++x)
                alpha.scanLine(y)[x] = uchar(qAlpha(theirs.pixel(x, y)));
        drawings << alpha;
    }
    // The ring covers pixels 24..33 (mirrored 14..23) and rows 10..19, the
    // hole 27..30 (mirrored 17..20) and rows 13..16.
    const int left = mirrored ? 14 : 24, holeLeft = mirrored ? 17 : 27;
    for (const QImage& d : drawings) {
        int lit = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 48; ++x) {
                const bool inRing = x >= left && x < left + 10 && y >= 10 && y < 20;
                const bool inHole = x >= holeLeft && x < holeLeft + 4 && y >= 13 && y < 17;
                const int want = inRing && !inHole ? 255 : 0;
                // Two grey steps of tolerance leave room for the rounding of two different
                // renderers.
                QVERIFY2(std::abs(int(d.constScanLine(y)[x]) - want) <= 2,
                         qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
                lit += want != 0;
            }
        }
        // Counts the expected pixels, not the drawn ones: a 10 x 10 ring less a 4 x 4 hole is 84,
        // which confirms the bounds used above.
        QCOMPARE(lit, 100 - 16);
    }
}

void TestZipImageSvg::notAnSvgDrawsNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("1.svg"));
    QVERIFY(writeFile(path, QStringLiteral("not svg")));
    // Text that is no SVG and a file that does not exist both end in a null image, which callers
    // can test for.
    QVERIFY(ZipImageSvg::picture(path, 48, 30).isNull());
    QVERIFY(ZipImageSvg::picture(dir.filePath(QStringLiteral("missing.svg")), 48, 30).isNull());
}

QTEST_MAIN(TestZipImageSvg)
#include "tst_ZipImageSvg.moc"
