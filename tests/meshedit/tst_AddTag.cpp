#include <QPainterPath>
#include <QTest>

#include <cmath>

#include "core/Model.h"
#include "io/PictureItem.h"
#include "meshedit/support/EditScene.h"
#include "picture/FontGlyphPath.h"
#include "picture/PictureLayer.h"
#include "picture/PictureLayerListModel.h"
#include "picture/TagMeshBuilder.h"
#include "support/MeshChecks.h"
#include "tools/ToolsProxy.h"
#include "ui/DialogManage.h"
#include "view/WindowOpPara.h"

namespace {

constexpr double kMmPerPixel = 0.1;
constexpr float kDepth = 1.0f;

double loopArea(const QPolygonF& loop)
{
    double twice = 0.0;
    for (int i = 0; i < loop.size(); ++i) {
        const QPointF& a = loop[i];
        const QPointF& b = loop[(i + 1) % loop.size()];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return twice / 2.0;
}

// The text's glyph contours, flattened and turned into millimetres (y up),
// and the area they enclose by the even-odd rule.
QVector<QVector<QVector2D>> textOutlines(const QString& text, double* area)
{
    QList<PictureItem*> items;
    FontGlyphPath::getInstance()->drawText(text, items, QPointF(0, 0), 100);
    QPainterPath path;
    for (const PictureItem* item : qAsConst(items)) {
        for (const PathNode& node : item->nodes) {
            if (node.type == PathNode::moveTo)
                path.moveTo(node.start);
            else
                path.cubicTo(node.c1, node.c2, node.end);
        }
    }
    qDeleteAll(items);
    QVector<QVector<QVector2D>> outlines;
    *area = 0.0;
    for (const QPolygonF& loop : path.toSubpathPolygons()) {
        QVector<QVector2D> mm;
        for (const QPointF& p : loop)
            mm.append(QVector2D(float(p.x() * kMmPerPixel), float(-p.y() * kMmPerPixel)));
        if (mm.size() > 1 && mm.first() == mm.last())
            mm.removeLast();
        outlines.append(mm);
        // Glyph holes run against their outer contour, so signed areas add up.
        *area += loopArea(loop) * kMmPerPixel * kMmPerPixel;
    }
    *area = std::abs(*area);
    return outlines;
}

float worldTop(Model* model)
{
    float top = -1e9f;
    for (const QVector3D& c : editscene::corners(model))
        top = std::max(top, c.z());
    return top + model->_m_position.z() + model->_m_lift;
}

void hoverTopOf(Model* model, float top)
{
    WindowOpPara* view = WindowOpPara::getInstance();
    view->isHoverModel = true;
    view->hoveredModel = model;
    view->pickPoint = QVector3D(model->_m_position.x(), model->_m_position.y(), top);
    view->pickNormal = QVector3D(0, 0, 1);
    view->viewRotateMatrix.setToIdentity();
}

} // namespace

class TestAddTag : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void tagSlabIsClosed_data();
    void tagSlabIsClosed();
    void tagChangesTheVolume_data();
    void tagChangesTheVolume();
    void sideFaceWrapsTheTag();

private:
    double textArea = 0.0;
};

void TestAddTag::initTestCase()
{
    // The program makes the operations at start-up; the click handler is one of them.
    ToolsProxy::getInstance();
    TagMeshBuilder::getInstance()->setOutlines(textOutlines(QStringLiteral("Tag"), &textArea));
    QVERIFY(textArea > 10.0);
    PictureLayerListModel* designer = PictureLayerListModel::getInstance();
    designer->currLayer();
    designer->set_layerHeight(kDepth);
}

void TestAddTag::tagSlabIsClosed_data()
{
    QTest::addColumn<bool>("text");
    QTest::addColumn<bool>("clockwise");
    QTest::newRow("text") << true << false;
    QTest::newRow("square") << false << false;
    QTest::newRow("clockwise square") << false << true;
}

void TestAddTag::tagSlabIsClosed()
{
    QFETCH(bool, text);
    QFETCH(bool, clockwise);
    double area = 25.0;
    QVector<QVector<QVector2D>> square{{{0, 0}, {5, 0}, {5, 5}, {0, 5}}};
    if (clockwise)
        std::reverse(square[0].begin(), square[0].end());
    TagMeshBuilder::getInstance()->setOutlines(text ? textOutlines(QStringLiteral("Tag"), &area) : square);
    editscene::clear();
    Model* cube = editscene::addModel(MeshGenerators::cube(QVector3D(-15, -15, 0), 30));
    Model slab{QString()};
    TagMeshBuilder::Placement placement;
    placement.model = cube;
    placement.point = QVector3D(cube->_m_position.x(), cube->_m_position.y(), 5.0f);
    placement.normal = QVector3D(0, 0, 1);
    placement.height = kDepth;
    QVector<QVector3D> corners;
    TagMeshBuilder::getInstance()->buildTagMesh(placement, corners);
    QVERIFY(!corners.isEmpty());
    for (int i = 0; i + 2 < corners.size(); i += 3)
        slab._m_mesh.addTriangle(corners[i], corners[i + 1], corners[i + 2]);
    const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(slab._m_mesh);
    QCOMPARE(edges.border, 0);
    QCOMPARE(edges.misoriented, 0);
    const double volume = MeshChecks::signedVolume(slab._m_mesh);
    QVERIFY2(std::abs(volume - 2.0 * kDepth * area) < 0.02 * volume, qPrintable(QString::number(volume)));
}

