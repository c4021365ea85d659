/*
 * Checks ObjMesh in both directions: OBJ text read into an ElementMesh, and a mesh written as text
 * and read again. The reading tests build their bytes in memory and pass them through readObj(),
 * which returns the reader's code, 0 for success, while MeshReadNotes counts what was left out.
 * Polygon tests make corner lists with comb() and circle(), turn them into a file with
 * polygonObj() and compare the triangles with polygonArea(). Writing takes writeVertices() first
 * and writeFaces() second, since the faces refer to vertices by their order in the file.
 */
#include <QBuffer>
#include <QFile>
#include <QTest>
#include <QVector2D>

#include "core/ElementMesh.h"
#include "core/MeshIterator.h"
#include "io/MeshReadNotes.h"
#include "io/ObjMesh.h"
#include "jobs/Job.h"

#include <cmath>
#include <vector>

// Lets QTest carry corner lists in a data column and QFETCH take them out again. It stands at
// global scope because it specializes a Qt template.
Q_DECLARE_METATYPE(std::vector<QVector2D>)

namespace {
// Notes may be null, for tests that need just the mesh and the return code.
int readObj(const QByteArray& bytes, ElementMesh* mesh, MeshReadNotes* notes = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ObjMesh::readTriangles(buffer, mesh, nullptr, notes);
}

// Four vertices, so the first vertex that a data row adds has number 5, and -4 is the lowest
// relative index that names one.
const QByteArray unitSquareObj = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

// One polygon in the plane z = 0 as an OBJ file of its corners and one face
// naming them in order, each index as "i/i/i".
QByteArray polygonObj(const std::vector<QVector2D>& corners)
{
    QByteArray text;
    QByteArray face = "f";
    for (size_t i = 0; i < corners.size(); ++i) {
        text += "v " + QByteArray::number(double(corners[i].x())) + ' ' + QByteArray::number(double(corners[i].y()))
                + " 0\n";
        // OBJ indices start at 1. The cast picks one overload of number(), which has none for
        // size_t itself. The file has no texture or normal lines, so the reader must get by with
        // the first of the three numbers.
        const QByteArray index = QByteArray::number(qulonglong(i + 1));
        face += ' ' + index + '/' + index + '/' + index;
    }
    return text + face + '\n';
}

// Shoelace sum, positive for corners that run counter-clockwise. The notched pentagon gives 0 + 12
// - 2 + 6 + 0 = 16, halved to 8: a 4 by 3 box less the notch of 4. A first corner named again at
// the end adds 0.
double polygonArea(const std::vector<QVector2D>& corners)
{
    double twice = 0;
    for (size_t i = 0; i < corners.size(); ++i) {
        const QVector2D& a = corners[i];
        const QVector2D& b = corners[(i + 1) % corners.size()];
        twice += double(a.x()) * b.y() - double(b.x()) * a.y();
    }
    return twice / 2;
}

// A comb: teeth rising from a bar, the first corner at the bar's far end,
// from where most of the comb cannot be seen.
std::vector<QVector2D> comb(int teeth)
{
    // The result has 4 * teeth + 2 corners, counter-clockwise, which makes 4 * teeth triangles:
    // comb(5) has 22 corners and gives 20. Each tooth is 1 wide and rises from y = 1 to y = 3.
    std::vector<QVector2D> corners{{float(2 * teeth), 0}};
    for (int t = teeth - 1; t >= 0; --t) {
        corners.emplace_back(float(2 * t + 2), 3);
        corners.emplace_back(float(2 * t + 1), 3);
        corners.emplace_back(float(2 * t + 1), 1);
        corners.emplace_back(float(2 * t), 1);
    }
    corners.emplace_back(0, 0);
    return corners;
}

std::vector<QVector2D> circle(int corners)
{
    std::vector<QVector2D> points;
    for (int i = 0; i < corners; ++i) {
        const double angle = 2 * M_PI * i / corners;
        points.emplace_back(float(10 * std::cos(angle)), float(10 * std::sin(angle)));
    }
    return points;
}
} // namespace

class TestObjMesh : public QObject
{
    Q_OBJECT
private slots:
    void faces_data();
    void faces();
    void polygonsCoverTheirOwnArea_data();
    void polygonsCoverTheirOwnArea();
    void faceLineTooLongToReadIsCounted();
    void indicesAreDecimal();
    void readsFilesFromElsewhere_data();
    void readsFilesFromElsewhere();
    void writtenFileReadsBack();
    void removedTrianglesAreNotWritten();
};

