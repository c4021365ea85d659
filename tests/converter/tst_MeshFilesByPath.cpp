// Reading and writing meshes by path: format recognition, prefixes and the
// formats known only here.

#include "trimesh/TriMesh.h"

#include <QtTest>

#include <cstring>
#include <memory>

using trimesh::TriMesh;

namespace {

// Filled by both TriMesh hooks and emptied by init(), so the order of the entries is the order of
// messages within one test.
QStringList g_messages;
void capture(const char* text) { g_messages << QString::fromUtf8(text); }

// A unit square split along the diagonal 0-2. The two triangles share two of the four vertices,
// which shows whether a format keeps shared vertices, and the green value 0.5 shows whether
// colours pass through bytes.
TriMesh triangle_pair()
{
    TriMesh m;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    m.faces = {{0, 1, 2}, {0, 2, 3}};
    m.colors.assign(4, TriMesh::Color(1.0f, 0.5f, 0.0f, 1.0f));
    return m;
}

// Works with shifts instead of copying memory, so the bytes come out low first on any host. The
// 3DS data is built with this order, the VVD data with the big-endian helpers below.
void append_le16(QByteArray& b, uint16_t v) { b.append(char(v)).append(char(v >> 8)); }
void append_le32(QByteArray& b, uint32_t v) { append_le16(b, uint16_t(v)); append_le16(b, uint16_t(v >> 16)); }
void append_be32(QByteArray& b, uint32_t v) { for (int i = 3; i >= 0; --i) b.append(char(v >> (8 * i))); }
// Copies the bits into an integer first, since shifts are not defined for floats; a cast would
// convert the value instead.
void append_le_float(QByteArray& b, float f) { uint32_t u; std::memcpy(&u, &f, 4); append_le32(b, u); }
void append_be_double(QByteArray& b, double d)
{
    uint64_t u;
    std::memcpy(&u, &d, 8);
    for (int i = 7; i >= 0; --i) b.append(char(u >> (8 * i)));
}

// The length field covers the 6 bytes of identifier and length as well as the body, so a 4-byte
// body gives 10. Chunks nest by passing finished chunks as the body of another, innermost first.
QByteArray chunk(uint16_t id, const QByteArray& body)
{
    QByteArray b;
    append_le16(b, id);
    append_le32(b, uint32_t(body.size() + 6));
    return b + body;
}

} // namespace

