#include <QMatrix4x4>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QVector2D>

#include <atomic>
#include <cmath>
#include <map>
#include <thread>
#include <tuple>
#include <vector>

#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "dental/support/ArchModels.h"
#include "dental/ToothAddBridgeLabel.h"
#include "geometry/MeshSealReport.h"
#include "picture/FontGlyphPath.h"
#include "scene/LoadedFileListModel.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

namespace {

void addLabel(Model* current, const QString& height, const QString& text)
{
    WindowOpPara::getInstance()->currentModel = current;
    ToolsProxy::getInstance()->doOperation("addBridgeLabel", height, text);
    QVERIFY(archmodels::waitForJobs());
}

} // namespace

class TestAddBridgeLabelOp : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();
    void labelIsAClosedEngravedTag();
    void heightLiftsThePlate_data();
    void heightLiftsThePlate();
    void secondLabelSkipsAndUndoRemovesTheLabel();
    void labelFacesTheWidestGapOfTheRim();
    void labelTextsStayInsideAClosedPlate_data();
    void labelTextsStayInsideAClosedPlate();
    void framesSeeTheModelBeforeOrAfterTheLabel();
};

void TestAddBridgeLabelOp::init()
{
    archmodels::clear();
    WindowOpPara::getInstance()->currentModel = nullptr;
    LoadedFileListModel::getInstance()->bSelectAll = false;
}

void TestAddBridgeLabelOp::cleanupTestCase()
{
    archmodels::clear();
}

// The label is built on its own (no model mesh around it) so that its shell
// can be checked: every edge shared by exactly two of its triangles.
void TestAddBridgeLabelOp::labelIsAClosedEngravedTag()
{
    Model* bridge = archmodels::addFullArch(25, 10);
    ToothAddBridgeLabel labeler;
    labeler.setModel(bridge);
    labeler.setText(QStringLiteral("A7"));
    labeler.collectBottomRimPoints();
    labeler.findLabelDirection();
    labeler.buildLabelOutlines();
    labeler.placeLabelOutlines();
    labeler.buildLabelMesh();
    QVERIFY(!labeler.textOutlines.empty());
    QVERIFY(labeler.labelTriangles.size() > 12);

    using Key = std::tuple<float, float, float>;
    std::map<std::pair<Key, Key>, int> directed;
    float lowest = 1e30f, highest = -1e30f;
    bool engraved = false;
    for (const ToothAddBridgeLabel::Triangle& t : labeler.labelTriangles)
        for (int k = 0; k < 3; ++k) {
            const QVector3D& a = t.corners[k];
            const QVector3D& b = t.corners[(k + 1) % 3];
            ++directed[{Key(a.x(), a.y(), a.z()), Key(b.x(), b.y(), b.z())}];
            lowest = std::min(lowest, a.z()), highest = std::max(highest, a.z());
            engraved = engraved || std::abs(a.z() - (labeler.bottomZ + 3.0f - 0.9f)) < 1e-3f;
        }
    int open = 0;
    for (const auto& e : directed)
        if (e.second != 1 || directed.count({e.first.second, e.first.first}) != 1)
            ++open;
    QCOMPARE(open, 0);
    QCOMPARE(lowest, labeler.bottomZ);
    QCOMPARE(highest, labeler.bottomZ + 3.0f);
    QVERIFY(engraved);
}

void TestAddBridgeLabelOp::heightLiftsThePlate_data()
{
    QTest::addColumn<QString>("height");
    QTest::addColumn<float>("lift");
    QTest::newRow("on the lowest point") << "0" << 0.0f;
    QTest::newRow("one millimetre up") << "1" << 1.0f;
    QTest::newRow("not a number") << "abc" << 0.0f;
}

