/*
 * Places small cubes by their model position, runs ColDetect on them and checks both the colliding
 * mark on each model and the lines logged. The capture is created before detectAll runs, since it
 * only sees messages written during its lifetime. The last test calls detect on one pair directly
 * and reads its return value.
 */
#include <QTest>

#include "core/Model.h"
#include "geometry/ColDetect.h"
#include "support/LogCapture.h"
#include "support/MeshGenerators.h"

namespace {

// A cube of the given side, centred on the model's origin, placed at pos.
void makeCube(Model& m, float side, const QVector3D& pos)
{
    // Starting the cube at minus half its side centres it, so a cube of side 10 at 20 reaches from
    // 15 to 25.
    MeshGenerators::addTo(m._m_mesh, MeshGenerators::cube(QVector3D(-side, -side, -side) / 2, side));
    m._m_mesh.finishBuilding();
    m.updateBoundingBox();
    m._m_position = pos;
}

} // namespace

class TestColDetect : public QObject
{
    Q_OBJECT
private slots:
    void pairs_data();
    void pairs();
    void onlyCollidingPairIsMarked();
    void singleModel();
    void unbakedScaleCounts();
};

void TestColDetect::pairs_data()
{
    QTest::addColumn<float>("side");
    QTest::addColumn<QVector3D>("offset");
    QTest::addColumn<bool>("collide");
    // The second cube reaches from 23 to 33 on each axis, an overlap of 2 with the first one's 15
    // to 25.
    QTest::newRow("corners overlap") << 10.0f << QVector3D(8, 8, 8) << true;
    QTest::newRow("apart") << 10.0f << QVector3D(10.5f, 10.5f, 10.5f) << false;
    QTest::newRow("boxes 1 apart") << 10.0f << QVector3D(11, 0, 0) << false;
    // The small cube spans 20 to 22, wholly within 15 to 25. The surfaces never meet, and
    // containment alone is expected not to count.
    QTest::newRow("small inside big") << 2.0f << QVector3D(1, 1, 1) << false;
}

void TestColDetect::pairs()
{
    QFETCH(float, side);
    QFETCH(QVector3D, offset);
    QFETCH(bool, collide);
    Model a("a.stl"), b("b.stl");
    makeCube(a, 10, {20, 20, 20});
    makeCube(b, side, QVector3D(20, 20, 20) + offset);
    LogCapture log;
    ColDetect cd;
    cd.detectAll({&a, &b});
    QCOMPARE(a._m_colliding, collide);
    QCOMPARE(b._m_colliding, collide);
    // Counting in a string list compares whole entries, so this expects one line that is exactly
    // this text, for the one pair.
    QCOMPARE(log.lines().count("detect "), 1);
    QCOMPARE(log.contains("No Collision !"), !collide);
    if (collide) {
        const QString line = QString("\"%1\"  Collides With  \"%2\"").arg(a._m_displayName, b._m_displayName);
        QVERIFY2(log.lines().contains(line), qPrintable(log.lines().join('|')));
    }
}

void TestColDetect::onlyCollidingPairIsMarked()
{
    Model a("a.stl"), b("b.stl"), c("c.stl");
    makeCube(a, 10, {-50, 0, 20});
    makeCube(b, 10, {0, 0, 20});
    makeCube(c, 10, {8, 8, 28});
    // Set beforehand to show that detectAll clears an old mark on a model that hits nothing.
    a._m_colliding = true;
    LogCapture log;
    ColDetect cd;
    cd.detectAll({&a, &b, &c});
    QVERIFY(!a._m_colliding);
    QVERIFY(b._m_colliding);
    QVERIFY(c._m_colliding);
    // Three models form three pairs: a-b, a-c and b-c.
    QCOMPARE(log.lines().count("detect "), 3);
    int collides = 0;
    for (const QString& l : log.lines())
        collides += l.contains("Collides With");
    QCOMPARE(collides, 1);
}

void TestColDetect::singleModel()
{
    Model a("a.stl");
    makeCube(a, 10, {0, 0, 0});
    LogCapture log;
    ColDetect cd;
    cd.detectAll({&a});
    // With no pair there is no "detect " line, yet the closing message is still written.
    QCOMPARE(log.lines(), QStringList{"No Collision !"});
}

void TestColDetect::unbakedScaleCounts()
{
    // Stretched along x by a scale not yet baked into the vertices, the
    // first cube reaches the second one.
    Model a("a.stl"), b("b.stl");
    makeCube(a, 2, {0, 0, 10});
    makeCube(b, 2, {6, 0, 10});
    ColDetect cd;
    QVERIFY(!cd.detect(&a, &b));
    a._m_plainScale = true;
    // The first cube now spans -6 to 6 instead of -1 to 1, and the second begins at 5.
    a._m_scale = Vec3d(6, 1, 1);
    QVERIFY(cd.detect(&a, &b));
}

QTEST_GUILESS_MAIN(TestColDetect)
#include "tst_ColDetect.moc"
