/*
 * Checks how STL triangles are read and written, using bytes built in memory, files in a temporary
 * folder and sample files installed on the machine. A test makes its bytes with a helper, sends
 * them through readStl or readStlFile to STLMesh::readTriangles, and then looks at the return
 * code, the ElementMesh and, where messages matter, the MeshReadNotes. Slots ending in _data fill
 * a table, and Qt Test runs the slot of the same name once for each row. The large grid tests
 * compare the loaded mesh with one built a triangle at a time.
 */
#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include "core/ElementMesh.h"
#include "core/MeshElement.h"
#include "core/MeshIterator.h"
#include "io/MeshReadNotes.h"
#include "io/STLMesh.h"
#include "core/Model.h"
#include "jobs/Job.h"
#include "support/MeshGenerators.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {
const char* const assimpStl = "/usr/share/assimp/models/STL/";

// A binary STL: 80-byte header, the declared count, then `records` records.
QByteArray binaryStl(const QByteArray& header, qint32 declared, int records)
{
    // The last argument cuts a header longer than 80 bytes, so the count lands at offset 80 and
    // the first record at 84. declared and records are independent: 100 and 70 give a file of 84 +
    // 70 * 50 = 3584 bytes whose count calls for 5084.
    QByteArray data = header.leftJustified(80, '\0', true);
    char count[4];
    qToLittleEndian(declared, count);
    data.append(count, 4);
    for (int i = 0; i < records; ++i) {
        // A record is 12 bytes of normal, 36 bytes for nine floats and 2 more bytes; all but the
        // corners stay zero. Triangle i lies in the plane z = i, so a test can tell records apart
        // by their height.
        char record[50] = {};
        const float corners[9] = {0, 0, float(i), 1, 0, float(i), 0, 1, float(i)};
        std::memcpy(record + 12, corners, sizeof corners);
        data.append(record, 50);
    }
    return data;
}

// A grid whose corners are shared by up to six triangles, in an order that
// jumps about, with -0 beside 0, degenerate triangles and corners with NaN.
std::vector<QVector3D> gridCorners(int triangles)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const int side = 101;
    // The result depends on n alone, so equal n give equal corners and triangles come to share
    // them. The unsigned product wraps at 32 bits and scatters neighbours: n = 0 gives cell 0 and
    // the corner (-0, 0, 0), n = 1 gives cell 2948 and the corner (19, 29, 2).
    auto gridPoint = [side](uint32_t n) {
        const uint32_t cell = (n * 2654435761u) % uint32_t(side * side);
        return QVector3D(cell % 7 == 0 ? -0.0f : float(cell % side), float(cell / side), float(cell % 3));
    };
    std::vector<QVector3D> corners;
    for (int t = 0; t < triangles; ++t) {
        // Triangles 2b and 2b + 1 have the same base b. A number n is used by both triangles of
        // base n, both of base n - 1, one of base n - 101 and one of base n - 102, which makes the
        // six.
        const uint32_t base = uint32_t(t / 2);
        QVector3D c[3] = {gridPoint(base), gridPoint(base + 1), gridPoint(base + uint32_t(side) + (t % 2))};
        // All three moduli hit t = 0, so the first triangle is degenerate and has NaN in two
        // corners as well. This copy runs before the NaN is set, so c[1] keeps the finite z of
        // c[0].
        if (t % 997 == 0)
            c[1] = c[0]; // degenerate
        if (t % 1499 == 0)
            c[2].setX(nan);
        if (t % 1789 == 0)
            c[0].setZ(nan);
        corners.insert(corners.end(), c, c + 3);
    }
    return corners;
}

// Nine digits read back as the same float; -0 too, which Qt writes as "0".
QByteArray exactText(float value)
{
    // -0 == 0 holds for floats, so only the sign bit tells the two apart. NaN fails the comparison
    // and is written as nan, which the reader has to leave out.
    return value == 0.0f && std::signbit(value) ? QByteArray("-0") : QByteArray::number(double(value), 'g', 9);
}

