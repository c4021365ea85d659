#include <QSignalSpy>
#include <QTest>

#include <cmath>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "meshedit/BoolOperationOp.h"
#include "meshedit/support/EditScene.h"
#include "tools/ToolsProxy.h"

class TestBoolOperation : public QObject
{
    Q_OBJECT
private slots:
    void resultVolume_data();
    void resultVolume();
    void keptSourcesGiveANewModel();
    void refusedRequestsRecordNothing_data();
    void refusedRequestsRecordNothing();
};

namespace {

// Two cubes of 10 that overlap in a box of 6 x 7 x 8 (no face of one lies
// in the plane of a face of the other).
void addOverlappingCubes(Model** a, Model** b)
{
    *a = editscene::addModel(MeshGenerators::cube(QVector3D(0, 0, 0), 10));
    *b = editscene::addModel(MeshGenerators::cube(QVector3D(0, 0, 0), 10));
    (*b)->_m_position += QVector3D(4, 3, 2);
}

} // namespace

void TestBoolOperation::resultVolume_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("union") << "0,0,1,0,0" << 1664.0;
    QTest::newRow("first minus second") << "1,0,1,0,0" << 664.0;
    QTest::newRow("second minus first") << "2,0,1,0,0" << 664.0;
    QTest::newRow("intersection") << "3,0,1,0,0" << 336.0;
}

// The consumed model leaves the scene; undo puts both back exactly, redo
// gives the first result again.
void TestBoolOperation::resultVolume()
{
    QFETCH(QString, value);
    QFETCH(double, expected);
    editscene::clear();
    Model *a, *b;
    addOverlappingCubes(&a, &b);
    const auto aCorners = editscene::corners(a), bCorners = editscene::corners(b);
    const QVector3D aPlace = a->_m_position, bPlace = b->_m_position;

    editscene::runAndWait("boolOperation", "", value);
    ModelSet* scene = ModelSet::getInstance();
    QCOMPARE(scene->count(), 1);
    Model* result = scene->modelAt(0);
    QVERIFY2(std::fabs(editscene::volume(result) - expected) < 0.005 * expected,
             qPrintable(QString::number(editscene::volume(result))));
    QVERIFY(editscene::closed(result));
    const auto resultCorners = editscene::corners(result);

    editscene::undoAndWait();
    QCOMPARE(scene->count(), 2);
    QVERIFY(editscene::corners(a) == aCorners);
    QVERIFY(editscene::corners(b) == bCorners);
    QCOMPARE(a->_m_position, aPlace);
    QCOMPARE(b->_m_position, bPlace);

    editscene::redoAndWait();
    QCOMPARE(scene->count(), 1);
    QVERIFY(editscene::corners(scene->modelAt(0)) == resultCorners);
}

void TestBoolOperation::keptSourcesGiveANewModel()
{
    editscene::clear();
    Model *a, *b;
    addOverlappingCubes(&a, &b);
    QSignalSpy steps(ToolsProxy::getInstance(), &ToolsProxy::doOperationSig);
    editscene::runAndWait("boolOperation", "", "0,0,1,1,0");
    ModelSet* scene = ModelSet::getInstance();
    QCOMPARE(scene->count(), 3);
    Model* result = scene->modelAt(2);
    QVERIFY(std::fabs(editscene::volume(result) - 1664.0) < 8.4);
    // The new model goes to the plate's layout, which runs once after it.
    QCOMPARE(steps.count(), 2);
    QCOMPARE(steps.at(1).at(0).value<op_type_t>(), op_type_t(18));
    QVERIFY(!a->_m_selected && !b->_m_selected);
    QCOMPARE(BoolOperationOp::getInstance()->getSrcIndex(), 0);
    editscene::undoAndWait();
    QCOMPARE(scene->count(), 2);
    QVERIFY(!scene->contains(result));
}

void TestBoolOperation::refusedRequestsRecordNothing_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("four parts") << "0,0,1,0";
    QTest::newRow("no selection") << "1,-1,1,0,0";
    QTest::newRow("same model") << "0,1,1,0,0";
    QTest::newRow("beyond the list") << "0,0,5,0,0";
}

void TestBoolOperation::refusedRequestsRecordNothing()
{
    QFETCH(QString, value);
    editscene::clear();
    Model *a, *b;
    addOverlappingCubes(&a, &b);
    const int history = ToolsProxy::getInstance()->history().size();
    editscene::runAndWait("boolOperation", "", value);
    QCOMPARE(ToolsProxy::getInstance()->history().size(), history);
    QCOMPARE(ModelSet::getInstance()->count(), 2);
}

QTEST_MAIN(TestBoolOperation)
#include "tst_BoolOperation.moc"