void TestObjMesh::faces_data()
{
    QTest::addColumn<QByteArray>("faceLines");
    QTest::addColumn<int>("triangles");
    QTest::addColumn<int>("facesLeftOut");
    QTest::addColumn<int>("indicesLeftOut");
    QTest::addColumn<int>("nonFinite");
    QTest::newRow("triangle") << QByteArray("f 1 2 3\n") << 1 << 0 << 0 << 0;
    QTest::newRow("quad is a fan") << QByteArray("f 1 2 3 4\n") << 2 << 0 << 0 << 0;
    QTest::newRow("two indices") << QByteArray("f 1 2\n") << 0 << 0 << 0 << 0;
    QTest::newRow("with texture and normal") << QByteArray("f 1/1/1 2/2/2 3/3/3 4/4/4\n") << 2 << 0 << 0 << 0;
    // One bad index drops the whole face, not just its corner, and the reader goes on with the
    // next line.
    QTest::newRow("later vertex") << QByteArray("f 1 2 5 3\nf 1 2 3\n") << 1 << 1 << 1 << 0;
    // -1 is the last vertex read so far.
    QTest::newRow("relative indices") << QByteArray("f -4 -3 -2 -1\n") << 2 << 0 << 0 << 0;
    QTest::newRow("relative and absolute") << QByteArray("f 1 2 3 -1\n") << 2 << 0 << 0 << 0;
    QTest::newRow("relative with texture") << QByteArray("f -3/-3 -2/-2 -1/-1\n") << 1 << 0 << 0 << 0;
    // With four vertices read, -5 points before the first one.
    QTest::newRow("relative before the first") << QByteArray("f -5 -1 -2\n") << 0 << 1 << 1 << 0;
    // The first face means vertices 2, 3 and 4. After the fifth vertex the same kind of index
    // means 5, 4 and 3, so relative indices must be resolved when their line is read.
    QTest::newRow("relative to vertices read so far")
        << QByteArray("f -3 -2 -1\nv 9 9 9\nf -1 -2 -3\n") << 2 << 0 << 0 << 0;
    QTest::newRow("index 0") << QByteArray("f 0 1 2\n") << 0 << 1 << 1 << 0;
    QTest::newRow("tabs and CRLF") << QByteArray("f 1\t2 3\r\n") << 1 << 0 << 0 << 0;
    QTest::newRow("tabs after f") << QByteArray("f\t1\t2\t3\n") << 1 << 0 << 0 << 0;
    QTest::newRow("vertex with tabs") << QByteArray("v\t2\t2\t0\nf 1 2 5\n") << 1 << 0 << 0 << 0;
    QTest::newRow("face on two lines") << QByteArray("f 1 2 \\\n3 4\n") << 2 << 0 << 0 << 0;
    QTest::newRow("face on three lines, CRLF") << QByteArray("f 1 \\\r\n2 3\t\\ \r\n4\r\n") << 2 << 0 << 0 << 0;
    QTest::newRow("vertex on two lines") << QByteArray("v 2 2\\\n 0\nf 1 2 5\n") << 1 << 0 << 0 << 0;
    // A continuation with nothing after it still ends the face, which keeps its four corners.
    QTest::newRow("file ends on a backslash") << QByteArray("f 1 2 3 4 \\\n") << 2 << 0 << 0 << 0;
    // A comment is not continued by its backslash; otherwise the face below it would be swallowed.
    QTest::newRow("comment ending in a backslash") << QByteArray("# C:\\models\\\nf 1 2 3\n") << 1 << 0 << 0 << 0;
    QTest::newRow("other lines ignored") << QByteArray("vn 0 0 1\nvt 0 0\ng part\nusemtl x\nf 1 2 3\n")
                                         << 1 << 0 << 0 << 0;
    // Both numbers are beyond 64 bits. They must count as out of range and not wrap round to a
    // vertex that exists: one face, two indices.
    QTest::newRow("huge indices") << QByteArray("f 1 2 99999999999999999999999 -99999999999999999999\n") << 0 << 1
                                  << 2 << 0;
    // The unreadable vertex keeps its number 5, so later vertices are not renumbered. The triangle
    // that uses it is counted as not finite and the face as a whole is not counted as out of
    // range.
    QTest::newRow("vertex not a number") << QByteArray("v nan 0 0\nf 1 2 5\nf 1 2 3\n") << 1 << 0 << 0 << 1;
    QTest::newRow("vertex of words") << QByteArray("v one 0 0\nf 1 2 5\nf 1 2 3\n") << 1 << 0 << 0 << 1;
    QTest::newRow("vertex with comma") << QByteArray("v 0 0,5 0\nf 1 2 5\nf 1 2 3\n") << 1 << 0 << 0 << 1;
    // A missing z still gives a finite corner, unlike a z that is present and unreadable.
    QTest::newRow("vertex short of z") << QByteArray("v 0 0\nf 1 2 5\n") << 1 << 0 << 0 << 0;
}

