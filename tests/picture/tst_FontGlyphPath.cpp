#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include "io/PictureItem.h"
#include "picture/FontGlyphPath.h"

namespace {

QPainterPath itemsPath(const QList<PictureItem*>& items)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const PictureItem* item : items) {
        for (const PathNode& node : item->nodes) {
            if (node.type == PathNode::moveTo)
                path.moveTo(node.start);
            else
                path.cubicTo(node.c1, node.c2, node.end);
        }
    }
    return path;
}

int inkedPixels(const QPainterPath& path, const QSize& size)
{
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.fillPath(path, Qt::black);
    }
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            count += row[x] < 128 ? 1 : 0;
    }
    return count;
}

} // namespace

class TestFontGlyphPath : public QObject
{
    Q_OBJECT
public:
    TestFontGlyphPath() { qputenv("XDG_CONFIG_HOME", home.path().toUtf8()); }

private slots:
    void familiesAreSortedAndDistinct();
    void contoursBecomeItems_data();
    void contoursBecomeItems();
    void outlineStartsAtThePosition();
    void outlinesCoverTheGlyphArea();
    void writingTheSameValueStillNotifies();

private:
    QTemporaryDir home;
};

void TestFontGlyphPath::familiesAreSortedAndDistinct()
{
    const QStringList families = FontGlyphPath::getInstance()->fontFamilies;
    QVERIFY(!families.isEmpty());
    QStringList sorted = families;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(families, sorted);
    QCOMPARE(QSet<QString>(families.begin(), families.end()).size(), families.size());
    QCOMPARE(FontGlyphPath::getInstance()->fontName, families.first());
}

void TestFontGlyphPath::contoursBecomeItems_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("items");
    QTest::newRow("letter with a counter") << "O" << 2;
    QTest::newRow("empty") << "" << 0;
}

void TestFontGlyphPath::contoursBecomeItems()
{
    QFETCH(QString, text);
    QFETCH(int, items);
    QList<PictureItem*> list;
    FontGlyphPath::getInstance()->drawText(text, list, QPointF(10, 40), 40);
    QCOMPARE(list.size(), items);
    for (const PictureItem* item : qAsConst(list)) {
        QCOMPARE(item->kind, int(PictureItem::bezier));
        QCOMPARE(item->nodes.first().type, int(PathNode::moveTo));
    }
    qDeleteAll(list);
}

void TestFontGlyphPath::outlineStartsAtThePosition()
{
    QList<PictureItem*> list;
    FontGlyphPath* glyphs = FontGlyphPath::getInstance();
    glyphs->drawText(QStringLiteral("I"), list, QPointF(100, 50), 60);
    QVERIFY(!list.isEmpty());
    QCOMPARE(glyphs->pixelSize, 60);
    double minX = 1e9, minY = 1e9;
    for (const PictureItem* item : qAsConst(list)) {
        for (const PathNode& node : item->nodes) {
            for (const QPointF& p : {node.start, node.end}) {
                if (node.type == PathNode::moveTo && p == node.end)
                    continue;
                minX = std::min(minX, p.x());
                minY = std::min(minY, p.y());
            }
        }
    }
    QCOMPARE(minX, 100.0);
    QCOMPARE(minY, 50.0);
    qDeleteAll(list);
}

void TestFontGlyphPath::outlinesCoverTheGlyphArea()
{
    FontGlyphPath* glyphs = FontGlyphPath::getInstance();
    QList<PictureItem*> list;
    const QPointF at(20, 30);
    glyphs->drawText(QStringLiteral("Tag 08"), list, at, 120);
    QPainterPath reference;
    reference.addText(QPointF(0, 0), glyphs->font, QStringLiteral("Tag 08"));
    reference.translate(at - reference.boundingRect().topLeft());
    const QSize canvas(900, 200);
    const int expected = inkedPixels(reference, canvas);
    QVERIFY(expected > 1000);
    QVERIFY(qAbs(inkedPixels(itemsPath(list), canvas) - expected) <= expected / 200);
    qDeleteAll(list);
}

void TestFontGlyphPath::writingTheSameValueStillNotifies()
{
    FontGlyphPath* glyphs = FontGlyphPath::getInstance();
    QSignalSpy bold(glyphs, &FontGlyphPath::isBold_Notify);
    glyphs->setIsBold(glyphs->isBold);
    QCOMPARE(bold.count(), 1);
}

QTEST_MAIN(TestFontGlyphPath)
#include "tst_FontGlyphPath.moc"
