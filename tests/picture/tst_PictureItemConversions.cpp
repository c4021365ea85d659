/*
 * Runs the picture and text conversions through the layer model, with an editor present to hold
 * the selection. A test puts items into the current layer and into the editor's selection, calls a
 * conversion, then inspects the items added to the layer. Model and editor live for the whole
 * program, so init() empties both before each test. Expected numbers follow from small synthetic
 * pictures with known positions.
 */
#include <QPainter>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "io/PictureItem.h"
#include "picture/PictureItemConversions.h"
#include "picture/PictureLayer.h"
#include "picture/PictureLayerListModel.h"
#include "picture/PictureLayerPainter.h"

namespace {

QImage flat(int grey, const QSize& size = QSize(24, 16))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(grey, grey, grey));
    return image;
}

// A black square on white: one outline besides the frame.
QImage blackSquare()
{
    QImage image = flat(255, QSize(40, 40));
    // The temporary painter is destroyed at the end of the statement, so painting is finished
    // before the image is returned. The square covers pixels 10 to 29 in both directions.
    QPainter(&image).fillRect(10, 10, 20, 20, Qt::black);
    return image;
}

PictureItem* pictureItem(const QImage& image, const QPointF& at = QPointF(100, 50))
{
    PictureItem* item = new PictureItem(PictureItem::image);
    item->p1 = at;
    item->picture = image;
    // Position and picture were written directly, so the bounds must be brought up to date by
    // hand.
    item->updateBounds();
    return item;
}

PictureItem* textItem(const QString& text)
{
    PictureItem* item = new PictureItem(PictureItem::text);
    item->p1 = QPointF(20, 30);
    item->textString = text;
    item->pixelSize = 40;
    item->fontWeight = 75;
    // Nothing paints this item before it is converted, so its box is given here. The frame
    // expected in the text test is derived from it.
    item->textRect = QRect(0, 0, 90, 50);
    return item;
}

QList<PictureItem*> itemsOfKind(const PictureLayer* layer, int kind)
{
    // Keeps the order of the layer, so first() and last() on the result tell the earliest
    // conversion output from the latest.
    QList<PictureItem*> found;
    for (PictureItem* item : layer->items)
        if (item->kind == kind)
            found.append(item);
    return found;
}

} // namespace

// The designer's conversions of selected pictures and texts, called the way
// the panel's buttons call them, through the designer model.
class TestPictureItemConversions : public QObject
{
    Q_OBJECT
public:
    // Runs before the first getInstance() call, so what looks up the XDG configuration directory
    // later finds the temporary one. The directory exists by then, since members are built before
    // the constructor body.
    TestPictureItemConversions() { qputenv("XDG_CONFIG_HOME", home.path().toUtf8()); }

private slots:
    void initTestCase();
    void init();
    void greyNeedsALevelBelowTheValue_data();
    void greyNeedsALevelBelowTheValue();
    void greyAgainUpdatesTheSameCopy();
    void blurOfOneCopiesAsGrey();
    void pathTracesAFrameAndEachOutline();
    void pathStopsAtAnItemOfAnotherKind();
    void linesAndPathOfAText();
    void hiddenLayersAreSkipped();
    void threeDAddsTheEdgeAndLinePictures();
    void tracedContoursCloseOnlyOpenOnes();

private:
    PictureItem* addSelected_(PictureItem* item);

    QTemporaryDir home;
    QQuickWindow window;
    PictureLayerListModel* model = nullptr;
    PictureLayerPainter* editor = nullptr;
};

void TestPictureItemConversions::initTestCase()
{
    model = PictureLayerListModel::getInstance();
    editor = new PictureLayerPainter(window.contentItem());
}

void TestPictureItemConversions::init()
{
    // The selection and the clicked layer are plain pointers into the model's data. They are
    // dropped before the model is cleared, so that the editor is not left holding them.
    editor->selectedItems.clear();
    editor->currClickLayer = nullptr;
    model->clear();
}

PictureItem* TestPictureItemConversions::addSelected_(PictureItem* item)
{
    // currLayer() creates a layer when the list is empty, so a test can start with this call right
    // after init().
    model->currLayer()->items.append(item);
    editor->selectedItems.insert(item);
    return item;
}

