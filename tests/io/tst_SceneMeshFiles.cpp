/*
 * Checks loading and saving of mesh files through MeshLoaderProxy and its loaders, from the file
 * on disk to the models in the scene. A queued load ends with the signal requestFinished:
 * addToScene stores the outcome, adds the model to ModelSet and counts the call, and loadQueued
 * waits for that count before the test looks at lastCode, lastError and the scene. Other tests
 * call a loader directly and read its return value. The scene and the temporary folder are shared
 * by the slots, so several tests compare the number of models before and after, or clear the scene
 * first.
 */
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "common/PatientWaits.h"
#include "common/RecordedMessages.h"
#include "core/Model.h"
#include "core/SliceFileOutput.h"
#include "core/ModelSet.h"
#include "io/MeshLoaderProxy.h"
#include "io/ObjMesh.h"
#include "io/STLMesh.h"
#include "jobs/JobSequence.h"
#include "settings/MessagePort.h"
#include "common/ScannedMeshes.h"
#include "common/TriangleListMeasures.h"
#include "support/IoScene.h"
#include "support/MeshGenerators.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "supportmode/SupportSet.h"

#include <QMatrix4x4>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {
// Run as: io_SceneMeshFiles [--stl FILE] [Qt Test options]
QString commandLineStl = QStringLiteral("/usr/share/assimp/models/STL/Spider_binary.stl");

// Written by addToScene and read by the tests. They are atomic because a connection without a
// receiver object runs its function in the thread that emits the signal, which need not be the
// test's.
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
    // Must stay the last step: a waiting test goes on as soon as it sees the count, and lastCode,
    // lastError and the scene have to be set by then. lastError is a plain QString and relies on
    // this order.
    ++callbacks;
}

void listenForOutcomes()
{
    // The static local connects on the first call only. A second connection would run addToScene
    // twice for one load, adding the model twice and taking the count past the 1 that is waited
    // for.
    static const QMetaObject::Connection listening =
        QObject::connect(MeshLoaderProxy::getInstance(), &MeshLoaderProxy::requestFinished, &addToScene);
    Q_UNUSED(listening);
}

bool loadQueued(const QString& path)
{
    listenForOutcomes();
    // Reset before the request, so that an outcome arriving at once is counted and not wiped.
    callbacks = 0;
    if (MeshLoaderProxy::getInstance()->load(path, nullptr) != 0)
        return false;
    // True means that one outcome came in time, not that the load succeeded; lastCode tells that.
    // qWaitFor goes on processing events meanwhile.
    return QTest::qWaitFor([] { return callbacks.load() == 1; }, kPatientWaitMs);
}

Model* lastModel()
{
    // The tests take the model at the end of the list for the one just added. An empty scene gives
    // null.
    const std::vector<Model*> models = ModelSet::getInstance()->models();
    return models.empty() ? nullptr : models.back();
}

bool writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

int sceneSize()
{
    return ModelSet::getInstance()->count();
}

const QString scanFolder = QStringLiteral("/usr/share/assimp/models/");

// The size of the box around everything an independent importer (assimp's
// command-line tool) reads from the file; none when it cannot read it.
bool assimpBoxSize(const QString& path, QVector3D* size)
{
    if (QStandardPaths::findExecutable(QStringLiteral("assimp")).isEmpty())
        return false;
    QProcess tool;
    tool.start(QStringLiteral("assimp"), {QStringLiteral("info"), path});
    if (!tool.waitForFinished(kPatientWaitMs) || tool.exitCode() != 0)
        return false;
    const QString text = QString::fromUtf8(tool.readAllStandardOutput());
    QVector3D corner[2];
    const char* const names[2] = {"Minimum point", "Maximum point"};
    for (int k = 0; k < 2; ++k) {
        // The characters allowed cover numbers such as -1.5e-05 but not nan, so a box without
        // finite corners counts as unreadable. Corners (-1.5 0 2) and (1.5 4 3) give the size (3,
        // 4, 1).
        const QRegularExpressionMatch found =
            QRegularExpression(QStringLiteral("%1\\s*\\(([-\\d.e+]+) ([-\\d.e+]+) ([-\\d.e+]+)\\)").arg(names[k]))
                .match(text);
        if (!found.hasMatch())
            return false;
        corner[k] = QVector3D(found.captured(1).toFloat(), found.captured(2).toFloat(), found.captured(3).toFloat());
    }
    *size = corner[1] - corner[0];
    return true;
}