void TestAddTag::tagChangesTheVolume_data()
{
    QTest::addColumn<bool>("raised");
    QTest::addColumn<bool>("text");
    QTest::newRow("square raised") << true << false;
    QTest::newRow("square engraved") << false << false;
    QTest::newRow("text raised") << true << true;
    QTest::newRow("text engraved") << false << true;
}

// The click path: the tag goes onto the top face of the cube under the mouse;
// undo brings the cube back, redo applies the same tag again.
void TestAddTag::tagChangesTheVolume()
{
    QFETCH(bool, raised);
    QFETCH(bool, text);
    double area = 25.0;
    if (text)
        TagMeshBuilder::getInstance()->setOutlines(textOutlines(QStringLiteral("Tag"), &area));
    else
        TagMeshBuilder::getInstance()->setOutlines({{{0, 0}, {5, 0}, {5, 5}, {0, 5}}});
    editscene::clear();
    Model* cube = editscene::addModel(MeshGenerators::cube(QVector3D(-15, -15, 0), 30));
    const double before = editscene::volume(cube);
    const auto cubeCorners = editscene::corners(cube);
    hoverTopOf(cube, worldTop(cube));
    DialogManage* dialogs = DialogManage::getInstance();
    dialogs->setDialogAddTagVisible(true);
    dialogs->setAddTagConvexFlag(raised);

    WindowOpPara::getInstance()->mouseLeftPress_Sig(Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(editscene::volume(cube), before);

    WindowOpPara::getInstance()->mouseLeftPress_Sig(Qt::LeftButton, Qt::NoModifier);
    const double expected = before + (raised ? 1.0 : -1.0) * area * kDepth;
    const double after = editscene::volume(cube);
    QVERIFY(editscene::corners(cube) != cubeCorners);
    QVERIFY2(std::abs(after - expected) < 0.02 * area * kDepth,
             qPrintable(QStringLiteral("%1 instead of %2").arg(after).arg(expected)));
    QVERIFY(editscene::closed(cube));
    const auto tagged = editscene::corners(cube);

    editscene::undoAndWait();
    QVERIFY(editscene::corners(cube) == cubeCorners);
    // The mouse has gone elsewhere: redo still gives the first result.
    WindowOpPara::getInstance()->isHoverModel = false;
    editscene::redoAndWait();
    QVERIFY(editscene::corners(cube) == tagged);
    dialogs->setDialogAddTagVisible(false);
}

// A side face bends the design along the cube's section at the hover
// height; on a flat face wider than the design the slab keeps its volume.
void TestAddTag::sideFaceWrapsTheTag()
{
    TagMeshBuilder* builder = TagMeshBuilder::getInstance();
    builder->setOutlines({{{0, 0}, {5, 0}, {5, 5}, {0, 5}}});
    editscene::clear();
    Model* cube = editscene::addModel(MeshGenerators::cube(QVector3D(-15, -15, 0), 30));
    TagMeshBuilder::Placement placement;
    placement.model = cube;
    placement.point = cube->_m_position + QVector3D(15, 2, 1);
    placement.normal = QVector3D(1, 0, 0);
    placement.height = kDepth;
    QVector<QVector3D> corners;
    const int cuts = builder->sectionCuts;
    builder->buildTagMesh(placement, corners);
    QVERIFY(!corners.isEmpty());
    Model slab{QString()};
    for (int i = 0; i + 2 < corners.size(); i += 3)
        slab._m_mesh.addTriangle(corners[i], corners[i + 1], corners[i + 2]);
    const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(slab._m_mesh);
    QCOMPARE(edges.border, 0);
    QCOMPARE(edges.misoriented, 0);
    const double volume = MeshChecks::signedVolume(slab._m_mesh);
    QVERIFY2(std::abs(volume - 2.0 * kDepth * 25.0) < 0.02 * 50.0, qPrintable(QString::number(volume)));
    float xmin = 1e9f, xmax = -1e9f;
    for (const QVector3D& c : corners) {
        xmin = std::min(xmin, c.x());
        xmax = std::max(xmax, c.x());
    }
    QCOMPARE(xmin, 15.0f - kDepth);
    QCOMPARE(xmax, 15.0f + kDepth);

    // The preview asks again every frame: the section is cut once.
    builder->buildTagMesh(placement, corners);
    QCOMPARE(builder->sectionCuts, cuts + 1);
    placement.point += QVector3D(0, 0, 2);
    builder->buildTagMesh(placement, corners);
    QCOMPARE(builder->sectionCuts, cuts + 2);

    // A design wider than the walked section gives no tag.
    builder->setOutlines({{{0, 0}, {200, 0}, {200, 5}, {0, 5}}});
    builder->buildTagMesh(placement, corners);
    QVERIFY(corners.isEmpty());
}

QTEST_MAIN(TestAddTag)
#include "tst_AddTag.moc"
