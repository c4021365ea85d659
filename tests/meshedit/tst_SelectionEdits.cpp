#include <QRegularExpression>
#include <QTest>

#include <map>
#include <tuple>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "geometry/SelectionRefiner.h"
#include "meshedit/SelMissTrisJob.h"
#include "meshedit/support/EditScene.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

using Triangle = SelectionRefiner::Triangle;
using editscene::TriangleList;

class TestSelectionEdits : public QObject
{
    Q_OBJECT
private slots:
    void refinedSelectionJoinsItsNeighbour();
    void shortEdgesStayAsTheyAre();
    void refinementRefusesALengthOfZero();
    void hiddenCornerTestUsesTheMask_data();
    void hiddenCornerTestUsesTheMask();
    void extractionSplitsOffTheHoveredShell();
    void extractionIgnoresAnotherModelsHover();
};

namespace {

using Point = std::tuple<float, float, float>;
Point pointOf(const QVector3D& v)
{
    return {v.x(), v.y(), v.z()};
}

} // namespace

// A selected triangle over an edge of 2.5 and its unselected neighbour below
// it: the selection is cut to edges of at most 1, the neighbour receives the
// points at 1/4, 1/2 and 3/4 of the shared edge and becomes six triangles.
void TestSelectionEdits::refinedSelectionJoinsItsNeighbour()
{
    const QVector3D a(0, 0, 0), b(2.5f, 0, 0), c(1.25f, 1, 0), d(1.25f, -1, 0);
    const std::vector<Triangle> input = {{a, b, c}, {b, a, d}};
    const std::vector<Triangle> out = SelectionRefiner::refine(input, {true, false}, 1.0f);
    int fan = 0;
    std::map<std::pair<Point, Point>, int> used;
    for (const Triangle& t : out) {
        const bool below = t[0].y() < 0 || t[1].y() < 0 || t[2].y() < 0;
        fan += below;
        for (int k = 0; k < 3; ++k) {
            if (!below)
                QVERIFY((t[size_t(k)] - t[size_t((k + 1) % 3)]).lengthSquared() <= 1.0f);
            ++used[{pointOf(t[size_t(k)]), pointOf(t[size_t((k + 1) % 3)])}];
        }
    }
    QCOMPARE(fan, 6);
    // No edge on the shared line is open: both sides use the same points.
    for (const auto& e : used) {
        const bool onSharedLine = std::get<1>(e.first.first) == 0 && std::get<1>(e.first.second) == 0;
        if (onSharedLine)
            QVERIFY(used.count({e.first.second, e.first.first}));
        QCOMPARE(e.second, 1);
    }
}

void TestSelectionEdits::shortEdgesStayAsTheyAre()
{
    const QVector3D a(0, 0, 0), b(1, 0, 0), c(0, 1, 0), d(1, -1, 0);
    const std::vector<Triangle> input = {{a, b, c}, {b, a, d}};
    QCOMPARE(SelectionRefiner::refine(input, {true, false}, 1.5f).size(), size_t(2));
}

void TestSelectionEdits::refinementRefusesALengthOfZero()
{
    editscene::clear();
    const int history = ToolsProxy::getInstance()->history().size();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("edge length must be above 0"));
    editscene::runAndWait("selTrisTess", "0", "");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("edge length must be above 0"));
    editscene::runAndWait("selTrisTess", "text", "");
    QCOMPARE(ToolsProxy::getInstance()->history().size(), history);
}

void TestSelectionEdits::hiddenCornerTestUsesTheMask_data()
{
    QTest::addColumn<QVector3D>("point");
    QTest::addColumn<bool>("inside");
    QTest::newRow("centre, under the mask") << QVector3D(0, 0, 0) << true;
    QTest::newRow("right, beside the mask") << QVector3D(0.5f, 0, 0) << false;
    QTest::newRow("deep behind the centre") << QVector3D(0, 0, 0.9f) << true;
    QTest::newRow("beyond the pick image") << QVector3D(0, -2, 0) << false;
}

// A view of 100 x 100 pixels with clip space as model space, and a mask
// drawn over the middle fifth of it.
void TestSelectionEdits::hiddenCornerTestUsesTheMask()
{
    QFETCH(QVector3D, point);
    QFETCH(bool, inside);
    SelectionStep step;
    step.viewportWidth = step.viewportHeight = 100;
    step.pickWidth = step.pickHeight = 100;
    step.maskImage = QImage(100, 100, QImage::Format_RGB32);
    step.maskImage.fill(Qt::black);
    step.maskRect = QRect(40, 40, 21, 21);
    for (int y = 40; y <= 60; ++y)
        for (int x = 40; x <= 60; ++x)
            step.maskImage.setPixel(x, y, qRgb(255, 0, 0));
    QCOMPARE(SelMissTrisJob::insideMask(step, point), inside);
}

// The first request prepares the model; the next splits off the shell under
// the mouse. Undo takes exactly that back; redo gives the same two models.
void TestSelectionEdits::extractionSplitsOffTheHoveredShell()
{
    editscene::clear();
    TriangleList twoShells = MeshGenerators::cube(QVector3D(0, 0, 0), 10);
    const TriangleList second = MeshGenerators::cube(QVector3D(20, 0, 0), 10);
    twoShells.insert(twoShells.end(), second.begin(), second.end());
    Model* source = editscene::addModel(twoShells);
    editscene::runAndWait("extractConnTris", "", "");
    const auto prepared = editscene::corners(source);
    QCOMPARE(prepared.size(), size_t(24 * 3));

    WindowOpPara* view = WindowOpPara::getInstance();
    view->hoveredModel = source;
    view->hoveredFaceIndex = 0;
    editscene::runAndWait("extractConnTris", "", "");
    ModelSet* scene = ModelSet::getInstance();
    QCOMPARE(scene->count(), 2);
    Model* piece = scene->modelAt(1);
    QVERIFY(piece->_m_name.endsWith("_extract"));
    QCOMPARE(editscene::corners(piece).size(), size_t(36));
    QCOMPARE(editscene::corners(source).size(), size_t(36));

    editscene::undoAndWait();
    QCOMPARE(scene->count(), 1);
    QVERIFY(editscene::corners(source) == prepared);
    view->hoveredFaceIndex = -1;
    editscene::redoAndWait();
    QCOMPARE(scene->count(), 2);
    QCOMPARE(editscene::corners(source).size(), size_t(36));
    view->hoveredModel = nullptr;
}

void TestSelectionEdits::extractionIgnoresAnotherModelsHover()
{
    editscene::clear();
    TriangleList twoShells = MeshGenerators::cube(QVector3D(0, 0, 0), 10);
    const TriangleList second = MeshGenerators::cube(QVector3D(20, 0, 0), 10);
    twoShells.insert(twoShells.end(), second.begin(), second.end());
    Model* other = editscene::addModel(MeshGenerators::cube(QVector3D(0, 0, 0), 5), false);
    Model* source = editscene::addModel(twoShells);
    editscene::runAndWait("extractConnTris", "", "");
    WindowOpPara* view = WindowOpPara::getInstance();
    view->hoveredModel = other;
    view->hoveredFaceIndex = 0;
    editscene::runAndWait("extractConnTris", "", "");
    QCOMPARE(ModelSet::getInstance()->count(), 2);
    QCOMPARE(editscene::corners(source).size(), size_t(72));
    view->hoveredModel = nullptr;
}

QTEST_MAIN(TestSelectionEdits)
#include "tst_SelectionEdits.moc"