// A closed ball of the plate, not yet placed.
Model* addBall(const QString& name)
{
    return ioscene::addModel(name, MeshGenerators::sphere(5, 6, 8));
}

// The triangles as the plate shows them, each list moved so that the low
// corner of its box is at the origin: a loaded file is placed anew.
ScannedMeshes::TriangleList seenFromLowCorner(std::vector<std::pair<ElementMesh*, Model*>> meshes)
{
    ScannedMeshes::TriangleList all;
    for (const auto& [mesh, model] : meshes) {
        // The model's matrix places the mesh. A support's mesh is passed with the model it belongs
        // to and so moves with it.
        QMatrix4x4 m;
        model->getModelMatrix(m);
        for (const QVector3D& v : ScannedMeshes::trianglesOf(*mesh))
            all.push_back(m.map(v));
    }
    // One low corner is taken over all meshes together, so their places to each other survive the
    // shift. With no corners at all nothing is moved and the list stays empty.
    QVector3D low(FLT_MAX, FLT_MAX, FLT_MAX);
    for (const QVector3D& v : all)
        for (int axis = 0; axis < 3; ++axis)
            low[axis] = std::min(low[axis], v[axis]);
    for (QVector3D& v : all)
        v -= low;
    return all;
}
} // namespace

class TestSceneMeshFiles : public QObject
{
    Q_OBJECT
private slots:
    void commandLineStlLoadsIntoScene();
    void scanFilesLoadAsTheyHoldThem_data();
    void scanFilesLoadAsTheyHoldThem();
    void invalidFilesAddNothing_data();
    void invalidFilesAddNothing();
    void unreadableFileIsAnError();
    void leftOutPartsAreToldWithTheFileName_data();
    void leftOutPartsAreToldWithTheFileName();
    void loadIntoGivenModel();
    void sceneSavesAndLoadsBack_data();
    void sceneSavesAndLoadsBack();
    void placedPlateSavesAsSeen_data();
    void placedPlateSavesAsSeen();
    void cancelledSaveKeepsEarlierFile_data();
    void cancelledSaveKeepsEarlierFile();

private:
    // One folder for all slots, removed together with the test object. Slots that write files must
    // use names that do not clash with those of the others.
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

void TestSceneMeshFiles::scanFilesLoadAsTheyHoldThem_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("triangles"); // 0: refused
    QTest::newRow("3ds Max export") << "STL/3DSMaxExport.STL" << 2000;
    QTest::newRow("spider, ascii") << "STL/Spider_ascii.stl" << 1368;
    QTest::newRow("spider, binary") << "STL/Spider_binary.stl" << 1368;
    QTest::newRow("wuson") << "STL/Wuson.stl" << 3732;
    QTest::newRow("sphere with a hole") << "STL/sphereWithHole.stl" << 285;
    QTest::newRow("one triangle") << "STL/triangle.stl" << 1;
    QTest::newRow("empty solid beside one") << "STL/triangle_with_empty_solid.stl" << 1;
    QTest::newRow("two solids") << "STL/triangle_with_two_solids.stl" << 2;
    QTest::newRow("wuson obj") << "OBJ/WusonOBJ.obj" << 3732;
    QTest::newRow("box of quads") << "OBJ/box.obj" << 12;
    QTest::newRow("utf-16 text") << "OBJ/box_UTF16BE.obj" << 0;
    QTest::newRow("polygon on a long line") << "OBJ/box_longline.obj" << 944;
    QTest::newRow("material name with blanks") << "OBJ/box_mat_with_spaces.obj" << 12;
    QTest::newRow("no newline at the end") << "OBJ/box_without_lineending.obj" << 12;
    QTest::newRow("concave polygon") << "OBJ/concave_polygon.obj" << 64;
    QTest::newRow("mtllib after a group") << "OBJ/cube_mtllib_after_g.obj" << 12;
    QTest::newRow("usemtl") << "OBJ/cube_usemtl.obj" << 12;
    QTest::newRow("vertex colours") << "OBJ/cube_with_vertexcolors.obj" << 12;
    QTest::newRow("vertex colours, one each") << "OBJ/cube_with_vertexcolors_uni.obj" << 12;
    QTest::newRow("missing material") << "OBJ/empty_mat.obj" << 256;
    QTest::newRow("blanks between numbers") << "OBJ/multiple_spaces.obj" << 1;
    QTest::newRow("number formats") << "OBJ/number_formats.obj" << 1;
    QTest::newRow("points only") << "OBJ/point_cloud.obj" << 0;
    QTest::newRow("regression 1") << "OBJ/regr01.obj" << 2710;
    QTest::newRow("regression 3429812") << "OBJ/regr_3429812.obj" << 4;
    QTest::newRow("material name with a blank") << "OBJ/space_in_material_name.obj" << 64;
    QTest::newRow("spider obj") << "OBJ/spider.obj" << 1368;
    QTest::newRow("lines only") << "OBJ/testline.obj" << 0;
    QTest::newRow("points, lines and faces") << "OBJ/testmixed.obj" << 12;
    QTest::newRow("points as faces") << "OBJ/testpoints.obj" << 0;
    QTest::newRow("empty obj") << "invalid/empty.obj" << 0;
    QTest::newRow("faces naming missing vertices") << "invalid/malformed.obj" << 8;
    QTest::newRow("malformed 2") << "invalid/malformed2.obj" << 10;
}

