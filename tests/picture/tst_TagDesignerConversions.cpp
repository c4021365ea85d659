#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "common/ProgramUnderTest.h"
#include "io/PictureItem.h"
#include "picture/DynGenerateAddTagItemListModel.h"
#include "picture/FontGlyphPath.h"
#include "picture/PictureLayer.h"
#include "picture/PictureLayerListModel.h"
#include "picture/PictureLayerPainter.h"
#include "settings/ConfigSet.h"

namespace {

// A point of the canvas that the picture placed by the tests never reaches.
const QPointF emptyCanvasPoint(30, 380);

const QStringList kConversionButtons{"designerToGrey", "designerToBlurred", "designerToLines", "designerToPath",
                                     "designerTo3D"};

bool onlyBlackAndWhite(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (p != qRgb(0, 0, 0) && p != qRgb(255, 255, 255))
                return false;
        }
    return true;
}

bool onlyGrey(const QImage& image, int* shades)
{
    QSet<int> seen;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p) || qAlpha(p) != 255)
                return false;
            seen.insert(qRed(p));
        }
    *shades = seen.size();
    return true;
}

} // namespace

// The designer's picture conversions as a user meets them: a picture file
// placed on the canvas stays a picture, and each conversion button acts on
// it; with nothing to act on, the buttons are not offered.
class TestTagDesignerConversions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void buttonsWaitForAPicture();
    void eachButtonActsOnThePlacedPicture();
    void textSizeIsKeptForTags();
    void cleanupTestCase();

private:
    QPoint onCanvas_(const QPointF& at) const;
    void expectButtons_(bool pictures, bool centreLines, bool outlines);

    ProgramUnderTest program{ProgramUnderTest::kShownSoon | ProgramUnderTest::Opaque};
    PictureItem* placed = nullptr;
};

void TestTagDesignerConversions::initTestCase()
{
    QVERIFY(program.start({VOLMIRAX_FIXTURES "/sample.stl"}));
    QVERIFY(program.waitIdle());
    program.chooseFromMenu("meshMenu", "tagDesignerItem");
    QTRY_VERIFY(program.item("designerCanvas") && program.item("designerCanvas")->isVisible());
}

void TestTagDesignerConversions::cleanupTestCase()
{
    program.shutdown();
}

QPoint TestTagDesignerConversions::onCanvas_(const QPointF& at) const
{
    return program.item("designerCanvas")->mapToScene(at).toPoint();
}

void TestTagDesignerConversions::expectButtons_(bool pictures, bool centreLines, bool outlines)
{
    QTRY_COMPARE(program.item("designerToGrey")->isEnabled(), pictures);
    QCOMPARE(program.item("designerGreyLevel")->isEnabled(), pictures);
    QCOMPARE(program.item("designerToBlurred")->isEnabled(), pictures);
    QCOMPARE(program.item("designerBlurSize")->isEnabled(), pictures);
    QCOMPARE(program.item("designerTo3D")->isEnabled(), pictures);
    QCOMPARE(program.item("designerToLines")->isEnabled(), centreLines);
    QCOMPARE(program.item("designerToPath")->isEnabled(), outlines);
}

// Nothing selected, or only a drawn shape: no conversion is offered.
void TestTagDesignerConversions::buttonsWaitForAPicture()
{
    for (const QString& name : kConversionButtons)
        QVERIFY2(program.item(name), qPrintable(name));
    expectButtons_(false, false, false);

    program.click(program.item("designerTool_rectangle"));
    const QPoint a = onCanvas_(QPointF(420, 60)), b = onCanvas_(QPointF(560, 120));
    QTest::mousePress(program.window(), Qt::LeftButton, Qt::NoModifier, a);
    QTest::mouseMove(program.window(), (a + b) / 2);
    QTest::mouseMove(program.window(), b);
    QTest::mouseRelease(program.window(), Qt::LeftButton, Qt::NoModifier, b);
    program.click(program.item("designerTool_select"));
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, onCanvas_(QPointF(490, 90)));
    PictureLayer* layer = PictureLayerListModel::getInstance()->currLayer();
    QCOMPARE(PictureLayerPainter::getInstance()->selectedItems, QSet<PictureItem*>{layer->items.first()});
    expectButtons_(false, false, false);
    program.shot(QStringLiteral("tag-designer-conversions-none.png"));
}

