#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "io/MyFileDialog.h"
#include "io/ObjMesh.h"
#include "io/STLMesh.h"
#include "scene/QmlSignalProxy.h"
#include "support/IoScene.h"
#include "support/MeshGenerators.h"

#include <QFile>

using ioscene::clearScene;

namespace {
// A small closed octahedron, selected or not.
Model* addSolid(const QString& name, float x, bool selected)
{
    Model* model = new Model(name);
    const MeshGenerators::TriangleList triangles = MeshGenerators::sphere(2, 2, 4);
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        model->_m_mesh.addTriangle(triangles[i], triangles[i + 1], triangles[i + 2]);
    model->finishMeshUpdate(false, false);
    model->_m_position.setX(x);
    model->_m_selected = selected;
    ModelSet::getInstance()->addModel(model);
    return model;
}

qint64 trianglesIn(const QString& path)
{
    Model model{QString()};
    MeshLoaderBase* loader = path.endsWith(".obj") ? static_cast<MeshLoaderBase*>(ObjMesh::getInstance())
                                                   : static_cast<MeshLoaderBase*>(STLMesh::getInstance());
    if (loader->load(path, &model) != 0)
        return -1;
    return model._m_mesh.triangleCount();
}

MeshLoaderBase* loaderFor(const QString& suffix)
{
    return suffix == "obj" ? static_cast<MeshLoaderBase*>(ObjMesh::getInstance())
                           : static_cast<MeshLoaderBase*>(STLMesh::getInstance());
}
} // namespace

class TestSelectionSaves : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void selectionRequestWritesSelectedModels_data();
    void selectionRequestWritesSelectedModels();
    void exportPartsWritesOneFilePerSelectedModel_data();
    void exportPartsWritesOneFilePerSelectedModel();
    void nothingToWriteKeepsEarlierFile_data();
    void nothingToWriteKeepsEarlierFile();

private:
    QTemporaryDir dir;
    qint64 solidTriangles = 0;
};

void TestSelectionSaves::init()
{
    clearScene();
    QmlSignalProxy::getInstance()->saveSelectModelFlag = false;
    QmlSignalProxy::getInstance()->exportPartsFlag = false;
    MyFileDialog::getInstance()->saveSelectedOnly = false;
    solidTriangles = MeshGenerators::sphere(2, 2, 4).size() / 3;
}

void TestSelectionSaves::selectionRequestWritesSelectedModels_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("request"); // 0 none, 1 "saveAs", 2 context-menu save
    QTest::addColumn<int>("models");
    for (const QString suffix : {"stl", "obj"}) {
        QTest::addRow("%s whole scene", qPrintable(suffix)) << suffix << 0 << 3;
        QTest::addRow("%s saveAs", qPrintable(suffix)) << suffix << 1 << 1;
        QTest::addRow("%s context menu", qPrintable(suffix)) << suffix << 2 << 1;
    }
}

void TestSelectionSaves::selectionRequestWritesSelectedModels()
{
    QFETCH(QString, suffix);
    QFETCH(int, request);
    QFETCH(int, models);
    addSolid("a.stl", -20, false);
    addSolid("b.stl", 0, true);
    addSolid("c.stl", 20, false);
    QmlSignalProxy* proxy = QmlSignalProxy::getInstance();
    proxy->saveSelectModelFlag = request == 1;
    MyFileDialog::getInstance()->saveSelectedOnly = request == 2;
    QSignalSpy notified(proxy, &QmlSignalProxy::saveSelectModelFlag_Notify);

    const QString path = dir.filePath("selection." + suffix);
    QCOMPARE(loaderFor(suffix)->save(path), 0);
    QCOMPARE(trianglesIn(path), models * solidTriangles);
    // One-shot requests: the next save writes the whole scene again.
    QVERIFY(!proxy->saveSelectModelFlag);
    QVERIFY(!MyFileDialog::getInstance()->saveSelectedOnly);
    QCOMPARE(notified.count(), 0);
}

