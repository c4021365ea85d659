#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cmath>

#include "common/ProgramUnderTest.h"
#include "io/PictureItem.h"
#include "picture/DynGenerateAddTagItemListModel.h"
#include "picture/FontGlyphPath.h"
#include "picture/PictureLayer.h"
#include "picture/PictureLayerListModel.h"
#include "picture/PictureLayerPainter.h"

// The designer panel's selection, outline and text-tag controls in the
// running program: a rectangle and a text drawn on the canvas, then resized,
// mirrored and outlined; a text tag edited, restyled, drawn and deleted.
class TestTagDesignerTools : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void resizeMirrorAndOutlineTheSelection();
    void textTagsBecomeOutlines();
    void typedTextGrowsWhereClicked();
    void layersAreAddedPickedAndDeleted();
    void cleanupTestCase();

private:
    void dragOnCanvas_(const QPointF& from, const QPointF& to);

    ProgramUnderTest program{ProgramUnderTest::kShownSoon | ProgramUnderTest::Opaque};
};

void TestTagDesignerTools::initTestCase()
{
    QVERIFY(program.start({VOLMIRAX_FIXTURES "/sample.stl"}));
    QVERIFY(program.waitIdle());
    program.chooseFromMenu("meshMenu", "tagDesignerItem");
    QTRY_VERIFY(program.item("designerCanvas") && program.item("designerCanvas")->isVisible());
    // A rectangle dragged out, and a text placed below it.
    program.click(program.item("designerTool_rectangle"));
    dragOnCanvas_(QPointF(160, 120), QPointF(360, 240));
    program.click(program.item("designerTool_text"));
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier,
                      program.item("designerCanvas")->mapToScene(QPointF(120, 260)).toPoint());
    program.typeInto(program.item("designerText"), QStringLiteral("ID7"), false);
    program.click(program.item("designerPlaceText"));
    QTRY_VERIFY(PictureLayerListModel::getInstance()->currLayer()->items.size() >= 4);
}

void TestTagDesignerTools::cleanupTestCase()
{
    program.shutdown();
}

void TestTagDesignerTools::dragOnCanvas_(const QPointF& from, const QPointF& to)
{
    QQuickItem* canvas = program.item("designerCanvas");
    const QPoint a = canvas->mapToScene(from).toPoint(), b = canvas->mapToScene(to).toPoint();
    QTest::mousePress(program.window(), Qt::LeftButton, Qt::NoModifier, a);
    QTest::mouseMove(program.window(), (a + b) / 2);
    QTest::mouseMove(program.window(), b);
    QTest::mouseRelease(program.window(), Qt::LeftButton, Qt::NoModifier, b);
}

void TestTagDesignerTools::resizeMirrorAndOutlineTheSelection()
{
    PictureLayerPainter* editor = PictureLayerPainter::getInstance();
    PictureLayerListModel* designer = PictureLayerListModel::getInstance();
    PictureLayer* layer = designer->currLayer();
    PictureItem* rectangle = layer->items.first();
    program.click(program.item("designerTool_select"));
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier,
                      program.item("designerCanvas")->mapToScene(QPointF(250, 180)).toPoint());
    QCOMPARE(editor->selectedItems, QSet<PictureItem*>{rectangle});
    QTRY_COMPARE(program.item("designerPickedKind")->property("text").toString(), QString("Picked: rectangle"));

    const QRectF before = rectangle->bounds;
    program.click(program.item("designerMirrorX"));
    QVERIFY(qAbs(rectangle->p1.x() - before.right()) < 1e-3);
    program.click(program.item("designerMirrorX"));
    QVERIFY(qAbs(rectangle->bounds.left() - before.left()) < 1e-3);
    QVERIFY(qAbs(designer->itemSizeX - before.width()) < 1e-3);

    const double widthMm = designer->itemSizeX_mm;
    program.typeInto(program.input("designerSizeX"), QString::number(2 * widthMm, 'f', 2));
    QVERIFY2(qAbs(rectangle->bounds.width() - 2 * before.width()) < 0.5,
             qPrintable(QString::number(rectangle->bounds.width())));
    QVERIFY(qAbs(rectangle->bounds.center().x() - before.center().x()) < 1e-3);

    // Outlines come from paths only: the rectangle alone gives none.
    const int count = layer->items.size();
    program.click(program.item("designerHull"));
    QCOMPARE(layer->items.size(), count);
    // The placed text's glyph outlines are paths.
    for (PictureItem* item : layer->items)
        if (item->kind == PictureItem::bezier)
            editor->selectedItems.insert(item);
    program.click(program.item("designerHull"));
    QCOMPARE(layer->items.size(), count + 1);
    program.click(program.item("designerOffset"));
    QVERIFY(layer->items.size() > count + 1);
    program.shot(QStringLiteral("tag-designer-outlines.png"));
}