void TestAddBridgeLabelOp::heightLiftsThePlate()
{
    QFETCH(QString, height);
    QFETCH(float, lift);
    Model* bridge = archmodels::addFullArch(25, 10);
    const int before = archmodels::liveTriangles(bridge);
    const float lowest = bridge->_m_position.z() + bridge->_m_boxMin.z();
    addLabel(bridge, height, QStringLiteral("label"));
    QCOMPARE(bridge->_m_bridgeLabelBackups.size(), 1);
    QVERIFY(archmodels::liveTriangles(bridge) > before);
    // The lowest label vertex: the first added ones lie on the plate's underside.
    float labelLow = 1e30f;
    MeshIterator it(&bridge->_m_mesh);
    QVector3D t[3];
    int seen = 0;
    while (it.nextLiveTriangle(t))
        if (++seen > before)
            for (const QVector3D& v : t)
                labelLow = std::min(labelLow, v.z());
    QVERIFY(std::abs(bridge->_m_position.z() + labelLow - (lowest + lift)) < 1e-3f);
}

void TestAddBridgeLabelOp::secondLabelSkipsAndUndoRemovesTheLabel()
{
    Model* bridge = archmodels::addFullArch(25, 10);
    const int before = archmodels::liveTriangles(bridge);
    addLabel(bridge, "1", "label");
    const int labelled = archmodels::liveTriangles(bridge);
    addLabel(bridge, "1", "label");
    QCOMPARE(archmodels::liveTriangles(bridge), labelled);
    // Undoing the second request (which labelled nothing) keeps the label.
    ToolsProxy::getInstance()->undoOperation();
    QCOMPARE(archmodels::liveTriangles(bridge), labelled);
    ToolsProxy::getInstance()->undoOperation();
    QCOMPARE(archmodels::liveTriangles(bridge), before);
    QCOMPARE(bridge->_m_bridgeLabelBackups.size(), 0);
}

void TestAddBridgeLabelOp::labelFacesTheWidestGapOfTheRim()
{
    // The full arch opens towards -y: its rim's widest gap is the opening.
    Model* bridge = archmodels::addFullArch(25, 10);
    ToothAddBridgeLabel labeler;
    labeler.setModel(bridge);
    labeler.collectBottomRimPoints();
    labeler.findLabelDirection();
    QVERIFY(!labeler.rimPoints.empty());
    QVERIFY2(labeler.labelDir.y() < -0.95f, qPrintable(QStringLiteral("%1 %2").arg(labeler.labelDir.x()).arg(labeler.labelDir.y())));
}

void TestAddBridgeLabelOp::labelTextsStayInsideAClosedPlate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("labelled");
    QTest::addColumn<bool>("engraved");
    // Emboldened where set: the strokes grow by outlines of their own, some
    // thinner than the plate's triangulation grid.
    QTest::addColumn<bool>("bold");
    const QString serial = QStringLiteral("W0123456789");
    QTest::newRow("empty: a bare plate") << QString() << true << false << false;
    QTest::newRow("latin with accents") << QStringLiteral("Ñandú Åse Ørsted") << true << true << false;
    QTest::newRow("latin, bold") << QStringLiteral("A7 Ñandú &@%") << true << true << true;
    QTest::newRow("cyrillic") << QStringLiteral("Зуб №12") << true << true << false;
    QTest::newRow("chinese") << QStringLiteral("牙齿模型") << true << true << false;
    // Joined letters whose glyph contours overlap one another.
    QTest::newRow("arabic") << QStringLiteral("سن ١٢") << true << true << false;
    QTest::newRow("hebrew") << QStringLiteral("שן תותבת") << true << true << false;
    QTest::newRow("44 characters, made smaller") << serial.repeated(4) << true << true << false;
    QTest::newRow("55 characters do not fit") << serial.repeated(5) << false << false << false;
}