// Each of the scans shipped for importers loads as the user loads it, with
// the triangles the file holds and the size an independent importer reads,
// or is refused with a message and adds nothing.
void TestSceneMeshFiles::scanFilesLoadAsTheyHoldThem()
{
    QFETCH(QString, file);
    QFETCH(int, triangles);
    const QString path = scanFolder + file;
    if (!QFile::exists(path))
        QSKIP("the assimp test models are not installed");
    const int before = sceneSize();
    QVERIFY(loadQueued(path));
    // A refusal also arrives as an outcome, so loadQueued is true here as well, and only the code
    // and the text tell it from a success.
    if (triangles == 0) {
        QCOMPARE(lastCode.load(), int(MeshLoaderBase::errInvalid));
        QCOMPARE(lastError, QString("Invalid file!"));
        QCOMPARE(sceneSize(), before);
        return;
    }
    QCOMPARE(lastCode.load(), 0);
    QVERIFY(lastError.isEmpty());
    QCOMPARE(sceneSize(), before + 1);
    const Model* model = lastModel();
    QCOMPARE(model->_m_mesh.triangleCount(), qint64(triangles));
    QVector3D theirs;
    // Without the assimp tool, or when it cannot read the file, the row ends with the checks
    // above.
    if (!assimpBoxSize(path, &theirs))
        return;
    // The tolerance grows with the box, 0.002 for a side of 200, and stops shrinking at 0.00001,
    // so that a flat box with a side of 0 is not held to an exact match.
    for (int axis = 0; axis < 3; ++axis)
        QVERIFY2(qAbs(model->_m_boxSize[axis] - theirs[axis]) <= 1e-5f * std::max(1.0f, theirs[axis]),
                 qPrintable(QStringLiteral("axis %1: %2, assimp %3").arg(axis).arg(model->_m_boxSize[axis]).arg(theirs[axis])));
}

void TestSceneMeshFiles::invalidFilesAddNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty stl") << "empty.stl" << QByteArray();
    // These 58 bytes are too few for the header and count of a binary file, and they have no
    // vertex line for a text one.
    QTest::newRow("stl of text") << "text.stl" << QByteArray("this is not a mesh at all, just some words here and there\n");
    // The face names vertices that exist, but all at one point, so no triangle with an area is
    // left to load.
    QTest::newRow("obj with one point repeated")
        << "flat.obj" << QByteArray("v 1 1 1\nv 1 1 1\nv 1 1 1\nf 1 2 3\n");
    QTest::newRow("obj without faces") << "nofaces.obj" << QByteArray("v 0 0 0\nv 1 0 0\n");
}

void TestSceneMeshFiles::invalidFilesAddNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = dir.filePath(name);
    QVERIFY(writeFileBytes(path, bytes));
    const int before = sceneSize();
    QVERIFY(loadQueued(path));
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
    // Called on the loader itself, without queue or model, so the code comes back as the return
    // value.
    QCOMPARE(loader->load(path, nullptr), int(MeshLoaderBase::errOpen));
}

