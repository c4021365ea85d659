#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "common/PatientWaits.h"
#include "core/Model.h"
#include "core/SliceFileOutput.h"
#include "core/ModelSet.h"
#include "io/MeshLoaderProxy.h"
#include "io/ObjMesh.h"
#include "io/STLMesh.h"
#include "jobs/JobSequence.h"
#include "support/MeshGenerators.h"

#include <atomic>

namespace {
// Run as: io_SceneMeshFiles [--stl FILE] [Qt Test options]
QString commandLineStl = QStringLiteral("/usr/share/assimp/models/STL/Spider_binary.stl");

std::atomic<int> callbacks{0};
std::atomic<int> lastCode{0};
QString lastError;

// Stands in for the view's file service: a loaded model joins the scene.
void addToScene(const FileRequestOutcome& outcome)
{
    lastCode = outcome.resultCode;
    lastError = outcome.errorText;
    if (outcome.model)
        ModelSet::getInstance()->addModel(outcome.model);
    ++callbacks;
}

void listenForOutcomes()
{
    static const QMetaObject::Connection listening =
        QObject::connect(MeshLoaderProxy::getInstance(), &MeshLoaderProxy::requestFinished, &addToScene);
    Q_UNUSED(listening);
}

bool loadQueued(const QString& path)
{
    listenForOutcomes();
    callbacks = 0;
    if (MeshLoaderProxy::getInstance()->load(path, nullptr) != 0)
        return false;
    return QTest::qWaitFor([] { return callbacks.load() == 1; }, kPatientWaitMs);
}

Model* lastModel()
{
    const std::vector<Model*> models = ModelSet::getInstance()->models();
    return models.empty() ? nullptr : models.back();
}

int sceneSize()
{
    return ModelSet::getInstance()->count();
}
} // namespace

class TestSceneMeshFiles : public QObject
{
    Q_OBJECT
private slots:
    void commandLineStlLoadsIntoScene();
    void invalidFilesAddNothing_data();
    void invalidFilesAddNothing();
    void unreadableFileIsAnError();
    void loadIntoGivenModel();
    void sceneSavesAndLoadsBack_data();
    void sceneSavesAndLoadsBack();
    void cancelledSaveKeepsEarlierFile_data();
    void cancelledSaveKeepsEarlierFile();

private:
    QTemporaryDir dir;
};

void TestSceneMeshFiles::commandLineStlLoadsIntoScene()
{
    if (!QFile::exists(commandLineStl))
        QSKIP("no STL file to load");
    const int before = sceneSize();
    QVERIFY(loadQueued(commandLineStl));
    QCOMPARE(lastCode.load(), 0);
    QVERIFY(lastError.isEmpty());
    QCOMPARE(sceneSize(), before + 1);
    Model* model = lastModel();
    QVERIFY(model->_m_mesh.triangleCount() > 0);
    QVERIFY(model->_m_boxSize.x() > 0);
    QCOMPARE(model->_m_name, commandLineStl);
}

void TestSceneMeshFiles::invalidFilesAddNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty stl") << "empty.stl" << QByteArray();
    QTest::newRow("stl of text") << "text.stl" << QByteArray("this is not a mesh at all, just some words here and there\n");
    QTest::newRow("obj with one point repeated")
        << "flat.obj" << QByteArray("v 1 1 1\nv 1 1 1\nv 1 1 1\nf 1 2 3\n");
    QTest::newRow("obj without faces") << "nofaces.obj" << QByteArray("v 0 0 0\nv 1 0 0\n");
}

void TestSceneMeshFiles::invalidFilesAddNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const int before = sceneSize();
    QVERIFY(loadQueued(file.fileName()));
    QCOMPARE(lastCode.load(), int(MeshLoaderBase::errInvalid));
    QCOMPARE(lastError, QString("Invalid file!"));
    QCOMPARE(sceneSize(), before);
}

void TestSceneMeshFiles::unreadableFileIsAnError()
{
    // A folder named like a model exists but cannot be read as a file.
    const QString path = dir.filePath("folder.stl");
    QVERIFY(QDir().mkpath(path));
    STLMesh* loader = STLMesh::getInstance();
    QCOMPARE(loader->load(path, nullptr), int(MeshLoaderBase::errOpen));
}