void TestObjMesh::faces()
{
    QFETCH(QByteArray, faceLines);
    QFETCH(int, triangles);
    QFETCH(int, facesLeftOut);
    QFETCH(int, indicesLeftOut);
    QFETCH(int, nonFinite);
    ElementMesh mesh;
    MeshReadNotes notes;
    QCOMPARE(readObj(unitSquareObj + faceLines, &mesh, &notes), 0);
    QCOMPARE(mesh.triangleCount(), qint64(triangles));
    QCOMPARE(notes.facesOutOfRange, qint64(facesLeftOut));
    QCOMPARE(notes.indicesOutOfRange, qint64(indicesLeftOut));
    QCOMPARE(notes.nonFiniteTriangles, qint64(nonFinite));
    if (facesLeftOut > 0)
        QVERIFY(notes.text().contains(QStringLiteral("%1 faces were left out: %2 of their indices name no vertex")
                                          .arg(facesLeftOut)
                                          .arg(indicesLeftOut)));
}

void TestObjMesh::polygonsCoverTheirOwnArea_data()
{
    QTest::addColumn<std::vector<QVector2D>>("corners");
    QTest::addColumn<int>("triangles");
    const std::vector<QVector2D> notched{{0, 0}, {4, 0}, {4, 3}, {2, 1}, {0, 3}};
    QTest::newRow("notched pentagon") << notched << 3;
    std::vector<QVector2D> closed = notched;
    // polygonObj() writes the repeated corner as a vertex of its own with index 6, so the reader
    // has to recognize it by position. It must not add a triangle.
    closed.push_back(notched.front());
    QTest::newRow("notched pentagon naming its first corner again") << closed << 3;
    const std::vector<QVector2D> square{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
    QTest::newRow("square naming its first corner again") << square << 2;
    QTest::newRow("comb of five teeth") << comb(5) << 20;
    // Some 3000 bytes of face line.
    QTest::newRow("cylinder cap of 300 corners") << circle(300) << 298;
    QTest::newRow("concave cap of 400 corners") << comb(100) << 400;
}

// Each triangle turns the polygon's way and together they cover its area
// once: a fan over a concave polygon folds over ground outside it.
void TestObjMesh::polygonsCoverTheirOwnArea()
{
    QFETCH(std::vector<QVector2D>, corners);
    QFETCH(int, triangles);
    ElementMesh mesh;
    QCOMPARE(readObj(polygonObj(corners), &mesh), 0);
    QCOMPARE(mesh.triangleCount(), qint64(triangles));
    MeshIterator it(&mesh);
    QVector3D v[3];
    double covered = 0;
    while (it.nextTriangle(v)) {
        // Twice the triangle's signed area. The sign has to be checked for each triangle, because
        // signed areas add up correctly even for a wrong fan: over the notched pentagon it gives
        // 6, -1 and 3, again 8. A zero turn is allowed.
        const float turn = QVector3D::crossProduct(v[1] - v[0], v[2] - v[0]).z();
        QVERIFY2(turn >= 0, "a triangle faces against its polygon");
        covered += double(turn) / 2;
    }
    // The tolerance is relative to the area, since the corners went through decimal text and
    // float.
    QVERIFY(qAbs(covered - polygonArea(corners)) <= 1e-4 * polygonArea(corners));
}

void TestObjMesh::faceLineTooLongToReadIsCounted()
{
    QByteArray longFace = "f";
    // Grows the line just past 1 MiB, in steps of 24 bytes that would be valid corners on a
    // shorter line.
    while (longFace.size() <= (1 << 20))
        longFace += " 1/1/1 2/2/2 3/3/3 4/4/4";
    ElementMesh mesh;
    MeshReadNotes notes;
    // The rest of the long line is no face of its own; the face after it is read.
    QCOMPARE(readObj(unitSquareObj + longFace + " f 1 2 3\nf 1 2 3 4\n", &mesh, &notes), 0);
    QCOMPARE(mesh.triangleCount(), qint64(2));
    QCOMPARE(notes.facesCut, qint64(1));
    QVERIFY(notes.text().contains(QStringLiteral("1 faces were left out: their lines are too long to read.")));
}

void TestObjMesh::indicesAreDecimal()
{
    QByteArray text;
    for (int i = 1; i <= 10; ++i)
        text += "v " + QByteArray::number(i) + " 0 0\n";
    // Each vertex has its own number as x, so the second corner tells which vertex was read: x =
    // 10 for decimal, 8 for octal.
    text += "f 1 010 2\n"; // ten, not eight
    ElementMesh mesh;
    QCOMPARE(readObj(text, &mesh), 0);
    MeshIterator it(&mesh);
    QVector3D v[3];
    QVERIFY(it.nextTriangle(v));
    QCOMPARE(v[1], QVector3D(10, 0, 0));
}

void TestObjMesh::readsFilesFromElsewhere_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("triangles");
    QTest::newRow("six quads") << "box.obj" << 12;
    // A polygon of 936 corners on a line of 1874 bytes.
    QTest::newRow("long line") << "box_longline.obj" << 944;
    QTest::newRow("concave polygon of 66 corners") << "concave_polygon.obj" << 64;
}