void TestSceneMeshFiles::leftOutPartsAreToldWithTheFileName_data()
{
    const QByteArray facet = "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 9 0 0\nvertex 0 9 0\n"
                             "endloop\nendfacet\n";
    QByteArray binary(80, ' ');
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end.
    binary += QByteArray("\x0a\0\0\0", 4); // ten declared
    for (int i = 0; i < 8; ++i) {
        // Eight of the ten declared records are written, with corners at (i, 0, 0), (i + 9, 0, 0)
        // and (i, 9, 0), so the file is two triangles short.
        QByteArray record(50, '\0');
        const float corners[9] = {float(i), 0, 0, float(i) + 9, 0, 0, float(i), 9, 0};
        std::memcpy(record.data() + 12, corners, sizeof corners);
        binary += record;
    }
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("told");
    // The names of these rows carry blanks, #, %, an umlaut, a leading dash and endings in
    // capitals. They must still lead to the right loader and reach the message unchanged.
    QTest::newRow("binary stl cut short") << "cut short #1.stl" << binary << "triangles short";
    QTest::newRow("text stl cut short") << QString::fromUtf8("gek\xc3\xbcrzt 100%.STL")
                                        << QByteArray("solid t\n" + facet + facet.left(40)) << "inside a triangle";
    QTest::newRow("obj face naming no vertex")
        << "-faces.Obj" << QByteArray("v 0 0 0\nv 9 0 0\nv 0 9 0\nf 1 2 3\nf 1 2 7\n") << "name no vertex";
}

// Of several files opened at once the user learns which one was not whole.
void TestSceneMeshFiles::leftOutPartsAreToldWithTheFileName()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, told);
    const QString path = dir.filePath(name);
    QVERIFY(writeFileBytes(path, bytes));
    RecordedMessages messages;
    const int before = sceneSize();
    QVERIFY(loadQueued(path));
    QCOMPARE(lastCode.load(), 0);
    QCOMPARE(sceneSize(), before + 1);
    QCOMPARE(lastModel()->_m_name, path);
    // The warning may arrive after the outcome, hence a wait of its own. The check for exactly one
    // message also makes first() valid below.
    QTRY_COMPARE_WITH_TIMEOUT(messages.errors.size(), 1, kPatientWaitMs);
    QVERIFY2(messages.errors.first().startsWith("Warn: " + name + ": "), qPrintable(messages.errors.first()));
    QVERIFY2(messages.errors.first().contains(told), qPrintable(messages.errors.first()));
}

void TestSceneMeshFiles::loadIntoGivenModel()
{
    if (!QFile::exists(commandLineStl))
        QSKIP("no STL file to load");
    // Braces, because Model target(QString()) would declare a function.
    Model target(QString{});
    const int before = sceneSize();
    // With a model given, the file has been read when the call returns: the mesh is checked
    // without waiting, and the scene gets no new model.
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
    // Starts from an empty scene, since the save writes the scene's visible models and those of
    // earlier tests would end up in the file.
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
    // The one triangle of this model must not reach the file: the count after loading has to be
    // that of the sphere alone.
    hidden->_m_visible = false;
    scene->addModel(hidden);

    const QString path = dir.filePath("scene." + suffix);
    listenForOutcomes();
    callbacks = 0;
    // A 0 says only that the save was taken on. Its end is reported through requestFinished like
    // that of a load, which is why callbacks was reset first.
    QCOMPARE(MeshLoaderProxy::getInstance()->save(path, true, false), 0);
    QTRY_COMPARE(callbacks.load(), 1);
    QCOMPARE(lastCode.load(), 0);
    QVERIFY(SliceFileOutput::temporaryFilesOf(path).isEmpty());

    QVERIFY(loadQueued(path));
    QCOMPARE(lastCode.load(), 0);
    Model* copy = lastModel();
    // hidden was the last model before the load, so this shows that a new one was added behind it.
    QVERIFY(copy != hidden);
    QCOMPARE(copy->_m_mesh.triangleCount(), qint64(triangles.size() / 3));
    QCOMPARE(copy->_m_boxSize, sphere->_m_boxSize);
}

void TestSceneMeshFiles::placedPlateSavesAsSeen_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("stl") << "stl";
    QTest::newRow("obj") << "obj";
}