// The loaded mesh, element by element, is the one that adding the first
// `triangles` corner triples one at a time builds, those with a coordinate
// that is not finite left out.
void compareWithOneByOneAdds(const ElementMesh& loaded, const std::vector<QVector3D>& corners, int triangles)
{
    // A failed check in here returns from this helper and not from the calling test, so the
    // callers make it their last step. corners may hold more than 3 * triangles entries; the
    // surplus is ignored.
    ElementMesh oneByOne;
    for (int t = 0; t < triangles; ++t)
        if (MeshReadNotes().takeTriangle(corners[3 * t], corners[3 * t + 1], corners[3 * t + 2]))
            oneByOne.addTriangleArray(corners.data() + 3 * t);
    // Guards against comparing two nearly empty meshes. The grid puts NaN into about 1 triangle in
    // 1499 and 1 in 1789, far fewer than the tenth allowed here.
    QVERIFY(oneByOne.triangleCount() > triangles * 9 / 10);
    QCOMPARE(loaded.elements.size(), oneByOne.elements.size());
    for (int e = 0; e < oneByOne.elements.size(); ++e) {
        const MeshElement& want = *oneByOne.elements[e];
        const MeshElement& got = *loaded.elements[e];
        QCOMPARE(got.vertexCount(), want.vertexCount());
        // Compared as bytes because == takes -0 and 0 as equal, so a merge that kept the wrong one
        // of the two would pass unseen.
        QVERIFY(std::memcmp(got._m_vertexDat.constData(), want._m_vertexDat.constData(),
                            size_t(want.vertexCount()) * sizeof(QVector3D))
                == 0);
        QCOMPARE(got._m_indexDat, want._m_indexDat);
    }
}

// Through a file on disk, as the program reads a model file.
int readStlFile(const QByteArray& bytes, ElementMesh* mesh)
{
    // Declared before the file so that it is destroyed after it: the file is closed before its
    // folder is removed. A result of -1 means the file could not be written or opened again, and
    // fails a comparison with 0.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("mesh.stl")));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return -1;
    file.close();
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return STLMesh::readTriangles(file, mesh, nullptr);
}

int readStl(const QByteArray& bytes, ElementMesh* mesh, Job* job = nullptr, MeshReadNotes* notes = nullptr)
{
    QBuffer buffer;
    // QBuffer ignores setData once it is open, so the bytes go in first.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return STLMesh::readTriangles(buffer, mesh, job, notes);
}

// A binary STL of `records` records of noise whose count matches its size.
QByteArray noiseStl(int records)
{
    QByteArray bytes = binaryStl("noise", records, 0);
    QByteArray body(records * 50, '\0');
    // The fixed seed gives the same noise in each run. fillRange writes whole 32-bit words: 20000
    // records are 1,000,000 bytes or 250,000 words, while an odd number of records would leave the
    // last two bytes zero.
    QRandomGenerator random(75);
    random.fillRange(reinterpret_cast<quint32*>(body.data()), body.size() / 4);
    return bytes + body;
}
} // namespace

// The tests build their own meshes and buffers, so they do not depend on the order of the slots.
// The exception is the shared STLMesh instance, through which the noise test loads its file.
class TestSTLMesh : public QObject
{
    Q_OBJECT
private slots:
    void readsFilesFromElsewhere_data();
    void readsFilesFromElsewhere();
    void crafted_data();
    void crafted();
    void asciiVertexWithMissingNumbers();
    void asciiAsToolsWriteIt_data();
    void asciiAsToolsWriteIt();
    void binaryCutShortIsTold_data();
    void binaryCutShortIsTold();
    void asciiCutShortIsTold_data();
    void asciiCutShortIsTold();
    void nonFiniteTrianglesAreLeftOutAndCounted_data();
    void nonFiniteTrianglesAreLeftOutAndCounted();
    void noiseIsRefusedBeforeAnyMerge();
    void cancelStopsReading();
    void binaryMeshEqualsOneByOneAdds_data();
    void binaryMeshEqualsOneByOneAdds();
    void asciiMeshEqualsOneByOneAdds();
    void writtenFileReadsBack();
    void removedTrianglesAreNotWritten();
};

void TestSTLMesh::readsFilesFromElsewhere_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("triangles");
    QTest::newRow("binary") << "Spider_binary.stl" << 1368;
    QTest::newRow("ascii") << "Spider_ascii.stl" << 1368;
    QTest::newRow("binary, other header") << "3DSMaxExport.STL" << 2000;
    QTest::newRow("binary header") << "Wuson.stl" << 3732;
    QTest::newRow("two solids") << "triangle_with_two_solids.stl" << 2;
    QTest::newRow("empty solid") << "triangle_with_empty_solid.stl" << 1;
    QTest::newRow("hole") << "sphereWithHole.stl" << 285;
}

