#include <QImage>
#include <QLineF>
#include <QMutexLocker>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include "common/ProgramUnderTest.h"
#include "common/RenderLocked.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "settings/CurrentMachinePara.h"
#include "io/PictureItem.h"
#include "picture/PictureLayer.h"
#include "picture/PictureLayerListModel.h"
#include "picture/PictureLayerPainter.h"
#include "picture/TagMeshBuilder.h"
#include "view/MainWindow.h"
#include "view/WindowOpPara.h"

// Editing in the tag designer as a user meets it in the running program:
// polygons clicked corner by corner and their points, the tag previewed on
// the hovered model, and a picture file placed on the canvas.
class TestTagDesignerEditing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void polygonByPointsPreviewedOnTheModel();
    void pictureFileLandsWhereClicked();
    void cleanupTestCase();

private:
    QPoint onCanvas_(const QPointF& at) const;
    QPoint onScreen_(const Model* model, const QVector3D& local) const;
    int previewPixelsNear_(const QPoint& at, const QString& shotName);

    ProgramUnderTest program{ProgramUnderTest::kShownSoon | ProgramUnderTest::Opaque};
};

void TestTagDesignerEditing::initTestCase()
{
    QVERIFY(program.start({VOLMIRAX_FIXTURES "/sample.stl"}));
    QVERIFY(program.waitIdle());
    program.chooseFromMenu("meshMenu", "tagDesignerItem");
    QTRY_VERIFY(program.item("designerCanvas") && program.item("designerCanvas")->isVisible());
    QCOMPARE(PictureLayerPainter::getInstance(), qobject_cast<PictureLayerPainter*>(program.item("designerCanvas")));
}

void TestTagDesignerEditing::cleanupTestCase()
{
    program.shutdown();
}

QPoint TestTagDesignerEditing::onCanvas_(const QPointF& at) const
{
    return program.item("designerCanvas")->mapToScene(at).toPoint();
}

QPoint TestTagDesignerEditing::onScreen_(const Model* model, const QVector3D& local) const
{
    const QQuickItem* view3d = program.window()->findChild<MainWindow*>();
    if (!view3d)
        view3d = program.window()->contentItem();
    const WindowOpPara* view = WindowOpPara::getInstance();
    QMatrix4x4 place;
    model->getModelMatrix(place);
    const QVector3D ndc = view->viewProjectionMatrix.map(place.map(local));
    const float ratio = view->devicePixelRatio > 0 ? view->devicePixelRatio : 1.0f;
    const QPointF inView((ndc.x() + 1) * 0.5f * view->viewportWidth / ratio,
                         (1 - ndc.y()) * 0.5f * view->viewportHeight / ratio);
    return view3d->mapToScene(inView).toPoint();
}

// Pixels of the preview's yellow within 40 pixels of a point.
int TestTagDesignerEditing::previewPixelsNear_(const QPoint& at, const QString& shotName)
{
    if (!program.frames(3))
        return -1;
    const QImage shot = program.shot(shotName);
    const qreal ratio = shot.devicePixelRatio();
    int count = 0;
    for (int y = at.y() - 40; y <= at.y() + 40; ++y)
        for (int x = at.x() - 40; x <= at.x() + 40; ++x) {
            const QPoint pixel = QPointF(QPointF(x, y) * ratio).toPoint();
            if (!shot.rect().contains(pixel))
                continue;
            const QColor c = shot.pixelColor(pixel);
            count += c.red() > 120 && c.green() > 120 && c.blue() < 60 ? 1 : 0;
        }
    return count;
}