void TestPictureItemConversions::greyNeedsALevelBelowTheValue_data()
{
    QTest::addColumn<double>("level");
    QTest::addColumn<QColor>("result");
    // The comparison is strict: a pixel turns white only if its grey is above the level. 128
    // against 128 stays black, 128 against 127 turns white.
    QTest::newRow("level equal to the grey") << 128.0 << QColor(Qt::black);
    QTest::newRow("level below the grey") << 127.0 << QColor(Qt::white);
}

void TestPictureItemConversions::greyNeedsALevelBelowTheValue()
{
    QFETCH(double, level);
    QFETCH(QColor, result);
    PictureItem* source = addSelected_(pictureItem(flat(128)));
    model->currImageToGrey(level);
    const PictureLayer* layer = model->currLayer();
    QCOMPARE(layer->items.size(), 2);
    const PictureItem* copy = layer->items.last();
    QCOMPARE(copy->kind, int(PictureItem::image));
    // The copy remembers the picture it came from. Repeated conversions use this link, as the next
    // test shows.
    QCOMPARE(copy->sourceItem, source);
    QCOMPARE(copy->p1, source->p1);
    QCOMPARE(copy->color, model->color);
    QCOMPARE(copy->picture.size(), source->picture.size());
    QCOMPARE(copy->picture.pixelColor(5, 5), result);
}

void TestPictureItemConversions::greyAgainUpdatesTheSameCopy()
{
    addSelected_(pictureItem(flat(128)));
    model->currImageToGrey(200);
    // 128 is below 200 but above 100, so the copy goes from black to white. The count of 2 shows
    // that it was rewritten, not joined by another.
    model->currImageToGrey(100);
    const PictureLayer* layer = model->currLayer();
    QCOMPARE(layer->items.size(), 2);
    QCOMPARE(layer->items.last()->picture.pixelColor(3, 3), QColor(Qt::white));
    // Once something else lies on top, a new copy is made.
    layer->items.last()->sourceItem = nullptr;
    model->currImageToGrey(100);
    QCOMPARE(layer->items.size(), 3);
}

void TestPictureItemConversions::blurOfOneCopiesAsGrey()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixelColor(x, y, QColor(x * 30, y * 30, 90));
    addSelected_(pictureItem(image));
    model->currImageToBlurred(1.7);
    const QImage blurred = model->currLayer()->items.last()->picture;
    for (const QPoint p : {QPoint(0, 0), QPoint(7, 3), QPoint(4, 6)}) {
        const QColor c = image.pixelColor(p);
        // Integer weights that add up to 32, hence the shift by 5. At (7, 3) the colour is (210,
        // 90, 90): 2310 + 1440 + 450 = 4200, and 4200 >> 5 = 131. The corner (0, 0) is probed too,
        // where a real blur would lack neighbours.
        const int grey = (11 * c.red() + 16 * c.green() + 5 * c.blue()) >> 5;
        QCOMPARE(blurred.pixelColor(p), QColor(grey, grey, grey));
    }
}

void TestPictureItemConversions::pathTracesAFrameAndEachOutline()
{
    addSelected_(pictureItem(blackSquare(), QPointF(100, 50)));
    model->currImageToPath();
    const QList<PictureItem*> polygons = itemsOfKind(model->currLayer(), PictureItem::polygon);
    // The frame around the picture and the square.
    QCOMPARE(polygons.size(), 2);
    for (const PictureItem* polygon : polygons) {
        QCOMPARE(polygon->traceMark, -1.0f);
        QCOMPARE(polygon->nodes.first().type, int(PathNode::moveTo));
        QCOMPARE(polygon->nodes.last().end, polygon->nodes.first().start);
    }
    // The frame comes first and the square last. The square's left edge is the picture's x of 100
    // plus 10; the tracer may be one pixel off.
    const QRectF square = polygons.last()->bounds;
    QVERIFY2(qAbs(square.left() - 110) <= 1 && qAbs(square.width() - 20) <= 1,
             qPrintable(QString("%1 %2").arg(square.left()).arg(square.width())));
}

