#include <QMatrix4x4>
#include <QMutexLocker>
#include <QTest>
#include <QThread>

#include <atomic>
#include <map>
#include <thread>
#include <tuple>

#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "dental/support/ArchModels.h"
#include "dental/ToothAddBridgeLabel.h"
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