void TestSceneMeshFiles::loadIntoGivenModel()
{
    if (!QFile::exists(commandLineStl))
        QSKIP("no STL file to load");
    Model target(QString{});
    const int before = sceneSize();
    QCOMPARE(MeshLoaderProxy::getInstance()->load(commandLineStl, &target), 0);
    QVERIFY(target._m_mesh.triangleCount() > 0);
    QCOMPARE(sceneSize(), before);
}

void TestSceneMeshFiles::sceneSavesAndLoadsBack_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("stl") << "stl";
    QTest::newRow("obj") << "obj";
}

void TestSceneMeshFiles::sceneSavesAndLoadsBack()
{
    QFETCH(QString, suffix);
    ModelSet* scene = ModelSet::getInstance();
    scene->markAllDeleted();
    scene->deleteMarkedModels();
    Model* sphere = new Model("sphere");
    const MeshGenerators::TriangleList triangles = MeshGenerators::sphere(5, 6, 8);
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        sphere->_m_mesh.addTriangle(triangles[i], triangles[i + 1], triangles[i + 2]);
    sphere->finishMeshUpdate(false, false);
    sphere->_m_position = QVector3D(10, 20, sphere->_m_position.z());
    scene->addModel(sphere);
    Model* hidden = new Model("hidden");
    hidden->_m_mesh.addTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    hidden->finishMeshUpdate(false, false);
    hidden->_m_visible = false;
    scene->addModel(hidden);

    const QString path = dir.filePath("scene." + suffix);
    listenForOutcomes();
    callbacks = 0;
    QCOMPARE(MeshLoaderProxy::getInstance()->save(path, true, false), 0);
    QTRY_COMPARE(callbacks.load(), 1);
    QCOMPARE(lastCode.load(), 0);
    QVERIFY(SliceFileOutput::temporaryFilesOf(path).isEmpty());

    QVERIFY(loadQueued(path));
    QCOMPARE(lastCode.load(), 0);
    Model* copy = lastModel();
    QVERIFY(copy != hidden);
    QCOMPARE(copy->_m_mesh.triangleCount(), qint64(triangles.size() / 3));
    QCOMPARE(copy->_m_boxSize, sphere->_m_boxSize);
}

// A save that stops part way leaves the user's earlier file as it was.
void TestSceneMeshFiles::cancelledSaveKeepsEarlierFile_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("stl") << "stl";
    QTest::newRow("obj") << "obj";
    QTest::newRow("project") << "volmirax";
}

void TestSceneMeshFiles::cancelledSaveKeepsEarlierFile()
{
    QFETCH(QString, suffix);
    Model* model = new Model("cube");
    model->_m_mesh.addTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 1});
    model->finishMeshUpdate(false, false);
    ModelSet::getInstance()->addModel(model);
    const QString path = dir.filePath("earlier." + suffix);
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    MeshLoaderBase* loader = MeshLoaderProxy::getInstance()->loaderForPath(path);
    loader->cancelRequested = true;
    QCOMPARE(loader->save(path), 0);
    loader->cancelRequested = false;
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier"));
    QCOMPARE(QDir(dir.path()).entryList(QStringList{"earlier." + suffix + "*"}, QDir::Files), QStringList{"earlier." + suffix});
}

static int sceneMeshFilesMain(int argc, char** argv)
{
    QList<QByteArray> args;
    for (int i = 0; i < argc; ++i) {
        if (qstrcmp(argv[i], "--stl") == 0 && i + 1 < argc) {
            commandLineStl = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        args.append(argv[i]);
    }
    std::vector<char*> pointers;
    for (QByteArray& a : args)
        pointers.push_back(a.data());
    int count = int(pointers.size());
    QCoreApplication app(count, pointers.data());
    TestSceneMeshFiles test;
    return QTest::qExec(&test, count, pointers.data());
}
VOLMIRAX_TEST_ENTRY(sceneMeshFilesMain)

#include "tst_SceneMeshFiles.moc"
