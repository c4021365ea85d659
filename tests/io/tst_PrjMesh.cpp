#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cstring>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "io/PrjMesh.h"
#include "support/MeshGenerators.h"

namespace {
void clearScene()
{
    ModelSet* scene = ModelSet::getInstance();
    scene->markAllDeleted();
    scene->deleteMarkedModels();
}

Model* addSphere(const QString& name, const QVector3D& at, float radius, quint32 colour)
{
    Model* model = new Model(name);
    const MeshGenerators::TriangleList triangles = MeshGenerators::sphere(radius, 5, 7);
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        model->_m_mesh.addTriangle(triangles[i], triangles[i + 1], triangles[i + 2]);
    model->finishMeshUpdate(false, false);
    model->_m_position = QVector3D(at.x(), at.y(), model->_m_position.z());
    model->_m_lift = at.z();
    model->_m_colour = colour;
    ModelSet::getInstance()->addModel(model);
    return model;
}

QByteArray head(qint32 count, qint32 tableOffset)
{
    char data[PrjMesh::headSize] = {};
    qToLittleEndian(PrjMesh::magic, data);
    qToLittleEndian(count, data + 4);
    qToLittleEndian(tableOffset, data + 8);
    qToLittleEndian(qint32(PrjMesh::headSize), data + 12);
    return QByteArray(data, PrjMesh::headSize);
}

struct Saved
{
    QString name;
    QVector3D position;
    float lift;
    quint32 colour;
    qint64 triangles;
};

Saved describe(const Model* m)
{
    return {QFileInfo(m->_m_name).fileName(), m->_m_position, m->_m_lift, m->_m_colour,
            m->_m_mesh.triangleCount()};
}
} // namespace

class TestPrjMesh : public QObject
{
    Q_OBJECT
private slots:
    void init() { clearScene(); }
    void sceneLoadsBackAlike();
    void emptySceneSavesAndLoads();
    void longNameIsCutToWholeCharacters();
    void badFiles_data();
    void badFiles();
    void countsAreBoundedByTheFile();

private:
    QString write(const QString& name, const QByteArray& bytes);
    QTemporaryDir dir;
};

QString TestPrjMesh::write(const QString& name, const QByteArray& bytes)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

void TestPrjMesh::sceneLoadsBackAlike()
{
    addSphere("/models/ball.stl", {10, -20, 0}, 5, 0xFF112233u);
    addSphere("/models/Kugel-ä.stl", {-30, 15, 2.5f}, 8, 0xFFAA5500u);
    std::vector<Saved> before;
    for (Model* m : ModelSet::getInstance()->models())
        before.push_back(describe(m));

    const QString path = dir.filePath("scene.volmirax");
    QCOMPARE(PrjMesh::getInstance()->save(path), 0);
    clearScene();
    QCOMPARE(PrjMesh::getInstance()->load(path, nullptr), 0);

    const std::vector<Model*> loaded = ModelSet::getInstance()->models();
    QCOMPARE(loaded.size(), before.size());
    for (size_t i = 0; i < loaded.size(); ++i) {
        const Saved after = describe(loaded[i]);
        QCOMPARE(after.name, before[i].name);
        QCOMPARE(after.position, before[i].position);
        QCOMPARE(after.lift, before[i].lift);
        QCOMPARE(after.colour, before[i].colour);
        QCOMPARE(loaded[i]->_m_baseColour, before[i].colour);
        QCOMPARE(after.triangles, before[i].triangles);
    }
    // Loading adds to the scene.
    QCOMPARE(PrjMesh::getInstance()->load(path, nullptr), 0);
    QCOMPARE(ModelSet::getInstance()->count(), 4);
}

void TestPrjMesh::emptySceneSavesAndLoads()
{
    const QString path = dir.filePath("empty.volmirax");
    QCOMPARE(PrjMesh::getInstance()->save(path), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    QCOMPARE(data.size(), PrjMesh::headSize + 32); // head and an empty preview block
    QCOMPARE(qFromLittleEndian<qint32>(data.constData() + 4), 0);
    QCOMPARE(PrjMesh::getInstance()->load(path, nullptr), 0);
    QCOMPARE(ModelSet::getInstance()->count(), 0);
}

void TestPrjMesh::longNameIsCutToWholeCharacters()
{
    addSphere(QString(200, QChar(0x00E4)), {}, 3, 0); // 400 UTF-8 bytes
    const QString path = dir.filePath("long.volmirax");
    QCOMPARE(PrjMesh::getInstance()->save(path), 0);
    clearScene();
    QCOMPARE(PrjMesh::getInstance()->load(path, nullptr), 0);
    QCOMPARE(ModelSet::getInstance()->models().front()->_m_name, QString(127, QChar(0x00E4)));
}

void TestPrjMesh::badFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("code");
    QByteArray wrongMagic = head(0, PrjMesh::headSize);
    wrongMagic[0] = 0;
    QTest::newRow("short") << QByteArray(100, '\0') << int(MeshLoaderBase::errInvalid);
    QTest::newRow("wrong magic") << wrongMagic << int(MeshLoaderBase::errInvalid);
    QTest::newRow("negative count") << head(-1, PrjMesh::headSize) << int(MeshLoaderBase::errInvalid);
}

void TestPrjMesh::badFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);
    QCOMPARE(PrjMesh::getInstance()->load(write("bad.volmirax", bytes), nullptr), code);
    QCOMPARE(ModelSet::getInstance()->count(), 0);
    QCOMPARE(PrjMesh::getInstance()->load(dir.filePath("missing.volmirax"), nullptr), int(MeshLoaderBase::errOpen));
}

// A count far beyond the table and a mesh length far beyond the file read
// only what the file holds.
void TestPrjMesh::countsAreBoundedByTheFile()
{
    QByteArray data = head(0x7fffffff, PrjMesh::headSize);
    char record[PrjMesh::recordSize] = {};
    std::memcpy(record, "crafted", 7);
    qToLittleEndian(qint32(-1), record + 268);
    qToLittleEndian(qint32(PrjMesh::headSize + PrjMesh::recordSize), record + 272);
    qToLittleEndian(quint32(0xffffffff), record + 276);
    qToLittleEndian(quint32(0xffffffff), record + 284);
    data.append(record, PrjMesh::recordSize);
    const float triangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    data.append(reinterpret_cast<const char*>(triangle), sizeof triangle);
    QCOMPARE(PrjMesh::getInstance()->load(write("crafted.volmirax", data), nullptr), 0);
    QCOMPARE(ModelSet::getInstance()->count(), 1);
    Model* model = ModelSet::getInstance()->models().front();
    QCOMPARE(model->_m_name, QString("crafted"));
    QCOMPARE(model->_m_mesh.triangleCount(), qint64(1));
}

QTEST_GUILESS_MAIN(TestPrjMesh)
#include "tst_PrjMesh.moc"
