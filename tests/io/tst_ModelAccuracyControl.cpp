/*
 * Checks when a chosen file becomes a model in the shared ModelSet: the CAD and glTF names must be
 * held as pending with the accuracy window flagged open, while an STL file must load without it.
 * Each test builds its own ModelAccuracyControl, but ModelSet and JobSequence are process-wide, so
 * model counts are compared with one taken before the call. writeStl() supplies the one real file;
 * the held names are not created on disk.
 */
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include "common/PatientWaits.h"
#include <QTest>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "io/ModelAccuracyControl.h"
#include "io/STLMesh.h"
#include "jobs/JobSequence.h"
#include "support/MeshGenerators.h"

namespace {
QString writeStl(const QTemporaryDir& dir, const QString& name)
{
    Model model{QString()};
    const MeshGenerators::TriangleList triangles = MeshGenerators::sphere(3, 3, 6);
    // Three entries in a row make one triangle. Writing the test as i + 2 < size() skips an
    // incomplete last triple and also holds for an empty list, where an unsigned size() - 2 would
    // wrap round.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        model._m_mesh.addTriangle(triangles[i], triangles[i + 1], triangles[i + 2]);
    model._m_mesh.finishBuilding();
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    if (!STLMesh::writeHeader(file, quint32(model._m_mesh.indexCount() / 3))
        || !STLMesh::writeTriangles(file, model._m_mesh, 0, 0, 0))
        return QString();
    // The QFile closes as it leaves scope, so the data is flushed before the caller opens the
    // path.
    return path;
}

bool accuracyJobsDone()
{
    // qWaitFor() keeps the event loop turning, so results queued for this thread still arrive
    // while the jobs finish; it gives false on timeout.
    return QTest::qWaitFor([] { return JobSequence::getInstance()->isIdle(); }, kPatientWaitMs);
}
} // namespace

class TestModelAccuracyControl : public QObject
{
    Q_OBJECT
private slots:
    void cadFileWaitsForTheAccuracyWindow_data();
    void cadFileWaitsForTheAccuracyWindow();
    void otherFilesOpenAtOnce();
    void writesAlwaysNotify();

private:
    QTemporaryDir dir;
};

void TestModelAccuracyControl::cadFileWaitsForTheAccuracyWindow_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("step") << "bracket.step";
    QTest::newRow("capitals") << "BRACKET.X_T";
    QTest::newRow("gltf") << "scene.gltf";
}

void TestModelAccuracyControl::cadFileWaitsForTheAccuracyWindow()
{
    QFETCH(QString, name);
    ModelAccuracyControl control;
    QSignalSpy opened(&control, &ModelAccuracyControl::winOpenFlag_Notify);
    const int before = ModelSet::getInstance()->count();
    control.loadFileManager(dir.filePath(name));
    QVERIFY(control.getWinOpenFlag());
    QCOMPARE(opened.count(), 1);
    QCOMPARE(control.pendingFiles(), QStringList{dir.filePath(name)});
    // Wait before counting: a load started by mistake would add its model only later, and an early
    // count would miss it.
    QVERIFY(accuracyJobsDone());
    QCOMPARE(ModelSet::getInstance()->count(), before);
}

void TestModelAccuracyControl::otherFilesOpenAtOnce()
{
    ModelAccuracyControl control;
    const int before = ModelSet::getInstance()->count();
    control.loadFileManager(writeStl(dir, "ball.stl"));
    QVERIFY(!control.getWinOpenFlag());
    QVERIFY(control.pendingFiles().isEmpty());
    // The load may end after loadFileManager() returned, so the count is polled instead of read
    // once.
    QTRY_COMPARE(ModelSet::getInstance()->count(), before + 1);
    QCOMPARE(ModelSet::getInstance()->models().back()->_m_name, dir.filePath("ball.stl"));
}

void TestModelAccuracyControl::writesAlwaysNotify()
{
    ModelAccuracyControl control;
    QSignalSpy changed(&control, &ModelAccuracyControl::chordalDeflection_Notify);
    control.setChordalDeflection(0.05);
    // The same value again must notify again, so an early return for an unchanged value in the
    // setter would break this test.
    control.setChordalDeflection(0.05);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(control.getChordalDeflection(), 0.05);
}

QTEST_MAIN(TestModelAccuracyControl)
#include "tst_ModelAccuracyControl.moc"
