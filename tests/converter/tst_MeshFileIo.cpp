// Mesh formats on open streams: STL, OBJ, OFF and PLY.

#include "formats/CancelFunc.h"
#include "formats/StatusFunc.h"
#include "formats/dummy_cancel_func.h"
#include "formats/dummy_status_func.h"
#include "formats/mesh_file_io.h"
#include "trimesh/TriMesh.h"

#include <QtTest>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

using trimesh::TriMesh;

namespace {

// Collects the text that TriMesh sends to its two message hooks. The hook target is a free
// function with no object to write into, so the list sits at namespace scope; init() empties it
// before each test, which lets a test compare the whole list and so prove that nothing else was
// reported.
QStringList g_errors;
void capture_error(const char* text) { g_errors << QString::fromUtf8(text); }

// Keeps the percentages in call order and drops the step callbacks. The list is never cleared, so
// handing one object to two calls, as stlCancelStopsWithoutFinalReport does, mixes the reports of
// both.
class RecordingStatus : public StatusFunc {
public:
    QList<int> reports;
    void max_progress_steps(int) override {}
    void curr_progress_step(int) override {}
    void call_progress(int percent, const Msg&) override { reports << percent; }
};

class CountingCancel : public CancelFunc {
public:
    // stop_after is the number of polls that are still answered with "go on": 5 lets five polls
    // pass and cancels at the sixth, 0 cancels at the first.
    explicit CountingCancel(int stop_after) : stop_after_(stop_after) {}
    int polls = 0;
    // The counter goes up before the comparison, so polls also counts the call that cancels, and
    // later polls keep returning nonzero.
    int cancel_progress() override { return ++polls > stop_after_; }
    // Hands out a fresh flag that stays false and has no link to the counter, so code under test
    // can notice the cancellation through cancel_progress() alone.
    std::shared_ptr<bool> get_cancel_flag() override { return std::make_shared<bool>(false); }

private:
    int stop_after_;
};

// A memory stream that reads from and writes to a std::string.
class MemFile {
public:
    // The buffer takes the larger of capacity and content size plus one, so it is never empty and
    // &buf_[0] is valid even for empty content and zero capacity.
    explicit MemFile(const std::string& content = std::string(), std::size_t capacity = 1 << 16)
        : buf_(std::max(capacity, content.size() + 1), '\0')
    {
        std::memcpy(&buf_[0], content.data(), content.size());
        // Given content is opened read-only with its exact length, so end of file comes right
        // after the last byte and not after the zero padding. Without content the whole buffer is
        // opened for writing and reading back.
        f_ = fmemopen(&buf_[0], content.empty() ? buf_.size() : content.size(), content.empty() ? "w+" : "r");
    }
    // The stream works on buf_, so it is closed here, while the buffer still exists; members are
    // destroyed after this body has run. A failed fmemopen leaves a null pointer, which fclose
    // must not get.
    ~MemFile() { if (f_) std::fclose(f_); }
    std::FILE* get() { return f_; }

private:
    // Declared ahead of f_ because members are initialised in this order and fmemopen needs the
    // finished buffer.
    std::string buf_;
    std::FILE* f_;
};

// A temporary file holding the given bytes, opened for reading and writing.
std::FILE* temp_with(const std::string& bytes)
{
    // The system removes a tmpfile when it is closed, so the tests close the stream and have no
    // file name to clean up.
    std::FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Puts the position back at byte 0 for the function under test. C also demands a flush or
    // reposition between writing to and reading from the same update stream.
    std::rewind(f);
    return f;
}

// Returns the whole stream from byte 0, wherever the position was, and leaves it at the end. A
// test that wants to parse the same stream afterwards has to rewind it first.
std::string read_all(std::FILE* f)
{
    std::fflush(f);
    std::rewind(f);
    std::string out;
    char buf[4096];
    // The length is passed to append because binary formats contain zero bytes, which would end a
    // plain C string early.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
    return out;
}

TriMesh cube()
{
    TriMesh m;
    // The three low bits of the index are the coordinates: bit 0 is x, bit 1 is y, bit 2 is z.
    // Vertex 5 (binary 101) is therefore (1, 0, 1), and vertices 0 and 1 are (0, 0, 0) and (1, 0,
    // 0), as offRoundTrip expects in the text.
    for (int i = 0; i < 8; ++i) m.vertices.emplace_back(float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1));
    // Two triangles per side, in the order z=0, z=1, y=0, y=1, x=0, x=1, wound counter-clockwise
    // seen from outside. For {0, 2, 1} the edges (0, 1, 0) and (1, 0, 0) give the normal (0, 0,
    // -1), away from the cube.
    const int f[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                          {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto& t : f) m.faces.emplace_back(t[0], t[1], t[2]);
    return m;
}

// Copies the float in the byte order of the host, whereas put_u32 fixes the order itself. The
// binary STL built from both is consistent on a little-endian host.
void put_float(std::string& s, float v)
{
    char b[4];
    std::memcpy(b, &v, 4);
    s.append(b, 4);
}

// Shifting out the lowest byte first gives little-endian output on any host: 12 becomes 0C 00 00
// 00.
void put_u32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i) s.push_back(char(v >> (8 * i)));
}

