#include <QPointF>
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
    void resultStaysWhereItsSourcesWere_data();
    void resultStaysWhereItsSourcesWere();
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

struct PlateBox
{
    QPointF lo{1e9, 1e9};
    QPointF hi{-1e9, -1e9};
};

// Where the model's triangles lie over the plate.
PlateBox plateBox(Model* model)
{
    PlateBox b;
    for (const QVector3D& c : editscene::corners(model)) {
        const QVector3D p = model->_m_position + c;
        b.lo = QPointF(std::min(b.lo.x(), double(p.x())), std::min(b.lo.y(), double(p.y())));
        b.hi = QPointF(std::max(b.hi.x(), double(p.x())), std::max(b.hi.y(), double(p.y())));
    }
    return b;
}

bool near(const QPointF& a, const QPointF& b)
{
    return std::fabs(a.x() - b.x()) < 0.01 && std::fabs(a.y() - b.y()) < 0.01;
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

void TestBoolOperation::resultStaysWhereItsSourcesWere_data()
{
    QTest::addColumn<bool>("spheres");
    QTest::addColumn<QString>("value");
    // Which box of the sources the result covers: 0 both, 1 the first's,
    // 2 the second's, 3 the common one.
    QTest::addColumn<int>("expected");
    QTest::newRow("union") << false << "0,0,1,0,0" << 0;
    QTest::newRow("first minus second") << false << "1,0,1,0,0" << 1;
    QTest::newRow("second minus first") << false << "2,0,1,0,0" << 2;
    QTest::newRow("intersection") << false << "3,0,1,0,0" << 3;
    QTest::newRow("union of spheres") << true << "0,0,1,0,0" << 0;
}

// Overlapping models combined stay where they overlapped on the plate: the
// result covers the part of the plate its sources did.
void TestBoolOperation::resultStaysWhereItsSourcesWere()
{
    QFETCH(bool, spheres);
    QFETCH(QString, value);
    QFETCH(int, expected);
    editscene::clear();
    const MeshGenerators::TriangleList shape =
        spheres ? MeshGenerators::sphere(10, 24, 48) : MeshGenerators::cube(QVector3D(0, 0, 0), 10);
    Model* a = editscene::addModel(shape);
    Model* b = editscene::addModel(shape);
    a->_m_position += QVector3D(30, -20, 0);
    b->_m_position = a->_m_position + (spheres ? QVector3D(12, 8, 0) : QVector3D(4, 3, 0));
    const PlateBox boxA = plateBox(a), boxB = plateBox(b);
    PlateBox want = expected == 1 ? boxA : boxB;
    if (expected == 0) {
        want.lo = QPointF(std::min(boxA.lo.x(), boxB.lo.x()), std::min(boxA.lo.y(), boxB.lo.y()));
        want.hi = QPointF(std::max(boxA.hi.x(), boxB.hi.x()), std::max(boxA.hi.y(), boxB.hi.y()));
    } else if (expected == 3) {
        want.lo = QPointF(std::max(boxA.lo.x(), boxB.lo.x()), std::max(boxA.lo.y(), boxB.lo.y()));
        want.hi = QPointF(std::min(boxA.hi.x(), boxB.hi.x()), std::min(boxA.hi.y(), boxB.hi.y()));
    }
    editscene::runAndWait("boolOperation", "", value);
    ModelSet* scene = ModelSet::getInstance();
    Model* result = scene->modelAt(scene->count() - 1);
    const PlateBox got = plateBox(result);
    QVERIFY2(near(got.lo, want.lo) && near(got.hi, want.hi),
             qPrintable(QStringLiteral("(%1, %2)-(%3, %4), expected (%5, %6)-(%7, %8)")
                            .arg(got.lo.x()).arg(got.lo.y()).arg(got.hi.x()).arg(got.hi.y())
                            .arg(want.lo.x()).arg(want.lo.y()).arg(want.hi.x()).arg(want.hi.y())));
    // And it stands on the plate.
    QVERIFY(std::fabs(result->_m_position.z() + result->_m_boxMin.z()) < 1e-3);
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
