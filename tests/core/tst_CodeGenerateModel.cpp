/*
 * Checks the vertex lists built for the arrow, ring and scale handles: their lengths, their
 * extents, and whether a builder adds to the list it gets or replaces it. The lists are flat x, y,
 * z floats, so the tests step by 3, and a size such as 1008 means 336 vertices. Handle size
 * depends on two shared singletons, which initTestCase sets to a scale of 1 before the tests run.
 */
#include <QTest>

#include <cmath>

#include "app/Theme.h"
#include "core/CodeGenerateModel.h"
#include "view/WindowOpPara.h"

class TestCodeGenerateModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void arrowAtUnitSize();
    void ringIsThinTorus();
    void scaleHandle();
    void buildersAppendButRingReplaces();
    void handleSizeFollowsDisplayScale();
};

static void extent(const QVector<float>& v, int axis, float& lo, float& hi)
{
    lo = 1e9f;
    hi = -1e9f;
    // Starting at axis and stepping by 3 picks out one coordinate: axis 1 reads floats 1, 4, 7 and
    // so on. An empty list leaves lo above hi.
    for (int i = axis; i < v.size(); i += 3) {
        lo = std::min(lo, v[i]);
        hi = std::max(hi, v[i]);
    }
}

void TestCodeGenerateModel::initTestCase()
{
    WindowOpPara::getInstance()->devicePixelRatio = 1.0f;
    Theme::getInstance()->r = 1.0;
}

void TestCodeGenerateModel::arrowAtUnitSize()
{
    QVector<float> arrow;
    CodeGenerateModel::getInstance()->genTransformModel(arrow);
    QCOMPARE(arrow.size(), 1008);
    float lo, hi;
    extent(arrow, 0, lo, hi);
    QCOMPARE(lo, 0.0f);
    QCOMPARE(hi, 1.3f);
    // Shaft radius 0.03 (first 120 vertices), cone base radius 0.1.
    float maxShaft = 0, maxHead = 0;
    for (int i = 0; i < arrow.size(); i += 3) {
        float& widest = i < 120 * 3 ? maxShaft : maxHead;
        widest = std::max(widest, std::hypot(arrow[i + 1], arrow[i + 2]));
    }
    QVERIFY(qAbs(maxShaft - 0.03f) < 1e-6f);
    QVERIFY(qAbs(maxHead - 0.1f) < 1e-6f);
    // The apex closes every second head triangle.
    QCOMPARE(arrow[120 * 3 + 4 * 3], 1.3f);
}

void TestCodeGenerateModel::ringIsThinTorus()
{
    QVector<float> ring;
    CodeGenerateModel::getInstance()->genRotateModel(ring);
    QCOMPARE(ring.size(), 36000);
    for (int i = 0; i < ring.size(); i += 3) {
        const float radial = std::hypot(ring[i], ring[i + 1]);
        QVERIFY(qAbs(radial - 1.0f) <= 0.05f + 1e-6f);
        QVERIFY(qAbs(ring[i + 2]) <= 0.05f + 1e-6f);
    }
}

void TestCodeGenerateModel::scaleHandle()
{
    QVector<float> handle;
    CodeGenerateModel::getInstance()->genScaleModel(handle);
    QCOMPARE(handle.size(), 468);
    float lo, hi;
    extent(handle, 0, lo, hi);
    QCOMPARE(lo, 0.0f);
    QCOMPARE(hi, 1.2f);
    // Skips the 120 shaft vertices and leaves the 36 of the end block. The cut is a multiple of 3,
    // so axis 1 still means y.
    extent(handle.mid(120 * 3), 1, lo, hi);
    QCOMPARE(lo, -0.1f);
    QCOMPARE(hi, 0.1f);
}

void TestCodeGenerateModel::buildersAppendButRingReplaces()
{
    CodeGenerateModel* generator = CodeGenerateModel::getInstance();
    QVector<float> v{1, 2, 3};
    generator->genTransformModel(v);
    QCOMPARE(v.size(), 3 + 1008);
    generator->genScaleModel(v);
    QCOMPARE(v.size(), 3 + 1008 + 468);
    // The list holds 1479 floats at this point. The ring drops them, while the two builders before
    // it kept what was there.
    generator->genRotateModel(v);
    QCOMPARE(v.size(), 36000);
}

void TestCodeGenerateModel::handleSizeFollowsDisplayScale()
{
    WindowOpPara::getInstance()->devicePixelRatio = 2.0f;
    Theme::getInstance()->r = 1.5;
    QVector<float> arrow;
    CodeGenerateModel::getInstance()->genTransformModel(arrow);
    float lo, hi;
    extent(arrow, 0, lo, hi);
    // The scale is 2 * 1.5 = 3, so the unit length of 1.3 becomes 3.9.
    QCOMPARE(hi, 3.0f + 0.3f * 3.0f);
    // The singletons outlive this test, so the unit scale has to be put back.
    initTestCase();
}

QTEST_GUILESS_MAIN(TestCodeGenerateModel)
#include "tst_CodeGenerateModel.moc"