// Builds an 80-byte header, a 32-bit count and 50 bytes per facet: 12 for the normal, 36 for nine
// coordinates, 2 for the attribute. Every inner vector must hold nine floats or the records shift.
// A non-negative declared value replaces the true count, which lets a test announce facets that
// are not there.
std::string binary_stl(const QVector<QVector<float>>& facets, const std::string& header_text = "x",
                       int declared = -1)
{
    std::string s = header_text;
    // Pads a short header with zeros and cuts a long one, so the count lands at offset 80 in
    // either case.
    s.resize(80, '\0');
    put_u32(s, uint32_t(declared < 0 ? facets.size() : declared));
    for (const auto& v : facets) {
        for (int k = 0; k < 3; ++k) put_float(s, 0.0f);
        for (float c : v) put_float(s, c);
        s.append(2, '\0');
    }
    return s;
}

// A right triangle with legs of length 1 in the plane z=0, moved along x by dx. A test can
// recognise which facet survived by its x value.
QVector<float> good_facet(float dx = 0.0f)
{
    return {dx, 0, 0, dx + 1, 0, 0, dx, 1, 0};
}

} // namespace

class tst_MeshFileIo : public QObject {
    Q_OBJECT

private slots:
    // Both hooks feed the same list, so a test sees errors and ordinary messages together and in
    // the order they were sent.
    void init() { g_errors.clear(); TriMesh::set_eprintf_hook(capture_error); TriMesh::set_dprintf_hook(capture_error); }
    // The hooks are static state of TriMesh and would outlast the test. Qt Test calls cleanup()
    // after a failed test too.
    void cleanup() { TriMesh::set_eprintf_hook(nullptr); TriMesh::set_dprintf_hook(nullptr); }

    void stlWriteHeaderAndReadBack()
    {
        TriMesh m = cube();
        std::FILE* f = std::tmpfile();
        dummy_status_func status;
        dummy_cancel_func cancel;
        QVERIFY(write_stl(&m, f, &status, &cancel));
        const std::string bytes = read_all(f);
        // 80 header bytes, 4 count bytes and 12 facets of 50 bytes make 684.
        QCOMPARE(bytes.size(), std::size_t(84 + 12 * 50));
        QCOMPARE(std::string(bytes.data(), 25), std::string("LumoraWorkshop Export stl"));
        // The header text takes 25 of the 80 bytes; the other 55 have to be zero and not leftovers
        // of a buffer.
        QCOMPARE(bytes.substr(25, 55), std::string(55, '\0'));
        QCOMPARE(uint8_t(bytes[80]), uint8_t(12));

        // read_all left the position at the end, so without this the reader would find an empty
        // stream.
        std::rewind(f);
        TriMesh back;
        QVERIFY(read_stl(f, &back, &status, &cancel));
        QCOMPARE(back.faces.size(), std::size_t(12));
        // STL repeats the corners in every facet and the reader does not merge them: 12 facets
        // times 3 corners are 36 vertices, though the cube has 8.
        QCOMPARE(back.vertices.size(), std::size_t(36));
        QVERIFY(back.bbox.valid);
        QCOMPARE(back.bbox.max, trimesh::point(1, 1, 1));
        std::fclose(f);
    }