void TestSTLMesh::readsFilesFromElsewhere()
{
    QFETCH(QString, file);
    QFETCH(int, triangles);
    QFile in(assimpStl + file);
    // A skip here ends only the current row, so a machine with some of the files still checks
    // those.
    if (!in.open(QIODevice::ReadOnly))
        QSKIP("assimp-testmodels is not installed");
    ElementMesh mesh;
    QCOMPARE(STLMesh::readTriangles(in, &mesh, nullptr), 0);
    QCOMPARE(mesh.triangleCount(), qint64(triangles));
}

void TestSTLMesh::crafted_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("triangles");
    QTest::newRow("empty") << QByteArray() << int(STLMesh::errInvalid) << 0;
    QTest::newRow("header only") << QByteArray(60, 'x') << int(STLMesh::errInvalid) << 0;
    QTest::newRow("count 0") << binaryStl("bin", 0, 0) << int(STLMesh::errInvalid) << 0;
    QTest::newRow("negative count") << binaryStl("bin", -5, 1) << int(STLMesh::errInvalid) << 0;
    // 0x7fffffff records would take 107,374,182,350 bytes, more than 32 bits can count, while the
    // file holds two records. Such a count has to end in a refusal.
    QTest::newRow("huge count, tiny file") << binaryStl("bin", 0x7fffffff, 2) << int(STLMesh::errInvalid) << 0;
    // Binary files whose header begins like a text file: the word solid alone must not send them
    // to the text reader.
    QTest::newRow("header starts with solid") << binaryStl("solid made by a tool", 4, 4) << 0 << 4;
    QTest::newRow("header starts with blanks and solid") << binaryStl("\n   solid by a tool", 4, 4) << 0 << 4;
    QTest::newRow("blanks only") << QByteArray(200, ' ') << int(STLMesh::errInvalid) << 0;
    // These two rows bracket the rule for short files: 70 percent of the declared records is
    // enough to load, 50 percent is not. Where the limit lies between them is not pinned down
    // here.
    QTest::newRow("70 of 100 records: the ones read") << binaryStl("bin", 100, 70) << 0 << 70;
    QTest::newRow("50 of 100 records: too short") << binaryStl("bin", 100, 50) << int(STLMesh::errInvalid) << 0;
    QTest::newRow("more records than declared") << binaryStl("bin", 2, 5) << 0 << 2;
    // Records are read in blocks of thousands: ends inside and across them.
    QTest::newRow("9000 of 10000 records") << binaryStl("bin", 10000, 9000) << 0 << 9000;
    QTest::newRow("5000 of 6000 records declared") << binaryStl("bin", 5000, 6000) << 0 << 5000;
    QTest::newRow("ascii")
        << QByteArray("solid t\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n"
                      "   vertex 0 1 0\n  endloop\n endfacet\nendsolid t\n")
        << 0 << 1;
    // Vertex lines are enough to make a triangle: there is no facet or loop line here. Tabs,
    // repeated blanks, an exponent and CRLF must not disturb the numbers.
    QTest::newRow("ascii with tabs and CRLF")
        << QByteArray("solid t\r\nvertex\t0\t0\t0\r\nvertex 1.5e0  0 0\r\nvertex 0 1 0\r\nendsolid\r\n") << 0 << 1;
    QTest::newRow("ascii without vertices is read as binary")
        << QByteArray("solid nothing here\nendsolid\n") << int(STLMesh::errInvalid) << 0;
}

void TestSTLMesh::crafted()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);
    QFETCH(int, triangles);
    ElementMesh mesh;
    QCOMPARE(readStl(bytes, &mesh), code);
    QCOMPARE(mesh.triangleCount(), qint64(triangles));
}

void TestSTLMesh::asciiVertexWithMissingNumbers()
{
    ElementMesh mesh;
    // Numbers that a line does not give are read as 0. Text in the place of a number is another
    // case, tested further down: there the triangle is left out.
    QCOMPARE(readStl("solid x\nvertex 1 2\nvertex 3\nvertex 4 5 6\n", &mesh), 0);
    MeshIterator it(&mesh);
    QVector3D v[3];
    QVERIFY(it.nextTriangle(v));
    QCOMPARE(v[0], QVector3D(1, 2, 0));
    QCOMPARE(v[1], QVector3D(3, 0, 0));
    QCOMPARE(v[2], QVector3D(4, 5, 6));
}

