// Mesh files written and read here agree with an independent importer
// (assimp's command-line tool) on face and vertex counts.

#include "common/PatientWaits.h"
#include "trimesh/TriMesh.h"
#include "trimesh/deduplicate_verts.h"

#include <QtTest>

#include <cmath>
#include <memory>

using trimesh::TriMesh;

namespace {

// -1 means not read, which keeps a failed read apart from an empty mesh. The tests check assimp's
// face count against 200 first, so two failed reads cannot pass as agreement.
struct Counts {
    int vertices = -1;
    int faces = -1;
};

// STL stores three corners per facet and assimp keeps facets with their own
// normals apart, so STL files are compared corner by corner (raw import);
// other files by distinct positions, which assimp joins by default.
bool is_stl(const QString& path) { return path.endsWith(".stl"); }

// Runs "assimp info" and picks the totals out of its printed text. A tool that does not start,
// runs too long or exits with an error leaves both counts at -1.
Counts assimp_counts(const QString& path)
{
    QProcess p;
    QStringList args{"info", path};
    if (is_stl(path)) args << "-r";
    p.start("assimp", args);
    if (!p.waitForFinished(kPatientWaitMs) || p.exitCode() != 0) return {};
    Counts c;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        // simplified() reduces the padding between label and number to one space, so a line such
        // as "Vertices:   121" splits into exactly two words. Longer lines are ignored.
        const QStringList w = line.simplified().split(' ');
        if (w.size() == 2 && w[0] == "Vertices:") c.vertices = w[1].toInt();
        if (w.size() == 2 && w[0] == "Faces:") c.faces = w[1].toInt();
    }
    return c;
}

Counts our_counts(const QString& path)
{
    std::unique_ptr<TriMesh> m(TriMesh::read(path.toLocal8Bit().constData()));
    if (!m) return {};
    Counts c;
    c.faces = int(m->faces.size());
    // Joins equal positions to match what assimp does by default. STL is left alone, since there
    // both sides count corners.
    if (!is_stl(path)) deduplicate_verts_funcs::deduplicate_trimesh(m.get());
    c.vertices = int(m->vertices.size());
    return c;
}

// A height field: 11 x 11 vertices, 200 triangles, all positions distinct.
TriMesh terrain()
{
    TriMesh m;
    const int n = 11;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            m.vertices.emplace_back(float(x), float(y), std::sin(x * 0.5f) * std::cos(y * 0.3f));
    // 10 x 10 cells with two triangles each give the 200 faces.
    for (int y = 0; y + 1 < n; ++y)
        for (int x = 0; x + 1 < n; ++x) {
            // For the first cell a is 0, giving triangles 0, 1, 12 and 0, 12, 11. They share the
            // diagonal 0-12 and wind the same way.
            const int a = y * n + x;
            m.faces.emplace_back(a, a + 1, a + n + 1);
            m.faces.emplace_back(a, a + n + 1, a + n);
        }
    // One colour for each vertex, with red rising from 0 to 120/121 and so staying below 1.
    for (std::size_t i = 0; i < m.vertices.size(); ++i) m.colors.emplace_back(i / 121.0f, 0.5f, 0.25f, 1.0f);
    return m;
}

} // namespace

class tst_MeshAssimp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips all the tests of the class, so a machine without the tool
        // reports no failures.
        if (QStandardPaths::findExecutable("assimp").isEmpty()) QSKIP("assimp command-line tool not installed");
        TriMesh::set_verbose(0);
        QVERIFY(dir_.isValid());
    }

    void writtenFilesAgree_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("file");
        // The target is what write() is given and may carry a prefix before a colon; the file is
        // the bare name that is read back.
        QTest::newRow("stl") << "m.stl" << "m.stl";
        QTest::newRow("obj") << "m.obj" << "m.obj";
        QTest::newRow("obj normals") << "norm:n.obj" << "n.obj";
        QTest::newRow("off") << "m.off" << "m.off";
        QTest::newRow("ply binary") << "m.ply" << "m.ply";
        QTest::newRow("ply ascii") << "ply_ascii:a.ply" << "a.ply";
        QTest::newRow("ply big endian") << "be:b.ply" << "b.ply";
        QTest::newRow("collada") << "m.dae" << "m.dae";
    }

    void writtenFilesAgree()
    {
        QFETCH(QString, target);
        QFETCH(QString, file);
        TriMesh m = terrain();
        // The folder has to go between prefix and name: "norm:n.obj" becomes "norm:" followed by
        // the full path of n.obj. Without a colon the index is -1, so the prefix is empty and the
        // whole target is the name.
        const int colon = target.lastIndexOf(':');
        const QString full = target.left(colon + 1) + dir_.filePath(target.mid(colon + 1));
        QVERIFY(m.write(full.toLocal8Bit().constData()));
        const QString path = dir_.filePath(file);
        const Counts theirs = assimp_counts(path);
        QCOMPARE(theirs.faces, 200);
        // Three corners for each of 200 facets make 600; the other formats keep the 121 grid
        // points.
        QCOMPARE(theirs.vertices, is_stl(path) ? 600 : 121);
        if (file.endsWith(".dae")) return;  // read here only through assimp
        const Counts ours = our_counts(path);
        QCOMPARE(ours.faces, theirs.faces);
        QCOMPARE(ours.vertices, theirs.vertices);
    }

    void foreignFilesAgree_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("file");
        QTest::newRow("stl ascii") << "stl" << "f_ascii.stl";
        QTest::newRow("stl binary") << "stlb" << "f_binary.stl";
        QTest::newRow("ply ascii") << "ply" << "f_ascii.ply";
        QTest::newRow("ply binary") << "plyb" << "f_binary.ply";
        QTest::newRow("obj") << "objnomtl" << "f.obj";
        QTest::newRow("3ds") << "3ds" << "f.3ds";
    }

    void foreignFilesAgree()
    {
        QFETCH(QString, format);
        QFETCH(QString, file);
        TriMesh m = terrain();
        // The mesh reaches assimp as OFF, and assimp then writes the format under test, so our
        // reader meets files it did not write itself.
        const QString source = dir_.filePath("source.off");
        QVERIFY(m.write(source.toLocal8Bit().constData()));
        const QString path = dir_.filePath(file);
        QProcess p;
        // The format is joined to its switch as a single argument, for example "-fstlb".
        p.start("assimp", {"export", source, path, "-f" + format});
        QVERIFY(p.waitForFinished(kPatientWaitMs));
        QCOMPARE(p.exitCode(), 0);
        const Counts theirs = assimp_counts(path);
        const Counts ours = our_counts(path);
        QCOMPARE(theirs.faces, 200);
        QCOMPARE(ours.faces, theirs.faces);
        QCOMPARE(ours.vertices, theirs.vertices);
    }

private:
    // Shared by all tests and deleted with its files when the test object goes, so file names must
    // not clash between data rows that rely on them.
    QTemporaryDir dir_;
};

QTEST_APPLESS_MAIN(tst_MeshAssimp)
#include "tst_MeshAssimp.moc"