    // With three equal corners the cross product is zero and has no direction to normalise. The
    // writer has to put out the unit normal (0, 0, 1) here, not zeros or NaN.
    void stlDegenerateFaceNormal()
    {
        TriMesh m;
        for (int i = 0; i < 3; ++i) m.vertices.emplace_back(1.0f, 2.0f, 3.0f);
        m.faces.emplace_back(0, 1, 2);
        std::FILE* f = std::tmpfile();
        dummy_status_func status;
        dummy_cancel_func cancel;
        QVERIFY(write_stl(&m, f, &status, &cancel));
        const std::string bytes = read_all(f);
        float n[3];
        // Offset 84 is the first byte after header and count, where the normal of the first facet
        // starts.
        std::memcpy(n, bytes.data() + 84, 12);
        QCOMPARE(n[0], 0.0f);
        QCOMPARE(n[1], 0.0f);
        QCOMPARE(n[2], 1.0f);
        std::fclose(f);
    }

    void stlBinaryWithSolidHeaderAndRejectedFacets()
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // The header begins with "solid" like an ASCII file, so that word alone must not decide
        // the format. Of the five facets the middle three have to be dropped without failing the
        // read: one has a NaN, one a coordinate of 2e10, and one has two corners just 1e-6 apart.
        const std::string bytes = binary_stl({good_facet(0), {nan, 0, 0, 1, 0, 0, 0, 1, 0},
                                              {2e10f, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 0, 1e-6f, 0, 0, 0, 1, 0},
                                              good_facet(5)},
                                             "solid but binary");
        std::FILE* f = temp_with(bytes);
        TriMesh m;
        dummy_status_func status;
        dummy_cancel_func cancel;
        QVERIFY(read_stl(f, &m, &status, &cancel));
        QCOMPARE(m.faces.size(), std::size_t(2));
        // Dropped facets must leave no vertices behind. The fifth facet is the second one kept, so
        // its corners are 3, 4 and 5, and vertex 3 carries the x value 5 given by good_facet(5).
        QCOMPARE(m.faces[1], TriMesh::Face(3, 4, 5));
        QCOMPARE(m.vertices[3][0], 5.0f);
        std::fclose(f);
    }

    void stlCountBeyondStreamFails()
    {
        // The count promises a million facets, about 50 MB, while the stream ends after 134 bytes.
        // The reader has to return false and not a mesh with the one facet that is present.
        std::FILE* f = temp_with(binary_stl({good_facet()}, "x", 1000000));
        TriMesh m;
        dummy_status_func status;
        dummy_cancel_func cancel;
        QVERIFY(!read_stl(f, &m, &status, &cancel));
        std::fclose(f);
    }

    void stlAscii()
    {
        // Holds two solids in one stream, the second with its keywords in capitals, and a facet
        // without any vertex in the first. That facet is skipped, so two faces remain and vertex 3
        // is the first corner of the second solid.
        const std::string text =
            "solid one\n"
            "  facet normal 0 0 1\n    outer loop\n      vertex 0 0 0\n      vertex 1 0 0\n      vertex 0 1 0\n"
            "    endloop\n  endfacet\n"
            "  facet normal 0 0 1\n    endloop\n  endfacet\n"
            "endsolid one\n"
            "SOLID two\n"
            " FACET NORMAL 0 0 1\n OUTER LOOP\n VERTEX 0 0 1\n VERTEX 1 0 1\n VERTEX 0 1 1\n ENDLOOP\n ENDFACET\n"
            "endsolid two\n";
        std::FILE* f = temp_with(text);
        TriMesh m;
        RecordingStatus status;
        dummy_cancel_func cancel;
        QVERIFY(read_stl(f, &m, &status, &cancel));
        QCOMPARE(m.faces.size(), std::size_t(2));
        QCOMPARE(m.vertices[3], trimesh::point(0, 0, 1));
        QVERIFY(!status.reports.isEmpty());
        QCOMPARE(status.reports.last(), 100);
        std::fclose(f);
    }

    void stlAsciiBrokenVertexFails()
    {
        // The first vertex line has two numbers, so the third coordinate would have to come from
        // the word "vertex" on the next line. That has to fail the read.
        std::FILE* f = temp_with("solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0\nvertex 1 0 0\n");
        TriMesh m;
        dummy_status_func status;
        dummy_cancel_func cancel;
        QVERIFY(!read_stl(f, &m, &status, &cancel));
        std::fclose(f);
    }

    void stlEmptyStream()
    {
        std::FILE* f = temp_with("");
        TriMesh m;
        dummy_status_func status;
        dummy_cancel_func cancel;
        QVERIFY(!read_stl(f, &m, &status, &cancel));
        // Comparing the whole list shows that the empty stream yields exactly one message, and
        // that this one has no line end, unlike the PLY messages below.
        QCOMPARE(g_errors, QStringList{"Can't read solid marker"});
        std::fclose(f);
    }

    // A nonzero facet base makes write_stl extend a file that already has facets. The stream holds
    // 10 facets and stands at byte 0 when the call starts, so the writer itself has to find the
    // place behind them.
    void stlAppendWithFacetBase()
    {
        std::string existing = binary_stl(QVector<QVector<float>>(10, good_facet()));
        std::FILE* f = temp_with(existing);
        TriMesh m = cube();
        dummy_status_func status;
        status.data->stl_facet_base = 10;
        dummy_cancel_func cancel;
        QVERIFY(write_stl(&m, f, &status, &cancel));
        const std::string bytes = read_all(f);
        // 10 old and 12 new facets behind a single header give 84 + 22 * 50 = 1184 bytes. The
        // count at offset 80 must be rewritten to 22, or a reader would stop after the old ones.
        QCOMPARE(bytes.size(), std::size_t(84 + 22 * 50));
        uint32_t count = 0;
        std::memcpy(&count, bytes.data() + 80, 4);
        QCOMPARE(count, 22u);
        std::fclose(f);
    }

    void stlCancelStopsWithoutFinalReport()
    {
        std::FILE* f = temp_with(binary_stl(QVector<QVector<float>>(50, good_facet())));
        TriMesh m;
        RecordingStatus status;
        // Lets five polls pass, so the reader has to stop in the middle of its work and return
        // false. A report of 100 would tell the user that a cancelled read was completed.
        CountingCancel cancel(5);
        QVERIFY(!read_stl(f, &m, &status, &cancel));
        QVERIFY(!status.reports.contains(100));
        std::fclose(f);

        std::FILE* out = std::tmpfile();
        TriMesh c = cube();
        // Cancels at the very first poll, which write_stl must answer with false as well.
        CountingCancel early(0);
        QVERIFY(!write_stl(&c, out, &status, &early));
        std::fclose(out);
    }

    void objReadFacesAndIndices()
    {
        // Covers several OBJ rules in one text: a capital V counts as a vertex, "1/1/1" uses just
        // its first number although no texture coordinates exist, and negative numbers count back
        // from the latest vertex. With five vertices, -3 -2 -1 become the zero-based indices 2, 3,
        // 4.
        const std::string text =
            "# quad\nv 0 0 0\nv 2 0 0\nv 2 1 0\nv 0 1 0\n"
            "vn 0 0 1\nvn 0 0 1\nvn 0 0 1\n"
            "f 1/1/1 2/2/2 3/3/3 4/4/4\n"
            "V 5 5 5\nf -3 -2 -1\n";
        std::FILE* f = temp_with(text);
        TriMesh m;
        RecordingStatus status;
        dummy_cancel_func cancel;
        QVERIFY(read_obj(f, &m, &status, &cancel));
        QCOMPARE(m.vertices.size(), std::size_t(5));
        QCOMPARE(m.faces.size(), std::size_t(3));
        // Diagonals 0-2 and 1-3 are equally long: the second split is taken.
        QCOMPARE(m.faces[0], TriMesh::Face(1, 2, 3));
        QCOMPARE(m.faces[1], TriMesh::Face(1, 3, 0));
        QCOMPARE(m.faces[2], TriMesh::Face(2, 3, 4));
        QVERIFY(m.normals.empty());  // three normals for five vertices
        QCOMPARE(status.reports.last(), 100);
        std::fclose(f);
    }

    void objShorterDiagonal()
    {
        // The diagonal 0-2 is shorter than 1-3.
        std::FILE* f = temp_with("v 0 0 0\nv 3 0 0\nv 1 1 0\nv 0 3 0\nf 1 2 3 4\n");
        TriMesh m;
        dummy_status_func status;
        dummy_cancel_func cancel;
        QVERIFY(read_obj(f, &m, &status, &cancel));
        QCOMPARE(m.faces.size(), std::size_t(2));
        // The diagonals measure about 1.41 (0-2) and 4.24 (1-3), so the quad is cut along 0-2 and
        // both triangles start at vertex 0. Compare the tie in objReadFacesAndIndices, which goes
        // to the other diagonal.
        QCOMPARE(m.faces[0], TriMesh::Face(0, 1, 2));
        QCOMPARE(m.faces[1], TriMesh::Face(0, 2, 3));
        std::fclose(f);
    }

    // Every row has three vertices and one bad index. OBJ counts from 1, so 4 is too high, 0 does
    // not exist and -4 points before the first vertex. OFF and PLY count from 0, so 3 and -1 are
    // just outside.
    void faceIndexOutOfRangeFails_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("obj beyond") << "obj" << QByteArray("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n");
        QTest::newRow("obj zero") << "obj" << QByteArray("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n");
        QTest::newRow("obj too negative") << "obj" << QByteArray("v 0 0 0\nv 1 0 0\nv 0 1 0\nf -4 1 2\n");
        QTest::newRow("off") << "off" << QByteArray("OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n");
        QTest::newRow("ply ascii") << "ply"
                                   << QByteArray("ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"
                                                 "property float y\nproperty float z\nelement face 1\n"
                                                 "property list uchar int vertex_indices\nend_header\n"
                                                 "0 0 0\n1 0 0\n0 1 0\n3 0 1 -1\n");
    }

    void faceIndexOutOfRangeFails()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, content);
        std::FILE* f = temp_with(content.toStdString());
        TriMesh m;
        dummy_status_func status;
        dummy_cancel_func cancel;
        bool ok = true;
        // Any format name other than "obj" and "off" goes to the PLY reader, so a row for a
        // further format needs its own branch.
        if (format == "obj") ok = read_obj(f, &m, &status, &cancel);
        else if (format == "off") ok = read_off(f, &m, &status, &cancel);
        else ok = read_ply(f, &m, &status, &cancel);
        QVERIFY(!ok);
        std::fclose(f);
    }

    void objWriteWithVertexBase()
    {
        TriMesh m;
        for (int i = 0; i < 3; ++i) m.vertices.emplace_back(float(i == 1), float(i == 2), 0.0f);
        m.faces.emplace_back(0, 1, 2);
        std::FILE* f = std::tmpfile();
        dummy_status_func status;
        // The base is the number of vertices already written by earlier meshes. OBJ numbers start
        // at 1, so index 0 becomes 8 + 0 + 1 = 9.
        status.data->obj_vertex_base = 8;
        dummy_cancel_func cancel;
        QVERIFY(write_obj(&m, f, false, &status, &cancel));
        QCOMPARE(read_all(f), std::string("# OBJ\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 9 10 11\n"));
        // The shift belongs to the output alone; the mesh must keep its own indices, since it is
        // written again below.
        QCOMPARE(m.faces[0], TriMesh::Face(0, 1, 2));
        std::fclose(f);

        f = std::tmpfile();
        // The same status object is used again, so the base has to go back to 0 or the faces would
        // still start at 9.
        status.data->obj_vertex_base = 0;
        QVERIFY(write_obj(&m, f, true, &status, &cancel));
        const std::string text = read_all(f);
        // With normals switched on, each vn line follows its v line, so vertex and normal share a
        // number and a corner reads "1//1", with the texture place left empty.
        QVERIFY(text.find("v 1 0 0\nvn 0 0 1\n") != std::string::npos);
        QVERIFY(text.find("f 1//1 2//2 3//3\n") != std::string::npos);
        std::fclose(f);
    }

    void offRoundTrip()
    {
        TriMesh m = cube();
        std::FILE* f = std::tmpfile();
        dummy_status_func status;
        dummy_cancel_func cancel;
        QVERIFY(write_off(&m, f, &status, &cancel));
        const std::string text = read_all(f);
        // rfind with position 0 can match at the start only, which makes it a prefix test. The
        // third count, the edges, is written as 0.
        QVERIFY(text.rfind("OFF\n8 12 0\n0 0 0\n1 0 0\n", 0) == 0);
        std::rewind(f);
        TriMesh back;
        QVERIFY(read_off(f, &back, &status, &cancel));
        // Exact comparison of floats works here because the coordinates are 0 and 1, which survive
        // the way through text unchanged.
        QCOMPARE(back.vertices, m.vertices);
        QCOMPARE(back.faces, m.faces);
        std::fclose(f);
    }

    // Vertex and face counts are both required, neither may be negative, and a vertex line needs
    // three numbers. The edge count may be missing, as offPolygonAndComments shows with "5 1".
    void offRejects_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("no header") << QByteArray("3 1 0\n0 0 0\n");
        QTest::newRow("one count") << QByteArray("OFF\n3\n");
        QTest::newRow("negative") << QByteArray("OFF\n-3 0 0\n");
        QTest::newRow("short vertices") << QByteArray("OFF\n3 0 0\n0 0 0\n1 0\n");
    }

    void offRejects()
    {
        QFETCH(QByteArray, content);
        std::FILE* f = temp_with(content.toStdString());
        TriMesh m;
        // Status and cancel may both be null; the reader then works without reporting or polling.
        QVERIFY(!read_off(f, &m, nullptr, nullptr));
        std::fclose(f);
    }

    void offPolygonAndComments()
    {
        // The pentagon is split as a fan around its first corner: (0, 1, 2), (0, 2, 3), (0, 3, 4).
        // The numbers after the five indices are a colour and must not be taken as further
        // corners.
        std::FILE* f = temp_with("# c\nOFF\n# counts\n5 1\n0 0 0\n1 0 0\n2 1 0\n1 2 0\n0 1 0\n5 0 1 2 3 4 255 0 0\n");
        TriMesh m;
        QVERIFY(read_off(f, &m, nullptr, nullptr));
        QCOMPARE(m.faces.size(), std::size_t(3));
        QCOMPARE(m.faces[2], TriMesh::Face(0, 3, 4));
        std::fclose(f);
    }

    void plyWriteReadBack()
    {
        TriMesh m = cube();
        for (std::size_t i = 0; i < m.vertices.size(); ++i) {
            // Red runs from 0 to 1 in steps of 1/7, so nearly all values fall between two byte
            // steps and the loss of the 8-bit storage becomes visible.
            m.colors.emplace_back(i / 7.0f, 1.0f, 0.0f, 1.0f);
            m.confidences.push_back(float(i));
        }
        std::FILE* f = std::tmpfile();
        QVERIFY(write_ply(&m, f, nullptr, nullptr));
        const std::string bytes = read_all(f);
        const std::string header =
            "ply\nformat binary_little_endian 1.0\nelement vertex 8\nproperty float x\nproperty float y\n"
            "property float z\nproperty uchar diffuse_red\nproperty uchar diffuse_green\n"
            "property uchar diffuse_blue\nproperty float confidence\nelement face 12\n"
            "property list uchar int vertex_indices\nend_header\n";
        QCOMPARE(bytes.substr(0, header.size()), header);
        // A vertex takes 12 bytes for the position, 3 for the colour and 4 for the confidence, 19
        // in all. A face takes one count byte and three 4-byte indices, 13 in all.
        QCOMPARE(bytes.size(), header.size() + 8 * 19 + 12 * 13);

        std::rewind(f);
        TriMesh back;
        QVERIFY(read_ply(f, &back, nullptr, nullptr));
        QCOMPARE(back.vertices, m.vertices);
        QCOMPARE(back.faces, m.faces);
        QCOMPARE(back.confidences, m.confidences);
        QCOMPARE(back.colors.size(), std::size_t(8));
        QCOMPARE(back.colors[7][0], 1.0f);
        // Alpha is not in the file, so the reader has to fill in 1.
        QCOMPARE(back.colors[0][3], 1.0f);
        // 3/7 times 255 is about 109.3, stored as the byte 109 and read back as 109/255.
        QVERIFY(std::fabs(back.colors[3][0] - 109 / 255.0f) < 1e-6f);
        std::fclose(f);
    }

    void plyBigEndianAndAscii_data()
    {
        QTest::addColumn<QByteArray>("content");
        // An extra "flags" property stands before the index list, so the reader must step over it
        // to find the count. Both rows describe the same triangle with normals, and one test body
        // checks them.
        QByteArray be("ply\nformat binary_big_endian 1.0\ncomment made by hand\nelement vertex 3\n"
                      "property float x\nproperty float y\nproperty float z\nproperty float nx\n"
                      "property float ny\nproperty float nz\nelement face 1\nproperty uchar flags\n"
                      "property list uchar int vertex_indices\nend_header\n");
        auto put_be = [&](float v) {
            uint32_t u;
            std::memcpy(&u, &v, 4);
            // Starts with the highest byte, so the result is big-endian on any host.
            for (int i = 3; i >= 0; --i) be.append(char(u >> (8 * i)));
        };
        const float verts[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        for (const auto& v : verts) {
            for (float c : v) put_be(c);
            put_be(0); put_be(0); put_be(1);
        }
        // 7 is the value of flags and 3 the corner count. Each index then follows as three zero
        // bytes and its own value, a 4-byte big-endian integer.
        be.append(char(7)).append(char(3));
        for (int i = 0; i < 3; ++i) be.append(3, '\0').append(char(i));
        QTest::newRow("big endian") << be;
        QTest::newRow("ascii") << QByteArray("ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"
                                             "property float y\nproperty float z\nproperty float nx\n"
                                             "property float ny\nproperty float nz\nelement face 1\n"
                                             "property uchar flags\nproperty list uchar int vertex_indices\n"
                                             "end_header\n0 0 0 0 0 1\n1 0 0 0 0 1\n0 1 0 0 0 1\n7 3 0 1 2\n");
    }

    void plyBigEndianAndAscii()
    {
        QFETCH(QByteArray, content);
        std::FILE* f = temp_with(content.toStdString());
        TriMesh m;
        QVERIFY(read_ply(f, &m, nullptr, nullptr));
        QCOMPARE(m.vertices.size(), std::size_t(3));
        QCOMPARE(m.vertices[1], trimesh::point(1, 0, 0));
        QCOMPARE(m.normals.size(), std::size_t(3));
        QCOMPARE(m.normals[2], trimesh::vec(0, 0, 1));
        QCOMPARE(m.faces.size(), std::size_t(1));
        QCOMPARE(m.faces[0], TriMesh::Face(0, 1, 2));
        std::fclose(f);
    }

    void plyHeaderErrors_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("format") << QByteArray("ply\nformat binary 2.0\n") << "Unknown ply format or version.\n";
        QTest::newRow("no vertex") << QByteArray("ply\nformat ascii 1.0\nend_header\n")
                                   << "Expected \"element vertex\".\n";
        QTest::newRow("list vertex") << QByteArray("ply\nformat ascii 1.0\nelement vertex 1\n"
                                                   "property list uchar float x\nend_header\n")
                                     << "Unsupported vertex property: [property list uchar float x].\n";
        // Two columns and two rows make 4 cells, but the element line says 3. The header breaks
        // off there, so the error has to come from that line and not from the missing end_header.
        QTest::newRow("grid size") << QByteArray("ply\nformat ascii 1.0\nobj_info num_cols 2\nobj_info num_rows 2\n"
                                                 "element vertex 1\nproperty float x\nproperty float y\n"
                                                 "property float z\nelement range_grid 3\n")
                                   << "Range grid size does not equal num_rows*num_cols.\n";
    }

    void plyHeaderErrors()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        std::FILE* f = temp_with(content.toStdString());
        TriMesh m;
        QVERIFY(!read_ply(f, &m, nullptr, nullptr));
        // The full list is compared: a wrong header must lead to this one message, with no
        // follow-up errors.
        QCOMPARE(g_errors, QStringList{message});
        std::fclose(f);
    }

    void plyCarriageReturnWarning()
    {
        TriMesh m = cube();
        std::FILE* f = std::tmpfile();
        QVERIFY(write_ply(&m, f, nullptr, nullptr));
        std::string bytes = read_all(f);
        // Puts a carriage return in front of the line feed, as a text-mode transfer would. If the
        // reader did not consume that extra byte properly, the binary data behind it would be read
        // one byte out of place.
        bytes.replace(bytes.find("end_header\n"), 11, "end_header\r\n");
        std::fclose(f);
        f = temp_with(bytes);
        TriMesh back;
        // At verbosity 0 the warning must still come through, and it has to be the only message.
        TriMesh::set_verbose(0);
        QVERIFY(read_ply(f, &back, nullptr, nullptr));
        TriMesh::set_verbose(1);
        QCOMPARE(g_errors, QStringList{"Warning: possibly corrupt file. (Transferred as ASCII instead of BINARY?)\n"});
        QCOMPARE(back.faces.size(), std::size_t(12));
        std::fclose(f);
    }

    void plyVertexCountBeyondStreamFails()
    {
        // 100 million vertices of 12 bytes would need 1.2 GB, while the 24 bytes of data are
        // enough for two. The call has to fail.
        std::FILE* f = temp_with("ply\nformat binary_little_endian 1.0\nelement vertex 100000000\nproperty float x\n"
                                 "property float y\nproperty float z\nend_header\n" + std::string(24, '\0'));
        TriMesh m;
        QVERIFY(!read_ply(f, &m, nullptr, nullptr));
        std::fclose(f);
    }

    void plyGridAndStrips()
    {
        TriMesh g;
        for (int i = 0; i < 4; ++i) g.vertices.emplace_back(float(i % 2), float(i / 2), 0.0f);
        // The grid holds vertex indices row by row. It must come back as a grid, with its size
        // taken from the obj_info lines, and not as triangles.
        g.grid = {0, 1, 2, 3};
        g.grid_width = g.grid_height = 2;
        std::FILE* f = std::tmpfile();
        QVERIFY(write_ply(&g, f, nullptr, nullptr));
        QVERIFY(read_all(f).find("obj_info num_cols 2\nobj_info num_rows 2\n") != std::string::npos);
        std::rewind(f);
        TriMesh back;
        QVERIFY(read_ply(f, &back, nullptr, nullptr));
        QCOMPARE(back.grid, g.grid);
        QCOMPARE(back.grid_width, 2);
        QVERIFY(back.faces.empty());
        std::fclose(f);

        TriMesh s;
        for (int i = 0; i < 5; ++i) s.vertices.emplace_back(float(i), float(i % 2), 0.0f);
        // A strip is stored as its length followed by its vertex indices, here 5 and then 0 to 4.
        // The comparison after writing makes sure that write_ply leaves the caller's strips in
        // this form.
        s.tstrips = {5, 0, 1, 2, 3, 4};
        f = std::tmpfile();
        QVERIFY(write_ply(&s, f, nullptr, nullptr));
        QCOMPARE(s.tstrips, (std::vector<int>{5, 0, 1, 2, 3, 4}));
        std::rewind(f);
        TriMesh strips;
        QVERIFY(read_ply(f, &strips, nullptr, nullptr));
        QCOMPARE(strips.tstrips, s.tstrips);
        std::fclose(f);
    }

    void memoryStream()
    {
        // The adapters hand the functions memory streams as well.
        MemFile mem("OFF\n3 1\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n");
        TriMesh m;
        QVERIFY(read_off(mem.get(), &m, nullptr, nullptr));
        QCOMPARE(m.faces.size(), std::size_t(1));
    }
};

// Runs the tests without creating an application object, so code that needs one cannot be tested
// here. The moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(tst_MeshFileIo)
#include "tst_MeshFileIo.moc"