void TestObjMesh::readsFilesFromElsewhere()
{
    QFETCH(QString, file);
    QFETCH(int, triangles);
    // The models come from a system package. Where a file cannot be opened the row is skipped and
    // does not fail.
    QFile in("/usr/share/assimp/models/OBJ/" + file);
    if (!in.open(QIODevice::ReadOnly))
        QSKIP("assimp-testmodels is not installed");
    ElementMesh mesh;
    QCOMPARE(ObjMesh::readTriangles(in, &mesh, nullptr), 0);
    QCOMPARE(mesh.triangleCount(), qint64(triangles));
}

void TestObjMesh::writtenFileReadsBack()
{
    ElementMesh source;
    source.addTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    source.addTriangle({0, 0, 1}, {1, 0, 1}, {0, 1, 1});
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QVERIFY(ObjMesh::writeHeader(buffer));
    // The 0.5 is added to x on writing, so the first corner at 0 becomes 0.500000 in the text
    // below.
    QVERIFY(ObjMesh::writeVertices(buffer, source, 0.5f, 0, 0));
    QVERIFY(ObjMesh::writeFaces(buffer, source.triangleCount(), nullptr));
    const QByteArray text = buffer.data();
    QVERIFY(text.startsWith("#gerenerated by VOLMIRAX\nv 0.500000 0.000000 0.000000\n"));
    // Three vertices are written per triangle and none is shared, which is why writeFaces() needs
    // just a count to name them: 1 2 3, then 4 5 6.
    QVERIFY(text.endsWith("f 1 2 3\nf 4 5 6\n"));

    ElementMesh copy;
    QCOMPARE(readObj(text, &copy), 0);
    QCOMPARE(copy.triangleCount(), qint64(2));
}

void TestObjMesh::removedTrianglesAreNotWritten()
{
    // A removal that is not finalized keeps the triangle's slot in the mesh.
    ElementMesh source;
    for (int z = 0; z < 3; ++z)
        source.addTriangle(QVector3D(0, 0, z), QVector3D(1, 0, z), QVector3D(0, 1, z));
    // Takes out the middle triangle, the one at z = 1.
    source.removeTriangle(TriangleRef(0, 1));
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    qint64 triangles = 0;
    QVERIFY(ObjMesh::writeVertices(buffer, source, 0, 0, 0, &triangles));
    QCOMPARE(triangles, qint64(2));
    // Takes the number that writeVertices() reported. A larger one would name vertices that are
    // not in the file.
    QVERIFY(ObjMesh::writeFaces(buffer, triangles, nullptr));
    const QByteArray text = buffer.data();
    QCOMPARE(text.count("v "), 6);
    // z ends a vertex line, so this text could come just from the removed triangle; the y of 1 in
    // the others is followed by a z.
    QVERIFY(!text.contains(" 1.000000\n"));

    ElementMesh copy;
    QCOMPARE(readObj(text, &copy), 0);
    QCOMPARE(copy.triangleCount(), qint64(2));
}

QTEST_GUILESS_MAIN(TestObjMesh)
#include "tst_ObjMesh.moc"
