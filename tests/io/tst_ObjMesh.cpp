#include <QBuffer>
#include <QFile>
#include <QTest>

#include "core/ElementMesh.h"
#include "core/MeshIterator.h"
#include "io/MeshReadNotes.h"
#include "io/ObjMesh.h"
#include "jobs/Job.h"

namespace {
int readObj(const QByteArray& bytes, ElementMesh* mesh, MeshReadNotes* notes = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ObjMesh::readTriangles(buffer, mesh, nullptr, notes);
}

const QByteArray unitSquareObj = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
} // namespace

class TestObjMesh : public QObject
{
    Q_OBJECT
private slots:
    void faces_data();
    void faces();
    void indicesAreDecimal();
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
    QTest::newRow("later vertex") << QByteArray("f 1 2 5 3\nf 1 2 3\n") << 1 << 1 << 1 << 0;
    // -1 is the last vertex read so far.
    QTest::newRow("relative indices") << QByteArray("f -4 -3 -2 -1\n") << 2 << 0 << 0 << 0;
    QTest::newRow("relative and absolute") << QByteArray("f 1 2 3 -1\n") << 2 << 0 << 0 << 0;
    QTest::newRow("relative with texture") << QByteArray("f -3/-3 -2/-2 -1/-1\n") << 1 << 0 << 0 << 0;
    QTest::newRow("relative before the first") << QByteArray("f -5 -1 -2\n") << 0 << 1 << 1 << 0;
    QTest::newRow("relative to vertices read so far")
        << QByteArray("f -3 -2 -1\nv 9 9 9\nf -1 -2 -3\n") << 2 << 0 << 0 << 0;
    QTest::newRow("index 0") << QByteArray("f 0 1 2\n") << 0 << 1 << 1 << 0;
    QTest::newRow("tabs and CRLF") << QByteArray("f 1\t2 3\r\n") << 1 << 0 << 0 << 0;
    QTest::newRow("other lines ignored") << QByteArray("vn 0 0 1\nvt 0 0\ng part\nusemtl x\nf 1 2 3\n")
                                         << 1 << 0 << 0 << 0;
    QTest::newRow("huge indices") << QByteArray("f 1 2 99999999999999999999999 -99999999999999999999\n") << 0 << 1
                                  << 2 << 0;
    QTest::newRow("vertex not a number") << QByteArray("v nan 0 0\nf 1 2 5\nf 1 2 3\n") << 1 << 0 << 0 << 1;
    QTest::newRow("vertex of words") << QByteArray("v one 0 0\nf 1 2 5\nf 1 2 3\n") << 1 << 0 << 0 << 1;
    QTest::newRow("vertex with comma") << QByteArray("v 0 0,5 0\nf 1 2 5\nf 1 2 3\n") << 1 << 0 << 0 << 1;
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

void TestObjMesh::indicesAreDecimal()
{
    QByteArray text;
    for (int i = 1; i <= 10; ++i)
        text += "v " + QByteArray::number(i) + " 0 0\n";
    text += "f 1 010 2\n"; // ten, not eight
    ElementMesh mesh;
    QCOMPARE(readObj(text, &mesh), 0);
    MeshIterator it(&mesh);
    QVector3D v[3];
    QVERIFY(it.nextTriangle(v));
    QCOMPARE(v[1], QVector3D(10, 0, 0));
}

void TestObjMesh::readsFilesFromElsewhere()
{
    QFile in("/usr/share/assimp/models/OBJ/box.obj");
    if (!in.open(QIODevice::ReadOnly))
        QSKIP("assimp-testmodels is not installed");
    ElementMesh mesh;
    QCOMPARE(ObjMesh::readTriangles(in, &mesh, nullptr), 0);
    QCOMPARE(mesh.triangleCount(), qint64(12)); // six quads
}

void TestObjMesh::writtenFileReadsBack()
{
    ElementMesh source;
    source.addTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    source.addTriangle({0, 0, 1}, {1, 0, 1}, {0, 1, 1});
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QVERIFY(ObjMesh::writeHeader(buffer));
    QVERIFY(ObjMesh::writeVertices(buffer, source, 0.5f, 0, 0));
    QVERIFY(ObjMesh::writeFaces(buffer, source.triangleCount(), nullptr));
    const QByteArray text = buffer.data();
    QVERIFY(text.startsWith("#gerenerated by VOLMIRAX\nv 0.500000 0.000000 0.000000\n"));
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
    source.removeTriangle(TriangleRef(0, 1));
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    qint64 triangles = 0;
    QVERIFY(ObjMesh::writeVertices(buffer, source, 0, 0, 0, &triangles));
    QCOMPARE(triangles, qint64(2));
    QVERIFY(ObjMesh::writeFaces(buffer, triangles, nullptr));
    const QByteArray text = buffer.data();
    QCOMPARE(text.count("v "), 6);
    QVERIFY(!text.contains(" 1.000000\n"));

    ElementMesh copy;
    QCOMPARE(readObj(text, &copy), 0);
    QCOMPARE(copy.triangleCount(), qint64(2));
}

QTEST_GUILESS_MAIN(TestObjMesh)
#include "tst_ObjMesh.moc"
