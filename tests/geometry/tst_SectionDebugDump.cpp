/*
 * Joins section segments into paths and checks the debug dump this sends through the installed
 * port. A test builds a Section, passes its segments and triangle source to the joining code, then
 * reads what the catcher collected. The port is reached through a static install, so init puts the
 * catcher in place and cleanup takes it out again.
 */
#include <QtTest>

#include "core/ElementMesh.h"
#include "geometry/PathGenerator.h"
#include "geometry/PlaneSection.h"
#include "geometry/SectionDebugDump.h"
#include "geometry/SectionDebugPort.h"
#include "geometry/SectionTriangleSource.h"

namespace {

// Keeps the dumps the sections leave instead of showing them.
class DumpCatcher : public SectionDebugPort
{
public:
    bool isShown() const override { return shown; }
    void showDump(const SectionDebugDump& dump) override { dumps.append(dump); }
    bool shown = false;
    QVector<SectionDebugDump> dumps;
};

// Two lone segments that stay open and a closed triangle, each segment with
// a source triangle of its own, lifted by 2 above the section plane.
struct Section
{
    Section()
    {
        segs = {{0, 0, 1, 0}, {5, 5, 6, 5}, {10, 10, 11, 10}, {11, 10, 10, 11}, {10, 11, 10, 10}};
        for (int i = 0; i < segs.size(); ++i) {
            const float x = segs[i].x0;
            mesh.addTriangle(QVector3D(x, 0, 1), QVector3D(x + 1, 0, 3), QVector3D(x, 1, 5));
            triangles.append(TriangleRef(0, i));
        }
        mesh.finishBuilding();
        // The source holds pointers to this object's own members, so the Section has to outlive
        // the call that reads the source.
        source.triangles = &triangles;
        source.mesh = &mesh;
        source.zOffset = 2;
    }

    QVector<SectionSeg> segs;
    ElementMesh mesh;
    QVector<TriangleRef> triangles;
    SectionTriangleSource source;
};

} // namespace

class tst_SectionDebugDump : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void openPathsAreDumpedWithTheirTriangles();
    void withoutTrianglesOnlyPathsAndEnds();
    void noDump_data();
    void noDump();
    void dumpLeavesTheResultAlone();

private:
    DumpCatcher catcher;
};

void tst_SectionDebugDump::init()
{
    // Runs before every test function and data row, so a count of dumps covers one row's calls.
    catcher.shown = false;
    catcher.dumps.clear();
    SectionDebugPort::install(&catcher);
}

void tst_SectionDebugDump::cleanup()
{
    SectionDebugPort::install(nullptr);
}

void tst_SectionDebugDump::openPathsAreDumpedWithTheirTriangles()
{
    Section section;
    QList<QVector<QVector2D>> paths;
    QVERIFY(PathGenerator::segsToPath(section.segs, paths, QVector2D(), true, &section.source));
    // A failed compare returns from the test, so the index below is not reached with an empty
    // list.
    QCOMPARE(catcher.dumps.size(), 1);
    const SectionDebugDump& dump = catcher.dumps[0];
    // Three paths as walked, then the closed one again.
    QCOMPARE(dump.paths.size(), size_t(4));
    QCOMPARE(dump.paths[0], (std::vector<QVector2D>{QVector2D(0, 0), QVector2D(1, 0)}));
    QCOMPARE(dump.paths[3], dump.paths[2]);
    // The mesh triangle has heights 1, 3 and 5; less the zOffset of 2 they are dumped as -1, 1 and
    // 3.
    const QString first = "L 0 0 0 1 0 0,F 0 0 -1 1 0 1 0 1 3";
    const QString second = "L 5 5 0 6 5 0,F 5 0 -1 6 0 1 5 1 3";
    // The first two commands name the paths, the repeated closed one apart. After them each open
    // path has its two ends, then its segment with the source triangle, expected twice.
    QCOMPARE(dump.commands, (QStringList{"S2 0,S2 1,S2 2", "S2 3", "S2 0,P 0 0 0,P 1 0 0", first, first,
                                         "S2 1,P 5 5 0,P 6 5 0", second, second}));
}

void tst_SectionDebugDump::withoutTrianglesOnlyPathsAndEnds()
{
    Section section;
    // The triangle refs stay set, so the missing mesh alone must drop the L and F commands. The
    // other entry point is used here, which covers it too.
    section.source.mesh = nullptr;
    std::vector<std::vector<QVector2D>> out;
    QVERIFY(PlaneSection::segsToStdPaths(section.segs, out, QVector2D(), true, &section.source));
    QCOMPARE(catcher.dumps.size(), 1);
    QCOMPARE(catcher.dumps[0].commands,
             (QStringList{"S2 0,S2 1,S2 2", "S2 3", "S2 0,P 0 0 0,P 1 0 0", "S2 1,P 5 5 0,P 6 5 0"}));
}

void tst_SectionDebugDump::noDump_data()
{
    QTest::addColumn<bool>("withSource");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("join");
    QTest::addColumn<bool>("closedOnly");
    // Each row departs in one condition from the case that does dump: a source, the list not
    // shown, joining on and something open.
    QTest::newRow("no source") << false << false << true << false;
    QTest::newRow("the list is on screen") << true << true << true << false;
    QTest::newRow("not joining") << true << false << false << false;
    QTest::newRow("nothing open") << true << false << true << true;
}

void tst_SectionDebugDump::noDump()
{
    QFETCH(bool, withSource);
    QFETCH(bool, shown);
    QFETCH(bool, join);
    QFETCH(bool, closedOnly);
    Section section;
    // Dropping the first two segments leaves the three that close into a triangle.
    if (closedOnly)
        section.segs = section.segs.mid(2);
    catcher.shown = shown;
    QList<QVector<QVector2D>> paths;
    PathGenerator::segsToPath(section.segs, paths, QVector2D(), join, withSource ? &section.source : nullptr);
    QVERIFY(catcher.dumps.isEmpty());
}

void tst_SectionDebugDump::dumpLeavesTheResultAlone()
{
    Section section;
    QList<QVector<QVector2D>> plain;
    QList<QVector<QVector2D>> dumped;
    PathGenerator::segsToPath(section.segs, plain, QVector2D(3, 4), true);
    PathGenerator::segsToPath(section.segs, dumped, QVector2D(3, 4), true, &section.source);
    QCOMPARE(dumped, plain);
    // Without this the comparison above could pass with no dump made at all.
    QCOMPARE(catcher.dumps.size(), 1);
}

QTEST_MAIN(tst_SectionDebugDump)
#include "tst_SectionDebugDump.moc"