void TestSTLMesh::asciiAsToolsWriteIt_data()
{
    // Two triangles, at z = 0 and z = 2. The rows put traps before them: were the word vertex in a
    // solid's name taken as a corner, all corners would shift by one and no longer match.
    const QByteArray facets = " facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n"
                              "   vertex 0 1 0\n  endloop\n endfacet\n facet normal 0 0 1\n  outer loop\n"
                              "   vertex 0 0 2\n   vertex 1 0 2\n   vertex 0 1 2\n  endloop\n endfacet\n";
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("solid named with the word vertex")
        << "solid my vertex part\n" + facets + "endsolid my vertex part\n";
    QTest::newRow("solid named vertex after two blanks") << "solid  vertex\n" + facets + "endsolid  vertex\n";
    QTest::newRow("solid named vertex after a tab and blanks")
        << "solid\t  vertex 1 2 3\r\n" + facets + "endsolid\r\n";
    QTest::newRow("byte order mark before solid") << "\xEF\xBB\xBFsolid part\r\n" + facets + "endsolid part\r\n";
    QTest::newRow("solid indented by blanks") << "    solid part\n" + facets + "endsolid part\n";
    QTest::newRow("solid indented by a tab") << "\tsolid part\n" + facets + "endsolid part\n";
    QTest::newRow("empty lines before solid") << "\r\n\n  \r\nsolid part\r\n" + facets + "endsolid part\r\n";
    QTest::newRow("byte order mark, then blanks") << "\xEF\xBB\xBF   solid part\n" + facets + "endsolid part\n";
    QTest::newRow("blanks longer than a read-ahead")
        << QByteArray(5000, ' ') + "solid part\n" + facets + "endsolid part\n";
}

// The file's own two triangles, corner for corner.
void TestSTLMesh::asciiAsToolsWriteIt()
{
    QFETCH(QByteArray, bytes);
    ElementMesh mesh;
    MeshReadNotes notes;
    QCOMPARE(readStl(bytes, &mesh, nullptr, &notes), 0);
    QCOMPARE(notes.text(), QString());
    QCOMPARE(mesh.triangleCount(), qint64(2));
    MeshIterator it(&mesh);
    QVector3D v[3];
    for (float z : {0.0f, 2.0f}) {
        QVERIFY(it.nextTriangle(v));
        QCOMPARE(v[0], QVector3D(0, 0, z));
        QCOMPARE(v[1], QVector3D(1, 0, z));
        QCOMPARE(v[2], QVector3D(0, 1, z));
    }
}

void TestSTLMesh::binaryCutShortIsTold_data()
{
    QTest::addColumn<int>("declared");
    QTest::addColumn<int>("records");
    QTest::newRow("70 of 100") << 100 << 70;
    QTest::newRow("9000 of 10000") << 10000 << 9000;
    QTest::newRow("whole") << 100 << 100;
    QTest::newRow("more than declared") << 2 << 5;
}

// A file cut short (a broken download) loads what it holds, and the load
// message says the model is not whole.
void TestSTLMesh::binaryCutShortIsTold()
{
    QFETCH(int, declared);
    QFETCH(int, records);
    ElementMesh mesh;
    MeshReadNotes notes;
    QCOMPARE(readStl(binaryStl("bin", declared, records), &mesh, nullptr, &notes), 0);
    // Surplus records do not count as negative ones: 100 declared with 70 present gives 30, while
    // 2 declared with 5 present gives 0 and not -3. The mesh then has to hold declared - missing
    // triangles, 70 and 2.
    const int missing = std::max(declared - records, 0);
    QCOMPARE(mesh.triangleCount(), qint64(declared - missing));
    QCOMPARE(notes.trianglesMissing, qint64(missing));
    QCOMPARE(notes.text().contains(QStringLiteral("ends %1 triangles short of the %2 it declares").arg(missing).arg(declared)),
             missing > 0);
}

