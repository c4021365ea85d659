/*
 * Checks the two functions behind the tag preview: tagPreviewWanted, which decides from shared
 * state whether to show it, and tagPreviewTriangles, which turns corners and an origin into
 * floats. The first test has to set the dialog, picture list and view singletons before asking,
 * and puts them back afterwards. The second works from its arguments alone.
 */
#include <QTest>

#include "core/Model.h"
#include "picture/PictureLayerListModel.h"
#include "ui/DialogManage.h"
#include "view/render/TagPreviewPass.h"
#include "view/WindowOpPara.h"

// When the tag a click would add is previewed on the hovered model, and the
// triangles handed to the model renderer.
class TestTagPreviewPass : public QObject
{
    Q_OBJECT
private slots:
    void shownOnlyWhileTheDesignerTargetsAHoveredModel_data();
    void shownOnlyWhileTheDesignerTargetsAHoveredModel();
    void trianglesSitAtTheModel();
};

void TestTagPreviewPass::shownOnlyWhileTheDesignerTargetsAHoveredModel_data()
{
    QTest::addColumn<bool>("designerOpen");
    QTest::addColumn<bool>("forThePlate");
    QTest::addColumn<bool>("hovering");
    QTest::addColumn<bool>("shown");
    // The one row that shows the preview; each row below changes a single condition of it, so a
    // failure points at that condition.
    QTest::newRow("open, on a model") << true << false << true << true;
    QTest::newRow("designer closed") << false << false << true << false;
    QTest::newRow("design goes onto the plate") << true << true << true << false;
    QTest::newRow("no model under the mouse") << true << false << false << false;
}

void TestTagPreviewPass::shownOnlyWhileTheDesignerTargetsAHoveredModel()
{
    QFETCH(bool, designerOpen);
    QFETCH(bool, forThePlate);
    QFETCH(bool, hovering);
    QFETCH(bool, shown);
    Model model(QStringLiteral("cube"));
    WindowOpPara* view = WindowOpPara::getInstance();
    DialogManage::getInstance()->setDialogAddTagVisible(designerOpen);
    PictureLayerListModel::getInstance()->isGenerateModelInPlatform = forThePlate;
    view->isHoverModel = hovering;
    view->hoveredModel = hovering ? &model : nullptr;
    QCOMPARE(tagPreviewWanted(), shown);
    // The singletons carry over to the next row, and model is a local that ends with this call, so
    // the hover pointer is dropped once the comparison has passed.
    view->isHoverModel = false;
    view->hoveredModel = nullptr;
    PictureLayerListModel::getInstance()->isGenerateModelInPlatform = false;
    DialogManage::getInstance()->setDialogAddTagVisible(false);
}

void TestTagPreviewPass::trianglesSitAtTheModel()
{
    // The winding sets the facing: the first three corners run counter-clockwise seen from above,
    // the next three clockwise.
    const QVector<QVector3D> corners{{0, 0, 1}, {2, 0, 1}, {0, 3, 1}, {0, 0, -1}, {0, 3, -1}, {2, 0, -1}, {9, 9, 0}};
    const QVector3D origin(10, 20, 5);
    const QVector<float> floats = tagPreviewTriangles(corners, origin);
    // Two whole triangles; the stray corner is no triangle.
    QCOMPARE(floats.size(), 2 * 18);
    QCOMPARE(QVector3D(floats[0], floats[1], floats[2]), corners[0] + origin);
    // A vertex takes six floats, position then normal, so the second starts at index 6: (2, 0, 1)
    // + (10, 20, 5) = (12, 20, 6).
    QCOMPARE(QVector3D(floats[6], floats[7], floats[8]), corners[1] + origin);
    // The top faces up, the bottom down.
    QCOMPARE(floats[5], 1.0f);
    QCOMPARE(floats[18 + 5], -1.0f);
}

QTEST_MAIN(TestTagPreviewPass)
#include "tst_TagPreviewPass.moc"
