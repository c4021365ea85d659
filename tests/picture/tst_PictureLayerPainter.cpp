#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "io/PictureItem.h"
#include "picture/PictureLayer.h"
#include "picture/PictureLayerListModel.h"
#include "picture/PictureLayerPainter.h"
#include "picture/TagMeshBuilder.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "support/MeshChecks.h"

// The designer's editor item in a real window under the display server,
// driven by mouse and key events as a user drives it.
class TestPictureLayerPainter : public QObject
{
    Q_OBJECT
public:
    TestPictureLayerPainter() { qputenv("XDG_CONFIG_HOME", home.path().toUtf8()); }

private slots:
    void initTestCase();
    void init();
    void dragDrawsAShape();
    void clickWithoutDragLeavesNoShape();
    void clickSelectsAndDragMoves();
    void copyPasteClonesTheSelection();
    void bandSelectsWhatItCovers();
    void wheelZoomKeepsThePointUnderTheCursor();
    void flattenedCurvesFollowTheirBend();
    void plateModeMakesATagModelPerLayer();

private:
    void drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    PictureLayer* layer() { return PictureLayerListModel::getInstance()->currLayer(); }

    QTemporaryDir home;
    QQuickWindow window;
    PictureLayerPainter* editor = nullptr;
};

void TestPictureLayerPainter::initTestCase()
{
    window.resize(1000, 700);
    editor = new PictureLayerPainter(window.contentItem());
    editor->setSize(QSizeF(1000, 700));
    editor->xOffset = 50.0f;
    editor->yOffset = 40.0f;
    window.show();
    window.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(PictureLayerPainter::getInstance(), editor);
}

void TestPictureLayerPainter::init()
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    model->clear();
    QVERIFY(editor->selectedItems.isEmpty() && editor->clipboardItems.isEmpty() && !editor->clipboardLayer);
    model->set_currentLayerIndex(-1);
    model->switchDrawTool(QStringLiteral("select"));
}

void TestPictureLayerPainter::drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers modifiers)
{
    QTest::mousePress(&window, Qt::LeftButton, modifiers, from);
    QTest::mouseMove(&window, (from + to) / 2);
    QTest::mouseMove(&window, to);
    QTest::mouseRelease(&window, Qt::LeftButton, modifiers, to);
}

void TestPictureLayerPainter::dragDrawsAShape()
{
    PictureLayerListModel::getInstance()->switchDrawTool(QStringLiteral("draw_shape"));
    PictureLayerListModel::getInstance()->switchDrawType(QStringLiteral("rectangle"));
    drag(QPoint(100, 100), QPoint(300, 220));
    QCOMPARE(layer()->items.size(), 1);
    const PictureItem* item = layer()->items.first();
    QCOMPARE(item->kind, int(PictureItem::rectangle));
    QCOMPARE(item->p1, editor->toCanvas(QPointF(100, 100)));
    QCOMPARE(item->p2, editor->toCanvas(QPointF(300, 220)));
    QCOMPARE(item->bounds, QRectF(item->p1, item->p2));
    QVERIFY(!PictureLayerListModel::getInstance()->shapeDragging);
}

void TestPictureLayerPainter::clickWithoutDragLeavesNoShape()
{
    PictureLayerListModel::getInstance()->switchDrawTool(QStringLiteral("draw_shape"));
    PictureLayerListModel::getInstance()->switchDrawType(QStringLiteral("ellipse"));
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    QVERIFY(layer()->items.isEmpty());
}

void TestPictureLayerPainter::clickSelectsAndDragMoves()
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    model->switchDrawTool(QStringLiteral("draw_shape"));
    PictureLayerListModel::getInstance()->switchDrawType(QStringLiteral("rectangle"));
    drag(QPoint(100, 100), QPoint(300, 220));
    model->switchDrawTool(QStringLiteral("select"));
    PictureItem* item = layer()->items.first();
    const QPointF p1 = item->p1, p2 = item->p2;

    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(200, 160));
    QCOMPARE(editor->selectedItems, QSet<PictureItem*>{item});
    QCOMPARE(model->selectDrawType, QStringLiteral("rectangle"));

    drag(QPoint(200, 160), QPoint(260, 200));
    const QPointF moved = QPointF(60, 40) / double(editor->xRatio);
    QCOMPARE(item->p1, p1 + moved);
    QCOMPARE(item->p2, p2 + moved);

    // A click on the empty canvas drops the selection.
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(800, 600));
    QVERIFY(editor->selectedItems.isEmpty());
    QCOMPARE(layer()->items.size(), 1);
}