void TestSTLMesh::asciiCutShortIsTold_data()
{
    const QByteArray facet = "facet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1 0 0\n  vertex 0 1 0\n"
                             " endloop\nendfacet\n";
    const QByteArray text = "solid cut\n" + facet + facet;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("triangles");
    QTest::addColumn<bool>("told");
    QTest::newRow("whole") << text + "endsolid cut\n" << 2 << false;
    QTest::newRow("no endsolid after the last facet") << text << 2 << false;
    // The last 18 bytes are the endloop and endfacet lines, and the 15 before them are the third
    // corner. Cutting 40 reaches 7 bytes into the second corner's line and leaves the bare word
    // vertex there, so the second triangle is unfinished.
    QTest::newRow("cut in a vertex line") << text.left(text.size() - 40) << 1 << true;
    // With 18 bytes gone all three corners are still there, so the triangle loads, yet its facet
    // is never closed and the file counts as cut.
    QTest::newRow("cut after the last vertex") << text.left(text.size() - 18) << 2 << true;
    // Nothing to tell from a text that never closes a facet.
    QTest::newRow("vertex lines only") << QByteArray("solid t\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n") << 1
                                       << false;
}

// A text file cut short (a broken download) loads what it holds, and the
// load message says the model is not whole.
void TestSTLMesh::asciiCutShortIsTold()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, triangles);
    QFETCH(bool, told);
    ElementMesh mesh;
    MeshReadNotes notes;
    QCOMPARE(readStl(bytes, &mesh, nullptr, &notes), 0);
    QCOMPARE(mesh.triangleCount(), qint64(triangles));
    QCOMPARE(notes.text().contains(QStringLiteral("The file ends inside a triangle: it is not whole")), told);
}

void TestSTLMesh::nonFiniteTrianglesAreLeftOutAndCounted_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("triangles");
    QTest::addColumn<int>("leftOut");
    QByteArray binary = binaryStl("bin", 4, 4);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The offsets add 84 for header and count, 50 for each earlier record and 12 for the normal.
    // This one hits y of the first corner in record 1, at 150; the next hits z of the third corner
    // in record 3, at 278. Neither is a multiple of 4, hence memcpy. Records 0 and 2 remain.
    std::memcpy(binary.data() + 84 + 50 * 1 + 12 + 4, &nan, 4);
    std::memcpy(binary.data() + 84 + 50 * 3 + 12 + 32, &inf, 4);
    QTest::newRow("binary") << binary << 2 << 2;
    QTest::newRow("ascii") << QByteArray("solid t\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
                                         "vertex 0 0 nan\nvertex 1 0 0\nvertex 0 1 0\n"
                                         "vertex 0 0 1\nvertex 1 0 1\nvertex 0 inf 1\nendsolid\n")
                           << 1 << 2;
    // The words zero and 1,0 are text where a number belongs. They must not pass as 0 or 1, which
    // would move a corner without a word to the user.
    QTest::newRow("ascii, text for a number")
        << QByteArray("solid t\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
                      "vertex 0 0 zero\nvertex 1 0 0\nvertex 0 1 0\n"
                      "vertex 0 0 1\nvertex 1 0 1\nvertex 0 1,0 1\nendsolid\n")
        << 1 << 2;
}

void TestSTLMesh::nonFiniteTrianglesAreLeftOutAndCounted()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, triangles);
    QFETCH(int, leftOut);
    ElementMesh mesh;
    MeshReadNotes notes;
    QCOMPARE(readStl(bytes, &mesh, nullptr, &notes), 0);
    QCOMPARE(mesh.triangleCount(), qint64(triangles));
    QCOMPARE(notes.nonFiniteTriangles, qint64(leftOut));
    QCOMPARE(notes.text(), QStringLiteral("%1 triangles with coordinates that are not numbers were left out.")
                               .arg(leftOut));
}

