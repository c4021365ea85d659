#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "app/DialogManage.h"
#include "io/PictureItem.h"
#include "jobs/JobSequence.h"
#include "picture/PictureLayer.h"
#include "picture/PictureLayerListModel.h"
#include "picture/PictureLayerPainter.h"
#include "picture/TagMeshBuilder.h"
#include "startup/ProgramStart.h"

#include <memory>

// The tag designer as a user meets it in the running program: opened from
// the Mesh menu, a rectangle dragged out on its canvas, moved with the
// select tool and applied as the tag design.
class TestTagDesignerPanel : public QObject
{
    Q_OBJECT
public:
    TestTagDesignerPanel();

private slots:
    void initTestCase();
    void drawMoveAndApply();
    void cleanupTestCase();

private:
    void click_(QQuickItem* item);
    void dragOnCanvas_(const QPointF& from, const QPointF& to);
    QQuickItem* item_(const char* name) const;
    QImage shot_(const QString& name);

    QTemporaryDir home;
    std::unique_ptr<ProgramStart> program;
    QQuickWindow* window = nullptr;
};

TestTagDesignerPanel::TestTagDesignerPanel()
{
    for (const char* kind : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(kind, home.filePath(kind).toUtf8());
}

void TestTagDesignerPanel::initTestCase()
{
    QVERIFY(home.isValid());
    static QByteArray programPath("VOLMIRAX");
    static QByteArray modelPath(VOLMIRAX_FIXTURES "/sample.stl");
    static char* argv[] = {programPath.data(), modelPath.data(), nullptr};
    program = std::make_unique<ProgramStart>();
    QVERIFY(program->start(2, argv, 1.0f));
    window = program->window();
    QVERIFY(window);
    window->resize(1400, 860);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_VERIFY_WITH_TIMEOUT(JobSequence::getInstance()->isIdle(), 20000);
}

void TestTagDesignerPanel::cleanupTestCase()
{
    program->shutdown();
}

QQuickItem* TestTagDesignerPanel::item_(const char* name) const
{
    return window->findChild<QQuickItem*>(QString::fromLatin1(name));
}

void TestTagDesignerPanel::click_(QQuickItem* item)
{
    QVERIFY(item);
    QTRY_VERIFY(item->isVisible() && item->width() > 0 && item->opacity() == 1.0);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void TestTagDesignerPanel::dragOnCanvas_(const QPointF& from, const QPointF& to)
{
    QQuickItem* canvas = item_("designerCanvas");
    const QPoint a = canvas->mapToScene(from).toPoint(), b = canvas->mapToScene(to).toPoint();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, a);
    QTest::mouseMove(window, (a + b) / 2);
    QTest::mouseMove(window, b);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, b);
}

QImage TestTagDesignerPanel::shot_(const QString& name)
{
    const QImage image = window->grabWindow();
    const QString folder = qEnvironmentVariable("VOLMIRAX_TEST_SNAPSHOT_DIR");
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(name));
    return image;
}

void TestTagDesignerPanel::drawMoveAndApply()
{
    click_(item_("meshMenu"));
    click_(item_("tagDesignerItem"));
    QTRY_VERIFY(item_("designerCanvas") && item_("designerCanvas")->isVisible());
    QVERIFY(DialogManage::getInstance()->getDialogAddTagVisible());
    PictureLayerPainter* editor = qobject_cast<PictureLayerPainter*>(item_("designerCanvas"));
    QVERIFY(editor);
    QCOMPARE(PictureLayerPainter::getInstance(), editor);
    PictureLayerListModel* designer = PictureLayerListModel::getInstance();

    click_(item_("designerTool_rectangle"));
    QCOMPARE(designer->toolMode, 1);
    dragOnCanvas_(QPointF(100, 80), QPointF(300, 200));
    PictureLayer* layer = designer->currLayer();
    QCOMPARE(layer->items.size(), 1);
    PictureItem* rectangle = layer->items.first();
    QCOMPARE(rectangle->kind, int(PictureItem::rectangle));
    QCOMPARE(rectangle->p1, editor->toCanvas(QPointF(100, 80)));
    QCOMPARE(rectangle->p2, editor->toCanvas(QPointF(300, 200)));

    const QPointF drawnAt = rectangle->p1;
    click_(item_("designerTool_select"));
    dragOnCanvas_(QPointF(200, 140), QPointF(260, 180));
    QCOMPARE(editor->selectedItems, QSet<PictureItem*>{rectangle});
    QCOMPARE(rectangle->p1, drawnAt + QPointF(60, 40) / double(editor->xRatio));
    const QImage shot = shot_(QStringLiteral("tag-designer.png"));
    // The selected rectangle's outline shows in the layer's colour.
    const QPointF edge = item_("designerCanvas")->mapToScene(QPointF(160, 150));
    const QColor seen = shot.pixelColor(edge.toPoint() * shot.devicePixelRatio());
    QVERIFY2(seen.red() > 150 && seen.green() < 100, qPrintable(seen.name()));

    // A text placed where the text tool clicked becomes glyph outlines.
    click_(item_("designerTool_text"));
    QCOMPARE(designer->toolMode, 2);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      item_("designerCanvas")->mapToScene(QPointF(120, 260)).toPoint());
    QCOMPARE(designer->textPos, editor->toCanvas(QPointF(120, 260)));
    click_(item_("designerText"));
    for (const char c : {'I', 'D', '7'})
        QTest::keyClick(window, c);
    click_(item_("designerPlaceText"));
    QTRY_VERIFY(layer->items.size() >= 4);
    QCOMPARE(layer->items.last()->kind, int(PictureItem::bezier));
    shot_(QStringLiteral("tag-designer-text.png"));

    click_(item_("designerApply"));
    TagMeshBuilder* tags = TagMeshBuilder::getInstance();
    QCOMPARE(int(tags->outlines.size()), layer->items.size());
    QVERIFY(!tags->outlineTriangles.empty());
}

QTEST_MAIN(TestTagDesignerPanel)
#include "tst_TagDesignerPanel.moc"