// A triangle clicked corner by corner and closed with the right button; a
// double click shows its points; applied, it shows in yellow where the mouse
// rests on the model, as the tag a click would add.
void TestTagDesignerEditing::polygonByPointsPreviewedOnTheModel()
{
    PictureLayerPainter* editor = PictureLayerPainter::getInstance();
    PictureLayerListModel* designer = PictureLayerListModel::getInstance();
    program.click(program.item("designerClear"));
    PictureLayer* layer = designer->currLayer();
    QVERIFY(layer->items.isEmpty());

    program.click(program.item("designerTool_polygon"));
    const QPointF corners[] = {{300, 100}, {370, 100}, {370, 170}};
    for (const QPointF& corner : corners) {
        QTest::mouseMove(program.window(), onCanvas_(corner));
        QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, onCanvas_(corner));
    }
    QVERIFY(designer->polygonOpen);
    QTest::mouseMove(program.window(), onCanvas_(QPointF(200, 300)));
    QTest::mouseClick(program.window(), Qt::RightButton, Qt::NoModifier, onCanvas_(QPointF(200, 300)));
    QVERIFY(!designer->polygonOpen);
    QCOMPARE(layer->items.size(), 1);
    PictureItem* triangle = layer->items.first();
    QCOMPARE(triangle->kind, int(PictureItem::polygon));
    QCOMPARE(triangle->nodes.size(), 4);
    QCOMPARE(triangle->nodes.last().end, triangle->nodes.first().start);
    QCOMPARE(triangle->nodes[2].end, editor->toCanvas(onCanvas_(corners[2]) - onCanvas_(QPointF(0, 0))));

    program.click(program.item("designerTool_select"));
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, onCanvas_(QPointF(335, 100)));
    QCOMPARE(editor->selectedItems, QSet<PictureItem*>{triangle});
    QTest::mouseDClick(program.window(), Qt::LeftButton, Qt::NoModifier, onCanvas_(QPointF(335, 100)));
    QVERIFY(editor->controlPointsShown);
    QCOMPARE(editor->controlPoints.size(), 3);
    QVERIFY(program.frames(2));
    const QImage shot = program.shot(QStringLiteral("tag-designer-polygon.png"));
    // A filled square marks each point, in the drawing colour.
    const QPoint mark = QPointF(QPointF(onCanvas_(corners[2]) + QPoint(3, 3)) * shot.devicePixelRatio()).toPoint();
    QCOMPARE(shot.pixelColor(mark), designer->color);

    program.click(program.item("designerApply"));
    QCOMPARE(int(TagMeshBuilder::getInstance()->outlines.size()), 1);

    // The cube moved to where the panel leaves the view free.
    ModelSet* scene = ModelSet::getInstance();
    QCOMPARE(scene->count(), 1);
    Model* cube = scene->modelAt(0);
    // The middle of its top face, in its own frame.
    const QVector3D top(0.0f, 0.0f, cube->_m_boxMax.z());
    QPoint target;
    for (const QVector3D& place : {QVector3D(45, -30, 0), QVector3D(60, 0, 0), QVector3D(0, -50, 0),
                                   QVector3D(-40, -50, 0)}) {
        {
            QMutexLocker frame(&ViewStatePort::renderMutex());
            cube->_m_position = QVector3D(place.x(), place.y(), cube->_m_position.z());
            cube->setBufferDirty(true);
        }
        QVERIFY(program.frames(2));
        target = onScreen_(cube, top);
        if (program.window()->contentItem()->contains(target) && (target.x() > 860 || target.y() > 560))
            break;
    }
    QVERIFY2(target.x() > 860 || target.y() > 560, qPrintable(QStringLiteral("%1,%2").arg(target.x()).arg(target.y())));
    WindowOpPara* view = WindowOpPara::getInstance();
    bool hovered = false;
    for (int attempt = 0; attempt < 40 && !hovered; ++attempt) {
        QTest::mouseMove(program.window(), target + QPoint(attempt % 2, 0));
        hovered = program.frames(1) && renderLocked([&] { return view->hoveredModel == cube && view->isHoverModel; });
        if (!hovered)
            QTest::qWait(250);
    }
    QVERIFY(hovered);
    const int shown = previewPixelsNear_(target, QStringLiteral("tag-preview.png"));
    // With the design meant for the plate there is no preview.
    designer->isGenerateModelInPlatform = true;
    const int hidden = previewPixelsNear_(target, QStringLiteral("tag-preview-off.png"));
    designer->isGenerateModelInPlatform = false;
    QVERIFY2(shown > 200 && hidden < 20, qPrintable(QStringLiteral("%1 %2").arg(shown).arg(hidden)));
}