// The plate is closed whatever the text, its letters end inside it, and a
// text too long to be engraved legibly adds nothing and says so.
void TestAddBridgeLabelOp::labelTextsStayInsideAClosedPlate()
{
    QFETCH(QString, text);
    QFETCH(bool, labelled);
    QFETCH(bool, engraved);
    QFETCH(bool, bold);
    FontGlyphPath* glyphs = FontGlyphPath::getInstance();
    const QString font = glyphs->getFontName();
    // The text tools' font is the first family found, which differs from one
    // machine to the next: the rows are for Debian's default font.
    glyphs->setFontName(QStringLiteral("DejaVu Sans"));
    glyphs->setIsBold(bold);
    const auto restoreFont = qScopeGuard([glyphs, font] {
        glyphs->setIsBold(false);
        glyphs->setFontName(font);
    });
    Model* bridge = archmodels::addToothedArch(25, 10);
    QVERIFY(MeshSealReport::of(&bridge->_m_mesh).sealed());
    const QVector<QVector3D> before = archmodels::liveCorners(bridge);
    const int triangles = archmodels::liveTriangles(bridge);
    addLabel(bridge, "0", text);
    const QString shown = WindowOpPara::getInstance()->getProgressText();
    if (!labelled) {
        QCOMPARE(bridge->_m_bridgeLabelBackups.size(), 0);
        QVERIFY(archmodels::liveCorners(bridge) == before);
        QVERIFY2(shown.contains(QStringLiteral("too long")), qPrintable(shown));
        return;
    }
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
    QCOMPARE(bridge->_m_bridgeLabelBackups.size(), 1);
    const MeshSealReport seal = MeshSealReport::of(&bridge->_m_mesh);
    QVERIFY2(seal.sealed(), qPrintable(QStringLiteral("%1 open, %2 non-manifold, %3 misoriented edges")
                                           .arg(seal.open).arg(seal.nonManifold).arg(seal.misoriented)));
    // The label's triangles follow the model's: the plate is centred on
    // their box, so no corner lies further out than the plate's corners.
    std::vector<QVector3D> label;
    MeshIterator it(&bridge->_m_mesh);
    QVector3D t[3];
    int seen = 0;
    while (it.nextLiveTriangle(t))
        if (++seen > triangles)
            label.insert(label.end(), t, t + 3);
    QVERIFY(!label.empty());
    float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f, z0 = 1e30f;
    for (const QVector3D& v : label)
        x0 = std::min(x0, v.x()), x1 = std::max(x1, v.x()), y0 = std::min(y0, v.y()), y1 = std::max(y1, v.y()),
        z0 = std::min(z0, v.z());
    const QVector2D middle((x0 + x1) / 2, (y0 + y1) / 2);
    const float halfDiagonal = std::hypot(25.0f, 5.0f) + 0.05f;
    bool floorOfLetters = false;
    for (const QVector3D& v : label) {
        QVERIFY2((v.toVector2D() - middle).length() <= halfDiagonal,
                 qPrintable(QStringLiteral("%1 from the middle").arg((v.toVector2D() - middle).length())));
        floorOfLetters = floorOfLetters || std::abs(v.z() - (z0 + 3.0f - 0.9f)) < 1e-3f;
    }
    QCOMPARE(floorOfLetters, engraved);
}

// The job moves the model as it recentres it on the labelled mesh while the
// render pass draws it: a frame, which holds the render mutex, sees one
// placement from its start to its end.
void TestAddBridgeLabelOp::framesSeeTheModelBeforeOrAfterTheLabel()
{
    Model* bridge = archmodels::addFullArch(25, 10);
    std::atomic<bool> stop{false};
    std::atomic<int> changedInFrame{0};
    std::thread frames([&] {
        while (!stop) {
            {
                QMutexLocker frame(&ViewStatePort::renderMutex());
                QMatrix4x4 start, end;
                bridge->getModelMatrix(start);
                QThread::yieldCurrentThread();
                bridge->getModelMatrix(end);
                if (end != start)
                    ++changedInFrame;
            }
            QThread::yieldCurrentThread();
        }
    });
    addLabel(bridge, "1", "label");
    stop = true;
    frames.join();
    QCOMPARE(bridge->_m_bridgeLabelBackups.size(), 1);
    QCOMPARE(changedInFrame.load(), 0);
}

QTEST_MAIN(TestAddBridgeLabelOp)
#include "tst_AddBridgeLabelOp.moc"