class tst_MeshFilesByPath : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void init()
    {
        g_messages.clear();
        TriMesh::set_eprintf_hook(capture);
        TriMesh::set_dprintf_hook(capture);
    }
    void cleanup()
    {
        TriMesh::set_eprintf_hook(nullptr);
        TriMesh::set_dprintf_hook(nullptr);
        // Some tests lower the verbosity to 0. Putting it back here, and not in those tests, also
        // works when one of them fails early.
        TriMesh::set_verbose(1);
    }

    void unknownFileType()
    {
        const QString path = write_file("x.dat", "xyz\n");
        QVERIFY(!TriMesh::read(path.toLocal8Bit().constData()));
        // Three messages in this order: the read starts, the content is not recognised, and the
        // caller learns which file failed.
        QCOMPARE(g_messages, (QStringList{"Reading " + path + "... ", "Unknown file type.\n",
                                          "Error reading file [" + path + "].\n"}));
    }

    void missingAndEmptyNames()
    {
        QVERIFY(!TriMesh::read(""));
        QVERIFY(!TriMesh::read(nullptr));
        // An empty or null name is refused silently, unlike an empty name for writing, which is
        // reported below.
        QVERIFY(g_messages.isEmpty());
        const QString path = dir_.filePath("none.ply");
        QVERIFY(!TriMesh::read(path.toLocal8Bit().constData()));
        QCOMPARE(g_messages.size(), 1);
        // Only the start is compared because the rest of the text is the reason the file could not
        // be opened. The single entry also shows that no "Reading" message is sent before the file
        // is open.
        QVERIFY(g_messages[0].startsWith("Error opening [" + path + "] for reading: "));

        TriMesh empty;
        QVERIFY(!empty.write(dir_.filePath("e.ply").toLocal8Bit().constData()));
        QVERIFY(!triangle_pair().write(""));
        // Skips the entry left by the failed open above. The mesh without vertices and the empty
        // file name add one message each.
        QCOMPARE(g_messages.mid(1), (QStringList{"Empty mesh - nothing to write.\n", "Can't write to empty filename.\n"}));
    }

    void smIndicesRemapped_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("remapped");
        // SM files may count from 0 or from 1. Indices 1 to 3 do not fit three vertices, but they
        // do after subtracting 1, so both rows must end with the face (0, 1, 2).
        QTest::newRow("from 1") << QByteArray("3\n0 0 0\n1 0 0\n0 1 0\n1\n1 2 3\n") << true;
        QTest::newRow("from 0") << QByteArray("3\n0 0 0\n1 0 0\n0 1 0\n# faces\n1\n0 1 2\n") << false;
    }

    void smIndicesRemapped()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, remapped);
        const QString path = write_file("m.sm", content);
        std::unique_ptr<TriMesh> m(TriMesh::read(path.toLocal8Bit().constData()));
        QVERIFY(m);
        QCOMPARE(m->faces.size(), std::size_t(1));
        QCOMPARE(m->faces[0], TriMesh::Face(0, 1, 2));
        // Comparing with the flag checks both ways: the message has to be there after a remap and
        // has to be missing without one.
        QCOMPARE(g_messages.contains("Found indices ranging from 1 through 3\n"), remapped);
        QCOMPARE(g_messages.contains("Remapping to 0 through 2\n"), remapped);
        QCOMPARE(g_messages.last(), QString("Done.\n"));
    }

    void smVerticesOnlyAndBadIndices()
    {
        // The file ends after the vertices, with no face count at all, and is still accepted as a
        // point set.
        std::unique_ptr<TriMesh> m(TriMesh::read(write_file("v.sm", "2\n0 0 0\n1 1 1\n").toLocal8Bit().constData()));
        QVERIFY(m);
        QCOMPARE(m->vertices.size(), std::size_t(2));
        // Indices that neither fit nor remap onto the vertices are refused.
        QVERIFY(!TriMesh::read(write_file("b.sm", "3\n0 0 0\n1 0 0\n0 1 0\n1\n0 1 7\n").toLocal8Bit().constData()));
    }

    void prefixesChooseAsciiPlyWithOptions()
    {
        TriMesh m = triangle_pair();
        const QString file = dir_.filePath("out.xyz");
        // Prefixes can be stacked in front of the path: here they ask for normals, float colours
        // and ASCII PLY. They also set the format, as ".xyz" names none of those tested here.
        QVERIFY(m.write(("norm:cflt:ply_ascii:" + file).toLocal8Bit().constData()));
        const QByteArray text = read_file(file);
        QVERIFY(text.startsWith("ply\nformat ascii 1.0\nelement vertex 4\n"));
        QVERIFY(text.contains("property float nx\n"));
        QVERIFY(text.contains("property float diffuse_red\n"));
        // One vertex line holds position, normal and colour. The mesh came without normals, so (0,
        // 0, 1) was worked out for the output.
        QVERIFY(text.contains("\n0 0 0 0 0 1 1 0.5 0\n"));
        QVERIFY(text.endsWith("3 0 1 2\n3 0 2 3\n"));
        // The message shows the bare path, with the prefixes removed.
        QVERIFY(g_messages.contains("Writing " + file + "... "));

        std::unique_ptr<TriMesh> back(TriMesh::read(file.toLocal8Bit().constData()));
        QVERIFY(back);
        QCOMPARE(back->normals.size(), std::size_t(4));
        // 0.5 comes back exactly because the colour was stored as a float; no byte value divided
        // by 255 gives 0.5.
        QCOMPARE(back->colors[2][1], 0.5f);
    }

    void roundTripsBySuffix_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("ply") << "r.ply";
        QTest::newRow("big endian ply") << "be:rb.ply";
        QTest::newRow("obj") << "r.obj";
        QTest::newRow("off") << "r.off";
        QTest::newRow("stl") << "r.stl";
        QTest::newRow("sm") << "r.sm";
        QTest::newRow("unknown suffix is ply") << "r.mesh";
    }

    void roundTripsBySuffix()
    {
        QFETCH(QString, name);
        TriMesh m = triangle_pair();
        // Splits an optional prefix from the file name: "be:rb.ply" gives colon 2, prefix "be:"
        // and name "rb.ply". Without a colon the result is -1, so the prefix is empty and the name
        // starts at 0.
        const int colon = name.lastIndexOf(':');
        const QString file = dir_.filePath(name.mid(colon + 1));
        QVERIFY(m.write((name.left(colon + 1) + file).toLocal8Bit().constData()));
        std::unique_ptr<TriMesh> back(TriMesh::read(file.toLocal8Bit().constData()));
        QVERIFY(back);
        QCOMPARE(back->faces.size(), std::size_t(2));
        // STL stores three corners per triangle and nothing merges them, so 2 triangles give 6
        // vertices instead of 4. Vertex 1 is (1, 0, 0) either way, as it is the second corner of
        // the first triangle.
        const std::size_t expected_vertices = name.endsWith(".stl") ? 6 : 4;
        QCOMPARE(back->vertices.size(), expected_vertices);
        QCOMPARE(back->vertices[1], trimesh::point(1, 0, 0));
        // A finished write must not leave behind the temporary file, which carries the process
        // number in its name.
        QVERIFY(!QFileInfo(file + ".part" + QString::number(QCoreApplication::applicationPid())).exists());
    }

    void sourceAndColladaOutput_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("expected");
        // Each row looks at another piece of the output: the function name made from the file
        // name, the face table, and the colour table, where 0.5 * 255 = 127.5 is rounded up to
        // 128. In the last row 4 vertices with 3 coordinates give the count 12.
        QTest::newRow(".C") << "shape.C" << QByteArray("::trimesh::TriMesh *make_shape()\n{\n");
        QTest::newRow(".c") << "shape.c" << QByteArray("\tstatic const int facedata[][3] = {\n\t\t{ 0, 1, 2 },\n");
        QTest::newRow(".cpp") << "shape.cpp" << QByteArray("\tstatic const unsigned char colordata[][3] = {\n\t\t{ 255, 128, 0 },\n");
        QTest::newRow(".dae") << "shape.dae" << QByteArray("<float_array id=\"coords\" count=\"12\">\n\t0 0 0\n");
    }

    void sourceAndColladaOutput()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, expected);
        TriMesh m = triangle_pair();
        const QString file = dir_.filePath(name);
        QVERIFY(m.write(file.toLocal8Bit().constData()));
        const QByteArray text = read_file(file);
        QVERIFY2(text.contains(expected), text.constData());
        // QVERIFY expands to a single do-while statement, so the else on the next line still
        // belongs to this if.
        if (name.endsWith(".dae")) QVERIFY(text.contains("<triangles count=\"2\">"));
        else QVERIFY(text.startsWith("#include <cstring>\n#include \"TriMesh.h\"\n\n"));
    }

    // A written RAY file starts with its camera line, which reading takes
    // for an OBJ comment, so it is checked as text.
    void rayOutput()
    {
        TriMesh m = triangle_pair();
        const QString file = dir_.filePath("r.ray");
        QVERIFY(m.write(file.toLocal8Bit().constData()));
        const QByteArray text = read_file(file);
        // The vertex line carries the normal (0, 0, 1) though the mesh has none stored, so the
        // writer has to supply it. Face indices count from 0, as in the mesh.
        QVERIFY(text.startsWith("#camera 0 0 1 0 0 -1 0 1 0 0.2\n#background 0 0 0\n#ambient 0 0 0\n"
                                "#material_num 1\n#material 0 0 0  1 1 1  0 0 0  0 0 0  0 0 1  -1  !!\n"
                                "#vertex_num 4\n#vertex 0 0 0  0 0 1  0 0\n"));
        QVERIFY(text.endsWith("#shape_triangle 0  0 1 2\n#shape_triangle 0  0 2 3\n"));
    }

    void failedWriteKeepsExistingFile()
    {
        const QString file = write_file("keep.obj", "v 0 0 0\n");
        // The directory "nodir" does not exist and writing does not create it, so the failure
        // comes at opening.
        const QString blocked = dir_.filePath("nodir/keep.obj");
        TriMesh m = triangle_pair();
        QVERIFY(!m.write(blocked.toLocal8Bit().constData()));
        QVERIFY(g_messages.last().startsWith("Error opening [" + blocked + "] for writing: "));
        QCOMPARE(read_file(file), QByteArray("v 0 0 0\n"));

        // A write that fails half-way leaves the earlier file as it was.
        const QString stl = write_file("keep.stl", "old");
        // Index 9 is outside the four vertices, so the write fails after the file has been opened
        // and not before.
        m.faces.emplace_back(0, 1, 9);
        QVERIFY(!m.write(stl.toLocal8Bit().constData()));
        QCOMPARE(g_messages.last(), "Error writing file [" + stl + "].\n");
        QCOMPARE(read_file(stl), QByteArray("old"));
        // The unfinished temporary file must be gone too; the pattern finds it whatever process
        // number it carries.
        QCOMPARE(QDir(dir_.path()).entryList({"keep.stl.part*"}), QStringList());
    }

    void contentRecognition_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("faces");
        QTest::newRow("obj by letter") << QByteArray("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n") << 1;
        QTest::newRow("obj by comment") << QByteArray("# exported\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n") << 1;
        // "#" also starts an OBJ comment, so what follows it decides. The ray data lists four
        // vertices although it announces three, and all four are usable: one triangle and one
        // four-cornered polygon, cut in two, give 3 faces.
        QTest::newRow("ray") << QByteArray("#vertex_num 3\n#vertex 0 0 0  0 0 1  0 0\n#vertex 1 0 0  0 0 1  0 0\n"
                                           "#vertex 0 1 0  0 0 1  0 0\n#vertex 1 1 0  0 0 1  0 0\n"
                                           "#shape_triangle 0  0 1 2\n#shape_polygon 0 4 0 1 3 2\n") << 3;
        QTest::newRow("off") << QByteArray("OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n") << 1;
        QTest::newRow("ply") << QByteArray("ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"
                                           "property float y\nproperty float z\nelement face 1\n"
                                           "property list uchar int vertex_indices\nend_header\n"
                                           "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n") << 1;
    }

    void contentRecognition()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, faces);
        // The suffix .bin names no format, so the content alone has to lead to the right reader.
        std::unique_ptr<TriMesh> m(TriMesh::read(write_file("content.bin", content).toLocal8Bit().constData()));
        QVERIFY(m);
        QCOMPARE(int(m->faces.size()), faces);
    }

    void headerTooShortOrWrong_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("errors");
        // The first two rows are too short to be recognised and get their own message. "pxx" is
        // long enough but is not "ply", so just the general error follows.
        QTest::newRow("empty") << QByteArray() << QStringList{"Can't read header.\n"};
        QTest::newRow("short p") << QByteArray("p") << QStringList{"Can't read header.\n"};
        QTest::newRow("p but not ply") << QByteArray("pxx\n") << QStringList();
    }

    void headerTooShortOrWrong()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, errors);
        // Drops the progress text, so the list can be compared with the error messages alone.
        TriMesh::set_verbose(0);
        const QString path = write_file("h.bin", content);
        QVERIFY(!TriMesh::read(path.toLocal8Bit().constData()));
        QCOMPARE(g_messages, errors + QStringList{"Error reading file [" + path + "].\n"});
    }

    void threeDs()
    {
        QByteArray verts;
        append_le16(verts, 3);
        for (float c : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) append_le_float(verts, c);
        QByteArray faces;
        append_le16(faces, 1);
        // Three corner indices and one more 16-bit word per face, which the reader must step over.
        for (uint16_t v : {0, 1, 2, 0}) append_le16(faces, v);
        const QByteArray mesh = chunk(0x4100, chunk(0x4110, verts) + chunk(0x4120, faces));
        // The length 4 takes in the terminating zero of "tri", which ends the object name in the
        // file.
        const QByteArray object = chunk(0x4000, QByteArray("tri", 4) + mesh);
        // The same object appears twice. Indices start at 0 in each object, so the second face has
        // to be shifted by the 3 vertices already read and becomes (3, 4, 5). The small chunk in
        // front has to be passed over by its length.
        const QByteArray file = chunk(0x4D4D, chunk(0x0002, QByteArray(4, '\0')) + chunk(0x3D3D, object + object));
        std::unique_ptr<TriMesh> m(TriMesh::read(write_file("m.3ds", file).toLocal8Bit().constData()));
        QVERIFY(m);
        QCOMPARE(m->vertices.size(), std::size_t(6));
        QCOMPARE(m->faces.size(), std::size_t(2));
        QCOMPARE(m->faces[1], TriMesh::Face(3, 4, 5));

        // With 3 bytes cut off, the chunk lengths reach past the end of the file, and the read
        // must fail instead of returning the first object.
        QVERIFY(!TriMesh::read(write_file("t.3ds", file.left(file.size() - 3)).toLocal8Bit().constData()));
    }

    void vvd()
    {
        QByteArray file("VIVID");
        // 5 letters and 127 spaces fill 132 bytes; the vertex count follows at offset 132 and the
        // coordinates, as 8-byte doubles, at 136.
        file.append(QByteArray(127, ' '));
        append_be32(file, 4);
        for (double c : {0., 0., 0., 1., 0., 0., 1., 1., 0., 0., 1., 0.}) append_be_double(file, c);
        append_be32(file, 1);
        // One face with four corners, which the reader splits into two triangles.
        append_be32(file, 4);
        for (uint32_t v : {0u, 1u, 2u, 3u}) append_be32(file, v);
        std::unique_ptr<TriMesh> m(TriMesh::read(write_file("m.vvd", file).toLocal8Bit().constData()));
        QVERIFY(m);
        QCOMPARE(m->vertices[2], trimesh::point(1, 1, 0));
        QCOMPARE(m->faces.size(), std::size_t(2));

        TriMesh::set_verbose(0);
        // The successful read above left its messages, and first() below must see the error of the
        // second read.
        g_messages.clear();
        // 140 bytes end in the middle of the first coordinate, so the count can still be read but
        // the first vertex cannot.
        QVERIFY(!TriMesh::read(write_file("s.vvd", file.left(140)).toLocal8Bit().constData()));
        QCOMPARE(g_messages.first(), QString("Couldn't read vertex.\n"));
    }

private:
    // Replaces a file of the same name, which the data rows rely on when they reuse one name. The
    // local QFile is closed on return, so the content is on disk before the caller opens the path.
    QString write_file(const QString& name, const QByteArray& content)
    {
        QFile f(dir_.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return f.fileName();
    }
    QByteArray read_file(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    // One directory serves the whole test class and is removed together with it. Files of earlier
    // tests stay in it until then, so tests should not share names by accident.
    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(tst_MeshFilesByPath)
#include "tst_MeshFilesByPath.moc"