// A file of noise whose count matches its size was merged whole (minutes
// for 200 MB) before its size told it apart.
void TestSTLMesh::noiseIsRefusedBeforeAnyMerge()
{
    ElementMesh mesh;
    MeshReadNotes notes;
    // The size fits the count, 84 + 20000 * 50 = 1,000,084 bytes, so the coordinates are the only
    // ground left for a refusal.
    QCOMPARE(readStl(noiseStl(20000), &mesh, nullptr, &notes), int(STLMesh::errInvalid));
    QCOMPARE(mesh.triangleCount(), qint64(0));
    QVERIFY(mesh.elements.isEmpty());
    const QString why = QStringLiteral("The file is not an STL file: its first triangles have no plausible "
                                       "coordinates.");
    QCOMPARE(notes.refusal, why);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("noise.stl"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(noiseStl(2000));
    file.close();
    Model model(QStringLiteral("noise"));
    STLMesh* stl = STLMesh::getInstance();
    // readTriangles puts the reason into the notes and returns errInvalid; load hands the same
    // text on in errorText and returns errOwnMessage.
    QCOMPARE(stl->load(path, &model), int(STLMesh::errOwnMessage));
    QCOMPARE(stl->errorText, why);
}

void TestSTLMesh::cancelStopsReading()
{
    Job job;
    // Set before the read starts, so both formats must notice it even in input this small: three
    // records, and a single vertex line.
    job.cancelRequested = true;
    ElementMesh binary, ascii;
    QCOMPARE(readStl(binaryStl("bin", 3, 3), &binary, &job), int(STLMesh::errOwnMessage));
    QCOMPARE(readStl("solid x\nvertex 0 0 0\n", &ascii, &job), int(STLMesh::errOwnMessage));
}

void TestSTLMesh::binaryMeshEqualsOneByOneAdds_data()
{
    QTest::addColumn<int>("declared");
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("onDisk");
    QTest::newRow("whole file") << 20000 << 20000 << false;
    QTest::newRow("file shorter than its count") << 24000 << 20000 << false;
    // Decoded by several threads, NaN records in the stretch of each.
    QTest::newRow("many stretches") << 300000 << 300000 << false;
    QTest::newRow("many stretches, from disk") << 300000 << 300000 << true;
    QTest::newRow("file on disk shorter than its count") << 360000 << 300000 << true;
}

// A grid whose corners are shared by up to six triangles, in an order that
// jumps about, with -0 beside 0, repeated and degenerate triangles and
// records with NaN: the loaded mesh is the one that adding each record's
// triangle in turn builds.
void TestSTLMesh::binaryMeshEqualsOneByOneAdds()
{
    QFETCH(int, declared);
    QFETCH(int, records);
    QFETCH(bool, onDisk);
    const std::vector<QVector3D> grid = gridCorners(records);
    QByteArray bytes = binaryStl("bin", declared, 0);
    std::vector<QVector3D> corners;
    for (int t = 0; t < records; ++t) {
        const QVector3D* c = grid.data() + 3 * t;
        char record[50] = {};
        for (int k = 0; k < 3; ++k) {
            const float xyz[3] = {c[k].x(), c[k].y(), c[k].z()};
            std::memcpy(record + 12 + 12 * k, xyz, sizeof xyz);
            corners.push_back(c[k]);
        }
        bytes.append(record, 50);
        // Bytes and corners grow in step, and 20000 records bring 33 repeats. c points into grid
        // and not into corners, so the insert cannot invalidate it.
        if (t % 613 == 0) { // the same triangle again
            bytes.append(record, 50);
            corners.insert(corners.end(), c, c + 3);
        }
    }
    // corners is not cut to match: it keeps the triples past the end, and the comparison uses only
    // the first `records` of them.
    bytes.resize(84 + 50 * records); // the repeats take the place of the last records

    ElementMesh loaded;
    QCOMPARE(onDisk ? readStlFile(bytes, &loaded) : readStl(bytes, &loaded), 0);
    compareWithOneByOneAdds(loaded, corners, records);
}

// 70,000 triangles as text, enough for the batch merge across all cores,
// with NaN corners, "vertex" lines longer than a line buffer and an
// unfinished last triangle: the mesh is the one adding each triangle in
// turn builds.
void TestSTLMesh::asciiMeshEqualsOneByOneAdds()
{
    const int records = 70000;
    const std::vector<QVector3D> corners = gridCorners(records);
    QByteArray text = "solid grid\n";
    for (size_t i = 0; i < corners.size(); ++i) {
        if (i % 3 == 0)
            text += "facet normal 0 0 1\nouter loop\n";
        const QVector3D& c = corners[i];
        text += "  vertex " + exactText(c.x()) + ' ' + exactText(c.y()) + ' ' + exactText(c.z()) + '\n';
        // The two extra corners can fall in the middle of a facet. From there on, triangles are
        // made of corners from neighbouring facets, because corners are grouped in threes as they
        // come.
        if (i % 4999 == 0) // the rest of an overlong line is read as lines of its own
            text += QByteArray(2000, ' ') + "vertex 7 7 7" + QByteArray(1500, ' ') + "vertex 8 8 8\n";
        if (i % 3 == 2)
            text += "endloop\nendfacet\n";
    }
    text += "vertex 1 2 3\nvertex 4 5 6\nendsolid grid\n";

    std::vector<QVector3D> expected;
    for (size_t i = 0; i < corners.size(); ++i) {
        expected.push_back(corners[i]);
        if (i % 4999 == 0)
            expected.insert(expected.end(), {QVector3D(7, 7, 7), QVector3D(8, 8, 8)});
    }
    expected.insert(expected.end(), {QVector3D(1, 2, 3), QVector3D(4, 5, 6)});
    // 210,000 grid corners, 2 for each of 43 long lines and the 2 at the end make 210,088. That is
    // 70,029 triangles and one corner left over, which must not become a triangle.
    QVERIFY(expected.size() % 3 != 0);
    ElementMesh loaded;
    QCOMPARE(readStl(text, &loaded), 0);
    compareWithOneByOneAdds(loaded, expected, int(expected.size() / 3));
}

void TestSTLMesh::writtenFileReadsBack()
{
    ElementMesh source;
    const MeshGenerators::TriangleList sphere = MeshGenerators::sphere(5, 6, 8);
    for (size_t i = 0; i + 2 < sphere.size(); i += 3)
        source.addTriangle(sphere[i], sphere[i + 1], sphere[i + 2]);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QVERIFY(STLMesh::writeHeader(buffer, quint32(source.triangleCount())));
    QVERIFY(STLMesh::writeTriangles(buffer, source, 1, 2, 3));
    QCOMPARE(buffer.size(), 84 + 50 * source.triangleCount());
    QVERIFY(buffer.data().startsWith("VOLMIRAX_Engine_export"));

    ElementMesh copy;
    QCOMPARE(readStl(buffer.data(), &copy), 0);
    QCOMPARE(copy.triangleCount(), source.triangleCount());
    MeshIterator a(&source), b(&copy);
    QVector3D va[3], vb[3];
    // The triangles must come back in the order written, each moved by the 1, 2, 3 given to
    // writeTriangles. The equal counts checked above rule out extra triangles in the copy.
    while (a.nextTriangle(va)) {
        QVERIFY(b.nextTriangle(vb));
        for (int k = 0; k < 3; ++k)
            QCOMPARE(vb[k], va[k] + QVector3D(1, 2, 3));
    }
}

void TestSTLMesh::removedTrianglesAreNotWritten()
{
    // A removal that is not finalized keeps the triangle's slot in the mesh.
    ElementMesh source;
    for (int z = 0; z < 3; ++z)
        source.addTriangle(QVector3D(0, 0, z), QVector3D(1, 0, z), QVector3D(0, 1, z));
    // Takes out the triangle at z = 1, the middle one of three; the heights at the end show 0 and
    // 2 left, in their order.
    source.removeTriangle(TriangleRef(0, 1));
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    qint64 written = 0;
    QVERIFY(STLMesh::writeTriangles(buffer, source, 0, 0, 0, &written));
    // written tells how many records went out, 2 and not the 3 added. The count in a file's header
    // has to agree with it.
    QCOMPARE(written, qint64(2));
    QCOMPARE(buffer.size(), 50 * written);

    ElementMesh copy;
    QBuffer file;
    // writeTriangles gives records alone, so a header declaring 2 is put before them. It begins
    // with solid, yet the file must be read as binary.
    file.setData(binaryStl("solid-free header", 2, 0) + buffer.data());
    file.open(QIODevice::ReadOnly);
    QCOMPARE(STLMesh::readTriangles(file, &copy, nullptr), 0);
    QCOMPARE(copy.triangleCount(), qint64(2));
    MeshIterator it(&copy);
    QVector3D corners[3];
    QList<float> heights;
    while (it.nextTriangle(corners))
        heights << corners[0].z();
    QCOMPARE(heights, (QList<float>{0, 2}));
}

QTEST_GUILESS_MAIN(TestSTLMesh)
#include "tst_STLMesh.moc"