void TestPictureItemConversions::pathStopsAtAnItemOfAnotherKind()
{
    PictureItem* rectangle = new PictureItem(PictureItem::rectangle);
    rectangle->p2 = QPointF(10, 10);
    addSelected_(rectangle);
    addSelected_(pictureItem(blackSquare()));
    model->currImageToPath();
    // The picture alone would give two polygons. With the rectangle also selected nothing is
    // added, so the count stays at the two items put in.
    QCOMPARE(model->currLayer()->items.size(), 2);
}

void TestPictureItemConversions::linesAndPathOfAText()
{
    addSelected_(textItem("L"));
    model->currImageToLines();
    const QList<PictureItem*> lines = itemsOfKind(model->currLayer(), PictureItem::polyline);
    QVERIFY(!lines.isEmpty());
    for (const PictureItem* line : lines) {
        QCOMPARE(line->traceMark, -1.0f);
        QVERIFY(line->bounds.left() >= 20 && line->bounds.bottom() <= 30 + 52);
    }
    // The text is still selected, so it is traced as well. Counting only polygons keeps the
    // polylines of the first conversion out of the result.
    model->currImageToPath();
    const QList<PictureItem*> polygons = itemsOfKind(model->currLayer(), PictureItem::polygon);
    // The frame around the rendering, one pixel out, and the letter's outline.
    QCOMPARE(polygons.size(), 2);
    // The rendering spans 20 to 112 across and 30 to 82 down, so a frame one pixel out starts at
    // (19, 29) and measures 94 x 54.
    QCOMPARE(polygons.first()->bounds, QRectF(19, 29, 94, 54));
}

void TestPictureItemConversions::hiddenLayersAreSkipped()
{
    addSelected_(pictureItem(blackSquare()));
    // Hidden only after the item was added and selected: the layer's visibility decides, not the
    // selection.
    model->currLayer()->visible = false;
    model->currImageToPath();
    model->currImageToGrey(100);
    model->currImageTo3D();
    QCOMPARE(model->currLayer()->items.size(), 1);
}

void TestPictureItemConversions::threeDAddsTheEdgeAndLinePictures()
{
    PictureItem* source = addSelected_(pictureItem(blackSquare()));
    model->addNewLayer();
    PictureLayer* clicked = model->currLayer();
    // The source lies in the first layer, while both results go to the clicked layer.
    editor->currClickLayer = clicked;
    model->currImageTo3D();
    QCOMPARE(clicked->items.size(), 2);
    const QImage panels = clicked->items.at(0)->picture;
    const QImage lines = clicked->items.at(1)->picture;
    QCOMPARE(clicked->items.at(1)->sourceItem, source);
    // Five panels side by side, the line picture one panel wide.
    QCOMPARE(panels.width(), 5 * lines.width());
    QCOMPARE(panels.height(), lines.height());
}

void TestPictureItemConversions::tracedContoursCloseOnlyOpenOnes()
{
    // The third contour stays empty and must give no item. The first already ends on its start, so
    // its 4 points make 4 nodes; the second has 3 points and gets a closing segment, which makes 4
    // as well.
    QVector<TracedContour> contours(3);
    contours[0].points = {{0, 0}, {10, 0}, {10, 10}, {0, 0}};
    contours[1].points = {{0, 0}, {10, 0}, {10, 10}};
    PictureItemConversions::addTracedContours(contours);
    const PictureLayer* layer = model->currLayer();
    QCOMPARE(layer->items.size(), 2);
    QCOMPARE(layer->items.at(0)->nodes.size(), 4);
    QCOMPARE(layer->items.at(1)->nodes.size(), 4);
    QCOMPARE(layer->items.at(1)->nodes.last().end, QPointF(0, 0));
    // Node 2 runs from (10, 0) to (10, 10), and a straight segment keeps its first handle on its
    // start.
    QCOMPARE(layer->items.at(1)->nodes.at(2).c1, QPointF(10, 0));
}

// A window and rendered text need a full GUI application, not just the core one.
QTEST_MAIN(TestPictureItemConversions)
#include "tst_PictureItemConversions.moc"