void TestTagDesignerConversions::eachButtonActsOnThePlacedPicture()
{
    PictureLayerListModel* designer = PictureLayerListModel::getInstance();
    PictureLayerPainter* editor = PictureLayerPainter::getInstance();
    PictureLayer* layer = designer->currLayer();
    // A light grey picture with a dark bar and a dark frame: something for
    // every conversion to find. The strokes are the dark pixels: the bar's
    // centre line is an open line, the frame's a closed loop.
    QTemporaryDir folder;
    QImage picture(80, 60, QImage::Format_ARGB32);
    picture.fill(QColor(200, 200, 200));
    {
        QPainter painter(&picture);
        painter.fillRect(10, 20, 60, 20, QColor(40, 40, 40));
        painter.setPen(QPen(Qt::black, 4));
        painter.drawRect(2, 2, 75, 55);
    }
    const QString path = folder.filePath(QStringLiteral("logo.png"));
    QVERIFY(picture.save(path));
    ProgramUnderTest::answerFileDialogWith(path);
    program.click(program.item("designerPicture"));
    QTRY_VERIFY(!designer->importImageBase.isEmpty());
    program.typeInto(program.input("designerPictureHeight"), QStringLiteral("15"));

    const QPoint at = onCanvas_(QPointF(200, 200));
    QTest::mouseMove(program.window(), at + QPoint(1, 1));
    QTest::mouseMove(program.window(), at);
    QTRY_VERIFY(program.item("designerWaitingPicture")->width() > 0);
    const int before = layer->items.size();
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, at);
    QTRY_VERIFY(designer->importImageBase.isEmpty());
    QCOMPARE(layer->items.size(), before + 1);
    placed = layer->items.last();
    QCOMPARE(placed->kind, int(PictureItem::image));
    QCOMPARE(editor->selectedItems, QSet<PictureItem*>{placed});
    expectButtons_(true, true, true);
    QTRY_COMPARE(program.item("designerPickedKind")->property("text").toString(), QString("Picked: image"));
    QVERIFY(program.frames(3));
    program.shot(QStringLiteral("tag-designer-conversions-picture.png"));

    // Black and white: a copy made from the picture, next to it.
    program.click(program.item("designerToGrey"));
    QCOMPARE(layer->items.size(), before + 2);
    PictureItem* copy = layer->items.last();
    QCOMPARE(copy->kind, int(PictureItem::image));
    QCOMPARE(copy->sourceItem, placed);
    QCOMPARE(copy->p1, placed->p1);
    QCOMPARE(copy->picture.size(), placed->picture.size());
    QVERIFY(onlyBlackAndWhite(copy->picture));
    QVERIFY(program.frames(3));
    program.shot(QStringLiteral("tag-designer-conversions-grey.png"));

    // Blur redoes that copy, as nothing came after it.
    program.typeInto(program.input("designerBlurSize"), QStringLiteral("5"));
    program.click(program.item("designerToBlurred"));
    QCOMPARE(layer->items.size(), before + 2);
    QCOMPARE(layer->items.last(), copy);
    int shades = 0;
    QVERIFY(onlyGrey(copy->picture, &shades));
    QVERIFY2(shades > 2, qPrintable(QString::number(shades)));

    // Centre lines: open lines on the current layer.
    program.click(program.item("designerToLines"));
    const int afterLines = layer->items.size();
    QVERIFY(afterLines > before + 2);
    for (int i = before + 2; i < afterLines; ++i)
        QCOMPARE(layer->items.at(i)->kind, int(PictureItem::polyline));

    // Outlines: closed shapes the tag is made of, inside the picture's frame.
    program.click(program.item("designerToPath"));
    const int afterOutlines = layer->items.size();
    QVERIFY(afterOutlines >= afterLines + 2);
    for (int i = afterLines; i < afterOutlines; ++i) {
        QCOMPARE(layer->items.at(i)->kind, int(PictureItem::polygon));
        QVERIFY(placed->bounds.adjusted(-2, -2, 2, 2).contains(layer->items.at(i)->bounds));
    }

    // Edges: the analysis picture and the straight lines, as two pictures.
    program.click(program.item("designerTo3D"));
    QCOMPARE(layer->items.size(), afterOutlines + 2);
    for (int i = afterOutlines; i < afterOutlines + 2; ++i) {
        QCOMPARE(layer->items.at(i)->kind, int(PictureItem::image));
        QCOMPARE(layer->items.at(i)->sourceItem, placed);
        QVERIFY(!layer->items.at(i)->picture.isNull());
    }
    QVERIFY(program.frames(3));
    program.shot(QStringLiteral("tag-designer-conversions-done.png"));

    // Only the outlines become the tag; the pictures stay as references.
    program.click(program.item("designerApply"));

    // A click on empty canvas drops the selection and the offer with it.
    // Below and left of the picture, beyond the pick margin of its lines.
    const QPointF empty = emptyCanvasPoint;
    for (const PictureItem* item : layer->items)
        QVERIFY(!item->bounds.contains(editor->toCanvas(empty)));
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, onCanvas_(empty));
    QVERIFY(editor->selectedItems.isEmpty());
    expectButtons_(false, false, false);
}

// The size typed in the panel is what typed text and new tags take, and the
// size the next session starts with.
void TestTagDesignerConversions::textSizeIsKeptForTags()
{
    program.typeInto(program.input("designerTagSize"), QStringLiteral("34"));
    QCOMPARE(PictureLayerListModel::getInstance()->pixelSize, 34);
    QCOMPARE(FontGlyphPath::getInstance()->pixelSize, 34);
    QCOMPARE(ConfigSet::getInstance()->getGlobalConfParaR(QStringLiteral("tagTextFont"), 0.0), 34.0);
    DynGenerateAddTagItemListModel* tags = DynGenerateAddTagItemListModel::getInstance();
    const int before = tags->rowCount();
    QTest::mouseDClick(program.window(), Qt::LeftButton, Qt::NoModifier, onCanvas_(emptyCanvasPoint));
    QCOMPARE(tags->rowCount(), before + 1);
    QCOMPARE(tags->getPixelSize(tags->getID(before)), 34);
}

QTEST_MAIN(TestTagDesignerConversions)
#include "tst_TagDesignerConversions.moc"
