// Mesh files damaged the way fuzzing found harmful: each is refused, by the
// mesh file class of its suffix and when read by path.

// Before Qt, whose emit macro would rewrite the mesh library's emit().
#include "trimesh/TriMesh.h"

#include "driver/CreateInstance.h"
#include "formats/model_file_interface.h"

#include <QtTest>

#include <fstream>
#include <iterator>
#include <memory>

using trimesh::TriMesh;

namespace {

QString fixturePath(const QString& name)
{
    return QStringLiteral(VOLMIRAX_SOURCE_DIR "/tests/converter/fixtures/damaged/") + name;
}

std::vector<char> fixture(const QString& name)
{
    std::ifstream file(fixturePath(name).toStdString(), std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void quiet(const char*) {}

} // namespace

class tst_DamagedMeshFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TriMesh::set_eprintf_hook(quiet);
        TriMesh::set_dprintf_hook(quiet);
    }
    void refused_data();
    void refused();
};

void tst_DamagedMeshFiles::refused_data()
{
    QTest::addColumn<QString>("file");
    // The vertex record ends before the values read with x (y and z).
    QTest::newRow("ascii ply record short") << "ply-ascii-record-short.ply";
    QTest::newRow("binary ply record short") << "ply-binary-record-short.ply";
}

void tst_DamagedMeshFiles::refused()
{
    QFETCH(QString, file);
    std::vector<char> bytes = fixture(file);
    QVERIFY(!bytes.empty());
    std::shared_ptr<model_file_interface> reader =
        CreateInstance::newModelFile(file.section('.', -1).toStdString());
    QVERIFY(reader);
    QVERIFY(reader->open_filemem(bytes.data(), bytes.size(), "rb"));
    std::unique_ptr<TriMesh> mesh(reader->read());
    QVERIFY(!mesh);
    reader->close_file();

    std::unique_ptr<TriMesh> byPath(TriMesh::read(fixturePath(file).toUtf8().constData()));
    QVERIFY(!byPath);
}

QTEST_APPLESS_MAIN(tst_DamagedMeshFiles)
#include "tst_DamagedMeshFiles.moc"
