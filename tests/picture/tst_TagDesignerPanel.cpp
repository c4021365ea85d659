/*
 * Drives the running program with simulated mouse and key input and, after each stage, compares
 * the designer's own objects with what that input should have produced. The program starts once
 * for the whole class, and one long test carries a rectangle through drawing, moving, a text added
 * beside it and applying, so each stage relies on the items left by the one before. Positions are
 * written in the canvas item's coordinates: they are mapped to the scene to send events, and
 * through the editor's toCanvas to check stored geometry.
 */
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "common/ProgramUnderTest.h"
#include "io/PictureItem.h"
#include "picture/PictureLayer.h"
#include "picture/PictureLayerListModel.h"
#include "picture/PictureLayerPainter.h"
#include "picture/TagMeshBuilder.h"
#include "ui/DialogManage.h"


// The tag designer as a user meets it in the running program: opened from
// the Mesh menu, a rectangle dragged out on its canvas, moved with the
// select tool and applied as the tag design.
class TestTagDesignerPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void drawMoveAndApply();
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

// Takes both points in canvas item coordinates and rounds them to whole window pixels. The pointer
// stops halfway before it reaches the end, so the canvas sees a press, two moves and a release.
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

    // Copied before the drag, since moving the item changes p1 itself.
    const QPointF drawnAt = rectangle->p1;
    program.click(program.item("designerTool_select"));
    // Grabs the rectangle at its middle. The pointer travels (60, 40) on screen, which is divided
    // by xRatio below to get the shift in stored units.
    dragOnCanvas_(QPointF(200, 140), QPointF(260, 180));
    QCOMPARE(editor->selectedItems, QSet<PictureItem*>{rectangle});
    QCOMPARE(rectangle->p1, drawnAt + QPointF(60, 40) / double(editor->xRatio));
    const QImage shot = program.shot(QStringLiteral("tag-designer.png"));
    // The selected rectangle's outline shows in its layer's colour.
    const QPointF edge = program.item("designerCanvas")->mapToScene(QPointF(160, 150));
    // After the move the rectangle spans x 160 to 360 and y 120 to 240, so (160, 150) lies on its
    // left edge. The shot is indexed in device pixels, hence the scaling.
    const QColor seen = shot.pixelColor(edge.toPoint() * shot.devicePixelRatio());
    QCOMPARE(rectangle->color, layer->color);
    QVERIFY2(seen == layer->color, qPrintable(seen.name()));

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
    // The rectangle plus at least one outline for each of the three characters makes four.
    QTRY_VERIFY(layer->items.size() >= 4);
    QCOMPARE(layer->items.last()->kind, int(PictureItem::bezier));
    program.shot(QStringLiteral("tag-designer-text.png"));

    program.click(program.item("designerApply"));
    TagMeshBuilder* tags = TagMeshBuilder::getInstance();
    QCOMPARE(int(tags->outlines.size()), layer->items.size());
    QVERIFY(!tags->outlineTriangles.empty());
}

QTEST_MAIN(TestTagDesignerPanel)
#include "tst_TagDesignerPanel.moc"
