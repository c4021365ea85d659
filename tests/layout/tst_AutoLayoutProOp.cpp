/*
 * Starts the "autoLayoutPro" operation and checks that it packs the visible models, which are not
 * marked as selected here, and leaves a hidden one alone. Refused requests are recognised by an
 * unchanged history and an unmoved box. As the layout runs as a job, a test waits for it with
 * modelscene::waitForJobs before looking at the scene. Plate size and layout settings are shared
 * state that init and initTestCase set up.
 */
#include <QTest>

#include "app/GlobalPara.h"
#include "common/TypedMoves.h"
#include "core/Model.h"
#include "layout/support/ModelScene.h"
#include "settings/CurrentMachinePara.h"
#include "tools/ToolsProxy.h"

namespace {

// Each model lies on the 120 x 68 plate, 2 mm at least from every other.
bool packedOnThePlate(const std::vector<Model*>& models)
{
    // The limits 60 and 34 are half of the plate size set in init, so they have to follow it. The
    // inner loop starts at i + 1 to compare a pair once: five models give ten pairs.
    for (size_t i = 0; i < models.size(); ++i) {
        QVector3D lo, hi;
        modelscene::placedBox(models[i], lo, hi);
        if (lo.x() < -60 || hi.x() > 60 || lo.y() < -34 || hi.y() > 34)
            return false;
        for (size_t k = i + 1; k < models.size(); ++k)
            if (!modelscene::apart(models[i], models[k], 2))
                return false;
    }
    return true;
}

} // namespace

class TestAutoLayoutProOp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void malformedRequestsAreRefused_data();
    void malformedRequestsAreRefused();
    void visibleModelsArePacked();
    void visibleModelsArePackedWhileOneIsHiddenAndShown();
    void emptySceneMovesNothing();
};

void TestAutoLayoutProOp::initTestCase()
{
    GlobalPara* g = GlobalPara::getInstance();
    g->setBLayoutPlatformPlacement(false);
    g->setLayoutPlatformOffsetLeft(0);
    g->setLayoutPlatformOffsetRight(0);
    g->setLayoutPlatformOffsetTop(0);
    g->setLayoutPlatformOffsetBottom(0);
    g->setLayoutSpacing(2);
    g->setBLayoutFixRotationAngle(false);
}

void TestAutoLayoutProOp::init()
{
    modelscene::clear();
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->machineWidth = 120;
    m->machineDepth = 68;
    // The refused-request test may leave this switch on, and the packing tests count on the full
    // plate.
    GlobalPara::getInstance()->setBLayoutPlatformPlacement(false);
}

void TestAutoLayoutProOp::cleanupTestCase()
{
    modelscene::clear();
}

void TestAutoLayoutProOp::malformedRequestsAreRefused_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("wideMargins");
    QTest::newRow("one field") << "params" << "0" << false;
    QTest::newRow("other type") << "param" << "0,0" << false;
    // Type and value are well formed in this row, so a refusal can come from the margins alone.
    QTest::newRow("margins as wide as the plate") << "params" << "0,0" << true;
}

void TestAutoLayoutProOp::malformedRequestsAreRefused()
{
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(bool, wideMargins);
    GlobalPara* g = GlobalPara::getInstance();
    g->setBLayoutPlatformPlacement(wideMargins);
    if (wideMargins)
        g->setLayoutPlatformOffsetLeft(40);
    Model* box = modelscene::addBox(QVector3D(10, 10, 5), 5, 5);
    const int records = ToolsProxy::getInstance()->history().size();
    ToolsProxy::getInstance()->doOperation("autoLayoutPro", type, value);
    QVERIFY(modelscene::waitForJobs());
    // Put back ahead of the comparisons, which leave the function when they fail; init resets the
    // switch but not this offset.
    g->setLayoutPlatformOffsetLeft(0);
    QCOMPARE(ToolsProxy::getInstance()->history().size(), records);
    QCOMPARE(box->_m_position, QVector3D(5, 5, 2.5));
}

void TestAutoLayoutProOp::visibleModelsArePacked()
{
    std::vector<Model*> boxes;
    for (int i = 0; i < 5; ++i)
        boxes.push_back(modelscene::addBox(QVector3D(14, 9, 5)));
    // The hidden box stands within the plate and is not passed to packedOnThePlate, so the others
    // may be packed over its place.
    Model* hidden = modelscene::addBox(QVector3D(10, 10, 5), 7, 7);
    hidden->_m_visible = false;
    ToolsProxy::getInstance()->doOperation("autoLayoutPro", "params", "0,0");
    QVERIFY(modelscene::waitForJobs());
    QCOMPARE(hidden->_m_position, QVector3D(7, 7, 2.5));
    QVERIFY(packedOnThePlate(boxes));
}

// The user may hide and show a model in the list while the layout runs;
// the job reads once which models are shown, and packs the others apart on
// the plate whichever way the clicked one went.
void TestAutoLayoutProOp::visibleModelsArePackedWhileOneIsHiddenAndShown()
{
    std::vector<Model*> boxes;
    for (int i = 0; i < 4; ++i)
        boxes.push_back(modelscene::addBox(QVector3D(14, 9, 5)));
    boxes.push_back(modelscene::addSphere(6));
    // Left out of boxes, because the job may read this model as shown or as hidden.
    EyeClicks clicks(modelscene::addBox(QVector3D(10, 10, 5), 7, 7));
    ToolsProxy::getInstance()->doOperation("autoLayoutPro", "params", "0,0");
    clicks.start();
    const bool done = modelscene::waitForJobs();
    clicks.stop();
    QVERIFY(done);
    QVERIFY(packedOnThePlate(boxes));
    // The packing has been checked by now, so a bad layout fails even when no click came; a good
    // one is reported as skipped, since the case under test did not arise.
    if (clicks.count() == 0)
        QSKIP("No click came while the layout ran");
}

// With no model there is no position to compare: the test asks that the request does no harm and
// that waiting for jobs comes to an end.
void TestAutoLayoutProOp::emptySceneMovesNothing()
{
    ToolsProxy::getInstance()->doOperation("autoLayoutPro", "params", "1,1");
    QVERIFY(modelscene::waitForJobs());
}

QTEST_MAIN(TestAutoLayoutProOp)
#include "tst_AutoLayoutProOp.moc"