// A plate as the user leaves it (a ball mirrored, turned and scaled but not
// yet baked; another lifted on a support; a third hidden) saved as one mesh
// and opened again gives the triangles the plate showed, in their places
// to each other and facing out of the solids.
void TestSceneMeshFiles::placedPlateSavesAsSeen()
{
    QFETCH(QString, suffix);
    ioscene::clearScene();
    Model* turned = addBall("/plate/turned.stl");
    // Mirroring turns a solid inside out unless the order of the corners is swapped too, which is
    // what the volume check at the end looks for.
    turned->mirror(0);
    turned->addRotationStep(0, 35.0f);
    turned->addRotationStep(2, -20.0f);
    turned->_m_scale = Vec3d(1.5, 0.75, 1.25);
    turned->dropToPlatform();
    Model* lifted = addBall("/plate/lifted.stl");
    lifted->_m_position += QVector3D(-30.0f, 5.0f, 0.0f);
    lifted->_m_lift = 3.0f;
    lifted->dropToPlatform();
    auto* support = new SupportPart();
    support->type = 3;
    // The support starts at the underside of the lifted ball and runs down by 3, the same as the
    // ball's lift.
    support->start = QVector3D(0.0f, 0.0f, lifted->_m_boxMin.z());
    support->end = support->start - QVector3D(0.0f, 0.0f, 3.0f);
    const MeshGenerators::TriangleList tip = MeshGenerators::sphere(0.5f, 3, 6, support->start);
    for (size_t i = 0; i + 2 < tip.size(); i += 3)
        support->mesh.addTriangle(tip[i], tip[i + 1], tip[i + 2]);
    support->mesh.finishBuilding();
    SupportSet::getInstance()->getSupportGroup(lifted->_m_id)->parts.append(support);
    addBall("/plate/hidden.stl")->_m_visible = false;
    // Taken in the order turned, lifted, support, because the loop below compares corner by corner
    // and the file must keep that order. The hidden ball is left out, so if it were saved the
    // sizes would differ.
    const ScannedMeshes::TriangleList seen =
        seenFromLowCorner({{&turned->_m_mesh, turned}, {&lifted->_m_mesh, lifted}, {&support->mesh, lifted}});

    const QString path = dir.filePath("placed plate." + suffix);
    MeshLoaderBase* loader = MeshLoaderProxy::getInstance()->loaderForPath(path);
    QCOMPARE(loader->save(path), 0);
    Model opened(path);
    QCOMPARE(loader->load(path, &opened), 0);
    const ScannedMeshes::TriangleList back = seenFromLowCorner({{&opened._m_mesh, &opened}});
    QCOMPARE(back.size(), seen.size());
    for (size_t i = 0; i < seen.size(); ++i)
        QVERIFY2((back[i] - seen[i]).length() <= 1e-4f,
                 qPrintable(QStringLiteral("corner %1 moved by %2").arg(i).arg((back[i] - seen[i]).length())));
    // The signed volume is positive when the triangles face out. Scaling makes the turned ball 1.5
    // * 0.75 * 1.25 = 1.40625 times as large as the lifted one, so if it alone faced in, its share
    // would outweigh the other ball's and the sum would be negative.
    QVERIFY(TriangleListMeasures::signedVolume(back) > 0.0);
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
    // The request to cancel is already there when the save begins. A cancelled save returns 0, so
    // the code does not show that nothing was written; the content of the file does.
    QCOMPARE(loader->save(path), 0);
    // The loader comes from the proxy and is not deleted here, so a flag left set could stop a
    // later save.
    loader->cancelRequested = false;
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier"));
    // The pattern finds every name that begins with the target's, so a partly written file left
    // beside it under such a name would show.
    QCOMPARE(QDir(dir.path()).entryList(QStringList{"earlier." + suffix + "*"}, QDir::Files), QStringList{"earlier." + suffix});
}

static int sceneMeshFilesMain(int argc, char** argv)
{
    QList<QByteArray> args;
    for (int i = 0; i < argc; ++i) {
        // Qt Test refuses options it does not know, so --stl and its file are taken out: --stl
        // a.stl -v2 leaves the program name and -v2. A --stl at the very end has no file and is
        // passed on.
        if (qstrcmp(argv[i], "--stl") == 0 && i + 1 < argc) {
            commandLineStl = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        args.append(argv[i]);
    }
    // The pointers refer to the bytes held in args, so args must be complete before they are taken
    // and must live until qExec returns.
    std::vector<char*> pointers;
    for (QByteArray& a : args)
        pointers.push_back(a.data());
    int count = int(pointers.size());
    // QCoreApplication keeps a reference to count, so count must be a variable that outlives app.
    QCoreApplication app(count, pointers.data());
    TestSceneMeshFiles test;
    return QTest::qExec(&test, count, pointers.data());
}
VOLMIRAX_TEST_ENTRY(sceneMeshFilesMain)

#include "tst_SceneMeshFiles.moc"