void TestSelectionSaves::exportPartsWritesOneFilePerSelectedModel_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("stl") << "stl" << QStringList{"out_cube_0.stl", "out_ring_1.stl"};
    QTest::newRow("obj") << "obj" << QStringList{"out_0.obj", "out_1.obj"};
}

void TestSelectionSaves::exportPartsWritesOneFilePerSelectedModel()
{
    QFETCH(QString, suffix);
    QFETCH(QStringList, files);
    QTemporaryDir out;
    addSolid("/models/cube.stl", -20, true);
    addSolid("/models/other.stl", 0, false);
    addSolid("/models/ring.stl", 20, true);
    Model* hidden = addSolid("/models/hidden.stl", 40, true);
    hidden->_m_visible = false;
    QmlSignalProxy::getInstance()->exportPartsFlag = true;

    QCOMPARE(loaderFor(suffix)->save(out.filePath("out." + suffix)), 0);
    QVERIFY(!QmlSignalProxy::getInstance()->exportPartsFlag);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name), files);
    for (const QString& file : files)
        QCOMPARE(trianglesIn(out.filePath(file)), solidTriangles);
}

void TestSelectionSaves::nothingToWriteKeepsEarlierFile_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("plate"); // "empty", "hidden", "unselected"
    QTest::addColumn<int>("request");   // 0 whole scene, 1 "saveAs", 2 context menu, 3 export parts
    QTest::addColumn<QString>("told");
    const QString noModel = "There is no visible model on the plate to save.";
    const QString noneSelected = "No visible model is selected to save.";
    for (const QString suffix : {"stl", "obj"}) {
        QTest::addRow("%s, empty plate", qPrintable(suffix)) << suffix << "empty" << 0 << noModel;
        QTest::addRow("%s, only a hidden model", qPrintable(suffix)) << suffix << "hidden" << 0 << noModel;
        QTest::addRow("%s, saveAs, none selected", qPrintable(suffix)) << suffix << "unselected" << 1 << noneSelected;
        QTest::addRow("%s, context menu, the selected one hidden", qPrintable(suffix))
            << suffix << "hidden" << 2 << noneSelected;
        QTest::addRow("%s, export parts, none selected", qPrintable(suffix))
            << suffix << "unselected" << 3 << "No visible model is selected to export.";
    }
}

// A save with no triangle to write refuses and says why: the user's
// earlier file stays as it was, and no empty file or part file appears.
void TestSelectionSaves::nothingToWriteKeepsEarlierFile()
{
    QFETCH(QString, suffix);
    QFETCH(QString, plate);
    QFETCH(int, request);
    QFETCH(QString, told);
    if (plate == "hidden")
        addSolid("hidden.stl", 0, true)->_m_visible = false;
    if (plate == "unselected")
        addSolid("unselected.stl", 0, false);
    QmlSignalProxy::getInstance()->saveSelectModelFlag = request == 1;
    MyFileDialog::getInstance()->saveSelectedOnly = request == 2;
    QmlSignalProxy::getInstance()->exportPartsFlag = request == 3;
    QTemporaryDir out;
    const QString path = out.filePath("earlier." + suffix);
    const QByteArray earlier = "the model saved before";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
    file.close();

    MeshLoaderBase* loader = loaderFor(suffix);
    loader->errorText.clear();
    QCOMPARE(loader->save(path), MeshLoaderBase::errOwnMessage);
    QCOMPARE(loader->errorText, told);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), earlier);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{"earlier." + suffix});
    // The requests were used up all the same.
    QVERIFY(!QmlSignalProxy::getInstance()->saveSelectModelFlag);
    QVERIFY(!MyFileDialog::getInstance()->saveSelectedOnly);
    QVERIFY(!QmlSignalProxy::getInstance()->exportPartsFlag);
}

QTEST_GUILESS_MAIN(TestSelectionSaves)
#include "tst_SelectionSaves.moc"