// A picture chosen with the Picture button waits for a click on the canvas,
// lands there, and its Outlines button traces it; the cursor's position
// shows below.
void TestTagDesignerEditing::pictureFileLandsWhereClicked()
{
    PictureLayerListModel* designer = PictureLayerListModel::getInstance();
    program.click(program.item("designerClear"));
    PictureLayer* layer = designer->currLayer();
    QVERIFY(layer->items.isEmpty());
    QTemporaryDir folder;
    QImage picture(60, 60, QImage::Format_ARGB32);
    picture.fill(Qt::black);
    QPainter(&picture).fillRect(15, 15, 30, 30, Qt::white);
    const QString path = folder.filePath(QStringLiteral("badge.png"));
    QVERIFY(picture.save(path));

    ProgramUnderTest::answerFileDialogWith(path);
    program.click(program.item("designerPicture"));
    QTRY_VERIFY(!designer->importImageBase.isEmpty());

    // The panel sets how high the picture lands on the plate.
    QQuickItem* waiting = program.item("designerWaitingPicture");
    QVERIFY(waiting && waiting->isVisible());
    program.typeInto(program.input("designerPictureHeight"), QStringLiteral("12"));
    QCOMPARE(designer->imageConvertHeight, 12.0);
    const double depth = CurrentMachinePara::getInstance()->machineDepth;
    const int expectedHeight = int(12.0 * (designer->paintHeight / depth));
    QTRY_COMPARE(waiting->property("sourceSize").toSize().height(), expectedHeight);

    // The waiting picture rides under the cursor, centred on it.
    const QPointF spot(260, 210);
    const QPoint at = onCanvas_(spot);
    QTest::mouseMove(program.window(), at + QPoint(1, 1));
    QTest::mouseMove(program.window(), at);
    QTRY_VERIFY(program.item("designerCursorInfo")->property("text").toString().startsWith(QStringLiteral("x:260 y:210/X:")));
    QTRY_VERIFY(waiting->width() > 0);
    const QPointF shownCentre = waiting->mapToItem(program.item("designerCanvas"),
                                                   QPointF(waiting->width() / 2, waiting->height() / 2));
    QVERIFY2(QLineF(shownCentre, spot).length() < 1.0, qPrintable(QStringLiteral("%1,%2").arg(shownCentre.x()).arg(shownCentre.y())));
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("tag-designer-picture-waiting.png"));

    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(designer->importImageBase.isEmpty());
    QTRY_VERIFY(!waiting->isVisible());
    // It lands as the picture itself, selected, until the user traces it.
    QCOMPARE(layer->items.size(), 1);
    PictureItem* placed = layer->items.first();
    QCOMPARE(placed->kind, int(PictureItem::image));
    QCOMPARE(placed->picture.height(), expectedHeight);
    QCOMPARE(PictureLayerPainter::getInstance()->selectedItems, QSet<PictureItem*>{placed});
    QTRY_VERIFY(program.item("designerToPath")->isEnabled());
    program.click(program.item("designerToPath"));
    QVERIFY(layer->items.size() >= 3);
    QRectF traced;
    for (const PictureItem* item : layer->items) {
        if (item == placed)
            continue;
        QCOMPARE(item->kind, int(PictureItem::polygon));
        QCOMPARE(item->traceMark, -1.0f);
        traced |= item->bounds;
    }
    // The tracer's frame runs a pixel outside the picture on either side.
    QVERIFY2(std::abs(traced.height() - expectedHeight) <= 2.5,
             qPrintable(QStringLiteral("%1 against %2").arg(traced.height()).arg(expectedHeight)));
    // The outlines lie centred on the clicked spot, as the picture was shown.
    const QPointF clicked = PictureLayerPainter::getInstance()->toCanvas(spot);
    QVERIFY2(QLineF(traced.center(), clicked).length() < 3.0,
             qPrintable(QStringLiteral("%1,%2 against %3,%4")
                            .arg(traced.center().x()).arg(traced.center().y()).arg(clicked.x()).arg(clicked.y())));
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("tag-designer-picture.png"));
}

QTEST_MAIN(TestTagDesignerEditing)
#include "tst_TagDesignerEditing.moc"