void TestTagDesignerTools::textTagsBecomeOutlines()
{
    PictureLayerPainter* editor = PictureLayerPainter::getInstance();
    DynGenerateAddTagItemListModel* tags = DynGenerateAddTagItemListModel::getInstance();
    // A click on empty canvas drops the selection; a double click there places a tag.
    QQuickItem* canvas = program.item("designerCanvas");
    const QPoint onCanvas = canvas->mapToScene(QPointF(400, 300)).toPoint();
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, onCanvas);
    QVERIFY(editor->selectedItems.isEmpty());
    QTest::mouseDClick(program.window(), Qt::LeftButton, Qt::NoModifier, onCanvas);
    QCOMPARE(tags->rowCount(), 1);
    const QPointF at = editor->toCanvas(canvas->mapFromScene(QPointF(onCanvas)));
    QCOMPARE(tags->getStartX(tags->getID(0)), float(at.x()));
    QTRY_VERIFY(program.item("designerTag_0") && program.item("designerTag_0")->width() > 0);
    QVERIFY(program.frames(3));
    program.shot(QStringLiteral("tag-designer-tags.png"));
    program.typeInto(program.item("designerTag_0"), QStringLiteral("OK"));
    const int id = tags->getID(0);
    QCOMPARE(tags->getShowText(id), QString("OK"));
    QVector<QVector<QVector2D>> outlinesBefore;
    editor->collectLayerOutlines(outlinesBefore);
    program.click(program.item("designerApplyTexts"));
    PictureLayer* layer = PictureLayerListModel::getInstance()->currLayer();
    const QList<PictureItem*> outlines = layer->textItems.value(id);
    QVERIFY(!outlines.isEmpty());
    QRectF bounds;
    for (const PictureItem* item : outlines)
        bounds |= item->bounds;
    QCOMPARE(bounds.topLeft(), QPointF(float(at.x()), float(at.y())));
    // The drawn tag shows on the canvas and goes to the tag builder.
    QVERIFY(program.frames(3));
    program.shot(QStringLiteral("tag-designer-drawn-texts.png"));
    QVector<QVector<QVector2D>> collected;
    editor->collectLayerOutlines(collected);
    QCOMPARE(collected.size(), outlinesBefore.size() + outlines.size());

    // A picked tag takes the style chosen in the panel.
    program.click(program.item("designerTagPick_0"));
    QVERIFY(!tags->getFontBold(id));
    program.click(program.item("designerTagBold"));
    program.click(program.item("designerTagUseFont"));
    QVERIFY(tags->getFontBold(id));
    program.click(program.item("designerTagBold"));
    program.click(program.item("designerDeleteTags"));
    QCOMPARE(tags->listSize, 0);
    QVERIFY(tags->getObjIsDelete(id));
    QTRY_VERIFY(!program.item("designerTag_0"));
    // The drawn outlines stay on the layer.
    QCOMPARE(layer->textItems.value(id), outlines);
}

