#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "app/DialogManage.h"
#include "common/ProgramUnderTest.h"
#include "io/PictureItem.h"
#include "picture/PictureLayer.h"
#include "picture/PictureLayerListModel.h"
#include "picture/DynGenerateAddTagItemListModel.h"
#include "picture/PictureLayerPainter.h"
#include "picture/TagMeshBuilder.h"


// The tag designer as a user meets it in the running program: opened from
// the Mesh menu, a rectangle dragged out on its canvas, moved with the
// select tool and applied as the tag design.
class TestTagDesignerPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void drawMoveAndApply();
    void resizeMirrorAndOutlineTheSelection();
    void textTagsBecomeOutlines();
    void cleanupTestCase();

private:
    void dragOnCanvas_(const QPointF& from, const QPointF& to);

    ProgramUnderTest program{ProgramUnderTest::kShownSoon | ProgramUnderTest::Opaque};
};

void TestTagDesignerPanel::initTestCase()
{
    QVERIFY(program.start({VOLMIRAX_FIXTURES "/sample.stl"}));
    QVERIFY(program.waitIdle());
}

void TestTagDesignerPanel::cleanupTestCase()
{
    program.shutdown();
}

void TestTagDesignerPanel::dragOnCanvas_(const QPointF& from, const QPointF& to)
{
    QQuickItem* canvas = program.item("designerCanvas");
    const QPoint a = canvas->mapToScene(from).toPoint(), b = canvas->mapToScene(to).toPoint();
    QTest::mousePress(program.window(), Qt::LeftButton, Qt::NoModifier, a);
    QTest::mouseMove(program.window(), (a + b) / 2);
    QTest::mouseMove(program.window(), b);
    QTest::mouseRelease(program.window(), Qt::LeftButton, Qt::NoModifier, b);
}

void TestTagDesignerPanel::drawMoveAndApply()
{
    program.chooseFromMenu("meshMenu", "tagDesignerItem");
    QTRY_VERIFY(program.item("designerCanvas") && program.item("designerCanvas")->isVisible());
    QVERIFY(DialogManage::getInstance()->getDialogAddTagVisible());
    PictureLayerPainter* editor = qobject_cast<PictureLayerPainter*>(program.item("designerCanvas"));
    QVERIFY(editor);
    QCOMPARE(PictureLayerPainter::getInstance(), editor);
    PictureLayerListModel* designer = PictureLayerListModel::getInstance();

    program.click(program.item("designerTool_rectangle"));
    QCOMPARE(designer->toolMode, 1);
    dragOnCanvas_(QPointF(100, 80), QPointF(300, 200));
    PictureLayer* layer = designer->currLayer();
    QCOMPARE(layer->items.size(), 1);
    PictureItem* rectangle = layer->items.first();
    QCOMPARE(rectangle->kind, int(PictureItem::rectangle));
    QCOMPARE(rectangle->p1, editor->toCanvas(QPointF(100, 80)));
    QCOMPARE(rectangle->p2, editor->toCanvas(QPointF(300, 200)));

    const QPointF drawnAt = rectangle->p1;
    program.click(program.item("designerTool_select"));
    dragOnCanvas_(QPointF(200, 140), QPointF(260, 180));
    QCOMPARE(editor->selectedItems, QSet<PictureItem*>{rectangle});
    QCOMPARE(rectangle->p1, drawnAt + QPointF(60, 40) / double(editor->xRatio));
    const QImage shot = program.shot(QStringLiteral("tag-designer.png"));
    // The selected rectangle's outline shows in the layer's colour.
    const QPointF edge = program.item("designerCanvas")->mapToScene(QPointF(160, 150));
    const QColor seen = shot.pixelColor(edge.toPoint() * shot.devicePixelRatio());
    QVERIFY2(seen.red() > 150 && seen.green() < 100, qPrintable(seen.name()));

    // A text placed where the text tool clicked becomes glyph outlines.
    program.click(program.item("designerTool_text"));
    QCOMPARE(designer->toolMode, 2);
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier,
                      program.item("designerCanvas")->mapToScene(QPointF(120, 260)).toPoint());
    QCOMPARE(designer->textPos, editor->toCanvas(QPointF(120, 260)));
    program.click(program.item("designerText"));
    for (const char c : {'I', 'D', '7'})
        QTest::keyClick(program.window(), c);
    program.click(program.item("designerPlaceText"));
    QTRY_VERIFY(layer->items.size() >= 4);
    QCOMPARE(layer->items.last()->kind, int(PictureItem::bezier));
    program.shot(QStringLiteral("tag-designer-text.png"));

    program.click(program.item("designerApply"));
    TagMeshBuilder* tags = TagMeshBuilder::getInstance();
    QCOMPARE(int(tags->outlines.size()), layer->items.size());
    QVERIFY(!tags->outlineTriangles.empty());
}

// The rectangle of the first test, selected by a click inside it.
void TestTagDesignerPanel::resizeMirrorAndOutlineTheSelection()
{
    PictureLayerPainter* editor = PictureLayerPainter::getInstance();
    PictureLayerListModel* designer = PictureLayerListModel::getInstance();
    PictureLayer* layer = designer->currLayer();
    PictureItem* rectangle = layer->items.first();
    program.click(program.item("designerTool_select"));
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier,
                      program.item("designerCanvas")->mapToScene(QPointF(250, 180)).toPoint());
    QCOMPARE(editor->selectedItems, QSet<PictureItem*>{rectangle});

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
    // The text's glyph outlines of the first test are paths.
    for (PictureItem* item : layer->items)
        if (item->kind == PictureItem::bezier)
            editor->selectedItems.insert(item);
    program.click(program.item("designerHull"));
    QCOMPARE(layer->items.size(), count + 1);
    program.click(program.item("designerOffset"));
    QVERIFY(layer->items.size() > count + 1);
    program.shot(QStringLiteral("tag-designer-outlines.png"));
}

void TestTagDesignerPanel::textTagsBecomeOutlines()
{
    PictureLayerPainter* editor = PictureLayerPainter::getInstance();
    DynGenerateAddTagItemListModel* tags = DynGenerateAddTagItemListModel::getInstance();
    // Where a double click on the canvas places a tag.
    const QPointF at = editor->toCanvas(QPointF(400, 300));
    tags->addTag(float(at.x()), float(at.y()));
    QTRY_VERIFY(program.item("designerTag_0") && program.item("designerTag_0")->width() > 0);
    QVERIFY(program.frames(3));
    program.shot(QStringLiteral("tag-designer-tags.png"));
    program.typeInto(program.item("designerTag_0"), QStringLiteral("OK"));
    const int id = tags->getID(0);
    QCOMPARE(tags->getShowText(id), QString("OK"));
    program.click(program.item("designerApplyTexts"));
    PictureLayer* layer = PictureLayerListModel::getInstance()->currLayer();
    const QList<PictureItem*> outlines = layer->textItems.value(id);
    QVERIFY(!outlines.isEmpty());
    QRectF bounds;
    for (const PictureItem* item : outlines)
        bounds |= item->bounds;
    QCOMPARE(bounds.topLeft(), QPointF(float(at.x()), float(at.y())));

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

QTEST_MAIN(TestTagDesignerPanel)
#include "tst_TagDesignerPanel.moc"
