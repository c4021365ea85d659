#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include "common/SmallDisk.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "formats/QdtConverter.h"
#include "io/MeshLoaderProxy.h"
#include "support/SlicedSphere.h"

namespace {

struct SaveOutcome
{
    int code = 0;
    QString text;
};

// As the program runs a save ("save") or writes an opened file again
// ("copy"): the request on the loader that serves the path.
SaveOutcome runWrite(MeshLoaderBase* loader, const QString& mode, const QString& path)
{
    loader->cancelRequested = false;
    loader->enqueueRequest(path, mode, 0, false);
    loader->exec();
    return {loader->resultCode, loader->errorText};
}

// Opens a file with its loader, as the preview does before a copy.
bool openWithLoader(MeshLoaderBase* loader, const QString& path)
{
    const int code = loader->load(path, nullptr);
    delete static_cast<Model*>(loader->result);
    loader->result = nullptr;
    return code >= 0;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void addSphereModel()
{
    Model* model = new Model(QStringLiteral("/models/ball.stl"));
    const MeshGenerators::TriangleList triangles = MeshGenerators::sphere(6, 8, 12, QVector3D(0, 0, 6));
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        model->_m_mesh.addTriangle(triangles[i], triangles[i + 1], triangles[i + 2]);
    model->finishMeshUpdate(false, false);
    ModelSet::getInstance()->addModel(model);
}

} // namespace

// Every file the registry can write, saved (or an opened one written again)
// onto a disk without room: the write fails, says that the disk is full and
// where, and leaves the older file at the target and nothing else beside it.
class TestSavesOnFullDisk : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fullDiskIsNamed_data();
    void fullDiskIsNamed();

private:
    QTemporaryDir roomy;
    SlicedSphere sphere;
};

void TestSavesOnFullDisk::initTestCase()
{
    sphere.setUp();
    QVERIFY(sphere.job->sliceDataValid);
    const int layers = sphere.job->layerCount();
    sphere.scene.preview->editPrintSummary([layers](PrintSummary& s) {
        s.layerHeight = 0.4;
        s.totalLayer = layers;
        s.normalExposureTime = 2;
        s.bottomLayerExposureTime = 20;
        s.bottomLayerCount = 3;
    });
    CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    machine->layerHeight = 0.4;
    // A printer of the cxdlp family; no other format reads the flag.
    machine->isZIDUV = true;
    QdtConverter::setLibraryPath(QStringLiteral(CONTOURPACK_LIBRARY_PATH));
    QdtConverter::setMessageSink([](const QString&, const QString&) {});
    addSphereModel();
}

void TestSavesOnFullDisk::fullDiskIsNamed_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("mode");
    MeshLoaderProxy* registry = MeshLoaderProxy::getInstance();
    QStringList suffixes;
    for (MeshLoaderBase* loader : registry->loaders())
        for (const QString& suffix : loader->suffixList)
            if (!suffixes.contains(suffix))
                suffixes.append(suffix);
    QVERIFY(!suffixes.isEmpty());
    for (const QString& suffix : suffixes)
        for (const char* mode : {"save", "copy"})
            QTest::addRow("%s %s", qPrintable(suffix), mode) << suffix << QString::fromLatin1(mode);
}

void TestSavesOnFullDisk::fullDiskIsNamed()
{
    QFETCH(QString, suffix);
    QFETCH(QString, mode);
    const QString name = QStringLiteral("full.") + suffix;
    MeshLoaderBase* loader = MeshLoaderProxy::getInstance()->loaderForPath(name);
    QVERIFY(loader);
    // Only a format that writes this scene's file on a disk with room is a
    // writer of the suffix; a copy writes again the file it opened.
    const QString saved = roomy.filePath(name);
    SaveOutcome written = runWrite(loader, QStringLiteral("save"), saved);
    if (written.code < 0 || !QFileInfo(saved).isFile())
        QSKIP(qPrintable(QStringLiteral("no file of this suffix is written: %1").arg(written.text)));
    if (mode == QLatin1String("copy")) {
        if (!openWithLoader(loader, saved))
            QSKIP("the saved file does not open again");
        const QString copied = roomy.filePath(QStringLiteral("copied.") + suffix);
        written = runWrite(loader, mode, copied);
        if (written.code < 0 || !QFileInfo(copied).isFile())
            QSKIP(qPrintable(QStringLiteral("an opened file of this suffix is not written again: %1").arg(written.text)));
    }

    SmallDisk disk;
    if (!disk.mounted())
        QSKIP("this process may not mount a small disk");
    const QString path = disk.filePath(name);
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older file");
    }
    QVERIFY(disk.fill());
    const SaveOutcome full = runWrite(loader, mode, path);
    QVERIFY2(full.code < 0, qPrintable(QStringLiteral("code %1").arg(full.code)));
    QVERIFY2(full.text.contains(QStringLiteral("disk is full")), qPrintable(full.text));
    QVERIFY2(full.text.contains(QDir::toNativeSeparators(disk.path())), qPrintable(full.text));
    QCOMPARE(contentOf(path), QByteArray("older file"));
    QCOMPARE(QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({".filler", name}));
}

QTEST_MAIN(TestSavesOnFullDisk)
#include "tst_SavesOnFullDisk.moc"