// The text tool opens a field by the clicked spot; what is typed there
// becomes one text at that spot, growing as the user types on.
void TestTagDesignerTools::typedTextGrowsWhereClicked()
{
    PictureLayerListModel* designer = PictureLayerListModel::getInstance();
    PictureLayerPainter* editor = PictureLayerPainter::getInstance();
    QQuickItem* canvas = program.item("designerCanvas");
    PictureLayer* layer = designer->currLayer();
    const int before = layer->items.size();
    program.click(program.item("designerTool_text"));
    const QPointF spot(330, 90);
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, canvas->mapToScene(spot).toPoint());
    QCOMPARE(QPoint(designer->xPosition, designer->yPosition), spot.toPoint());
    QVERIFY(designer->drawTextAppending);
    QQuickItem* field = program.item("designerCanvasText");
    QTRY_VERIFY(field && field->isVisible() && field->hasActiveFocus());
    // Just below the spot, out of the way of the text.
    QCOMPARE(field->x(), spot.x());
    QVERIFY(field->y() > spot.y());

    const QPointF at = editor->toCanvas(spot);
    for (const char c : {'G', 'O'})
        QTest::keyClick(program.window(), c);
    QTRY_VERIFY(layer->items.size() > before);
    QTest::keyClick(program.window(), 'X');
    QList<PictureItem*> expected;
    FontGlyphPath::getInstance()->drawText(QStringLiteral("GOX"), expected, at, designer->pixelSize);
    QTRY_COMPARE(layer->items.size(), before + expected.size());
    QRectF drawn, wanted;
    for (int i = before; i < layer->items.size(); ++i)
        drawn |= layer->items.at(i)->bounds;
    for (const PictureItem* item : qAsConst(expected))
        wanted |= item->bounds;
    qDeleteAll(expected);
    QCOMPARE(drawn, wanted);
    QVERIFY(std::abs(drawn.left() - at.x()) < 1.0 && std::abs(drawn.top() - at.y()) < 1.0);
    QVERIFY(program.frames(3));
    program.shot(QStringLiteral("tag-designer-typed-text.png"));

    // Return ends the entry; the text stays.
    QTest::keyClick(program.window(), Qt::Key_Return);
    QVERIFY(!designer->drawTextAppending);
    QTRY_VERIFY(!field->isVisible());
    QCOMPARE(layer->items.size(), before + expected.size());
}

// A second layer from the panel takes what is drawn next, in its own
// colour and at its own height; hiding, picking and deleting go there too.
void TestTagDesignerTools::layersAreAddedPickedAndDeleted()
{
    PictureLayerListModel* designer = PictureLayerListModel::getInstance();
    PictureLayer* first = designer->currLayer();
    const int layers = designer->rowCount();
    const int firstItems = first->items.size();
    program.click(program.item("designerAddLayer"));
    QCOMPARE(designer->rowCount(), layers + 1);
    PictureLayer* second = designer->currentLayer;
    QVERIFY(second && second != first);
    QCOMPARE(second->z, first->z + first->height);
    QTRY_COMPARE(program.item("designerLayer")->property("currentText").toString(), second->name);

    program.click(program.item("designerTool_rectangle"));
    dragOnCanvas_(QPointF(420, 300), QPointF(520, 360));
    QCOMPARE(second->items.size(), 1);
    QCOMPARE(second->items.first()->color, second->color);
    QCOMPARE(first->items.size(), firstItems);
    program.typeInto(program.input("designerLayerHeight"), QStringLiteral("1.5"));
    QCOMPARE(second->height, 1.5);
    QTRY_COMPARE(program.input("designerLayerHeight")->property("text").toString().toDouble(), 1.5);
    program.click(program.item("designerLayerShown"));
    QVERIFY(!second->visible);
    QVERIFY(program.frames(3));
    program.shot(QStringLiteral("tag-designer-layers.png"));

    // Picking the first layer again shows its own state.
    QQuickItem* choice = program.item("designerLayer");
    choice->forceActiveFocus();
    QTest::keyClick(program.window(), Qt::Key_Home);
    QTRY_COMPARE(designer->currentLayer, first);
    QVERIFY(program.item("designerLayerShown")->property("checked").toBool());
    QCOMPARE(program.input("designerLayerHeight")->property("text").toString().toDouble(), first->height);

    // A name typed in the panel renames the current layer.
    program.typeInto(program.item("designerLayerName"), QStringLiteral("base"));
    QCOMPARE(first->name, QString("base"));
    QTRY_COMPARE(choice->property("currentText").toString(), QString("base"));

    // Apply may build models on the plate instead of tags on a model.
    program.click(program.item("designerOnPlate"));
    QVERIFY(designer->isGenerateModelInPlatform);
    program.click(program.item("designerOnPlate"));
    QVERIFY(!designer->isGenerateModelInPlatform);

    // Deleting the current layer leaves the other one current.
    program.click(program.item("designerDeleteLayer"));
    QCOMPARE(designer->rowCount(), layers);
    QCOMPARE(designer->currentLayer, second);
    QCOMPARE(second->items.size(), 1);
    QTRY_COMPARE(choice->property("currentText").toString(), second->name);
    program.click(program.item("designerAddLayer"));
    QTRY_COMPARE(choice->property("currentText").toString(), designer->currentLayer->name);
    QVERIFY(designer->currentLayer != second);
}

QTEST_MAIN(TestTagDesignerTools)
#include "tst_TagDesignerTools.moc"