void TestPictureLayerPainter::copyPasteClonesTheSelection()
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    model->switchDrawTool(QStringLiteral("draw_shape"));
    PictureLayerListModel::getInstance()->switchDrawType(QStringLiteral("ellipse"));
    drag(QPoint(100, 100), QPoint(250, 200));
    model->switchDrawTool(QStringLiteral("select"));
    PictureItem* original = layer()->items.first();

    // Nothing selected: the keys do nothing.
    QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(editor->clipboardItems.isEmpty());

    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(175, 150));
    QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(layer()->items.size(), 2);
    PictureItem* copy = layer()->items.last();
    QVERIFY(copy != original);
    QCOMPARE(copy->kind, original->kind);
    QCOMPARE(copy->p1, original->p1);
    QCOMPARE(copy->p2, original->p2);
    QCOMPARE(copy->color, layer()->color);
    QCOMPARE(editor->selectedItems, QSet<PictureItem*>{copy});

    // The pasted copy moves on its own.
    drag(QPoint(175, 150), QPoint(375, 150));
    QCOMPARE(copy->p1, original->p1 + QPointF(200 / double(editor->xRatio), 0));

    QTest::keyClick(&window, Qt::Key_Delete);
    QCOMPARE(layer()->items, QList<PictureItem*>{original});
}

void TestPictureLayerPainter::bandSelectsWhatItCovers()
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    model->switchDrawTool(QStringLiteral("draw_shape"));
    PictureLayerListModel::getInstance()->switchDrawType(QStringLiteral("rectangle"));
    drag(QPoint(100, 100), QPoint(150, 150));
    drag(QPoint(200, 100), QPoint(250, 150));
    drag(QPoint(500, 400), QPoint(550, 450));
    model->switchDrawTool(QStringLiteral("select"));

    drag(QPoint(80, 80), QPoint(300, 200));
    QCOMPARE(layer()->items.size(), 3); // the band itself is gone
    QCOMPARE(editor->selectedItems, (QSet<PictureItem*>{layer()->items[0], layer()->items[1]}));
}

void TestPictureLayerPainter::wheelZoomKeepsThePointUnderTheCursor()
{
    const QPoint at(420, 330);
    const QPointF before = editor->toCanvas(at);
    const float ratio = editor->xRatio;
    QWheelEvent wheel(QPointF(at), window.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(editor, &wheel);
    QCOMPARE(editor->xRatio, ratio * 1.05f);
    QCOMPARE(editor->paintScale, editor->xRatio);
    const QPointF after = editor->toCanvas(at);
    QVERIFY(std::abs(after.x() - before.x()) * editor->xRatio <= 1.0);
    QVERIFY(std::abs(after.y() - before.y()) * editor->yRatio <= 1.0);
}

void TestPictureLayerPainter::flattenedCurvesFollowTheirBend()
{
    std::vector<QVector2D> points;
    editor->flattenNode(PathNode::straight(QPointF(0, 0), QPointF(10, 0)), points, false);
    QCOMPARE(points.size(), size_t(1));
    points.clear();
    // The control polygon turns twice by 45 degrees: a quarter bend.
    editor->flattenNode(PathNode{PathNode::segment, {0, 0}, {10, 0}, {20, 10}, {20, 20}}, points, false);
    QCOMPARE(points.size(), size_t(52));
    QCOMPARE(points.back(), QVector2D(20, 20));
}

void TestPictureLayerPainter::plateModeMakesATagModelPerLayer()
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    model->switchDrawTool(QStringLiteral("draw_shape"));
    PictureLayerListModel::getInstance()->switchDrawType(QStringLiteral("rectangle"));
    drag(QPoint(100, 100), QPoint(300, 220));
    layer()->height = 2.0;
    layer()->z = 1.5;
    model->addNewLayer(); // empty: no model
    model->isGenerateModelInPlatform = true;
    ModelSet* scene = ModelSet::getInstance();
    const int before = scene->count();
    editor->applyAllLayer();
    model->isGenerateModelInPlatform = false;
    QCOMPARE(int(TagMeshBuilder::getInstance()->outlines.size()), 1);
    QCOMPARE(scene->count(), before + 1);
    Model* tag = scene->modelAt(scene->count() - 1);
    QCOMPARE(tag->_m_lift, 1.5f);
    const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(tag->_m_mesh);
    QCOMPARE(edges.border, 0);
    QCOMPARE(edges.misoriented, 0);
    const PictureItem* drawn = model->layers.first()->items.first();
    const QVector2D a = editor->toMillimetres(drawn->p1), b = editor->toMillimetres(drawn->p2);
    const double expected = double(std::abs((b.x() - a.x()) * (b.y() - a.y()))) * 2.0;
    const double volume = MeshChecks::signedVolume(tag->_m_mesh);
    QVERIFY2(std::abs(volume - expected) < 0.01 * expected, qPrintable(QString::number(volume)));
    scene->removeModel(tag);
}

QTEST_MAIN(TestPictureLayerPainter)
#include "tst_PictureLayerPainter.moc"
