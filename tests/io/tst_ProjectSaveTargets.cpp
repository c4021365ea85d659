#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "io/FileRequestOutcome.h"
#include "io/MeshLoaderProxy.h"
#include "support/IoScene.h"
#include "support/MeshGenerators.h"

// A project saved where the user typed it: written there when it can be,
// and otherwise a message that says what stands in the way, with whatever
// was there before left as it was.
class TestProjectSaveTargets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void refusedTargetSaysWhy_data();
    void refusedTargetSaysWhy();

private:
    QString readOnlyFolder_();
    QTemporaryDir dir;
};

namespace {
FileRequestOutcome saveNow(const QString& path)
{
    qRegisterMetaType<FileRequestOutcome>();
    MeshLoaderProxy* registry = MeshLoaderProxy::getInstance();
    QSignalSpy finished(registry, &MeshLoaderProxy::requestFinished);
    const quint64 ticket = registry->newTicket();
    if (registry->save(path, false, true, ticket) < 0 || finished.isEmpty())
        return {};
    return finished.last().at(0).value<FileRequestOutcome>();
}
} // namespace

void TestProjectSaveTargets::initTestCase()
{
    ioscene::clearScene();
    ioscene::wholeProjectSaves();
    Model* model = new Model(QStringLiteral("/scans/ball.stl"));
    const MeshGenerators::TriangleList t = MeshGenerators::sphere(5.0f, 6, 8);
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        model->_m_mesh.addTriangle(t[i], t[i + 1], t[i + 2]);
    model->finishMeshUpdate(false, false);
    ModelSet::getInstance()->addModel(model);
}

void TestProjectSaveTargets::cleanupTestCase()
{
    QFile::setPermissions(dir.filePath(QStringLiteral("locked")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A folder that takes no new file: its write permission off, or, where
// that does not stop this process (an administrator), the kernel's own
// read-only tree.
QString TestProjectSaveTargets::readOnlyFolder_()
{
    const QString locked = dir.filePath(QStringLiteral("locked"));
    QDir().mkpath(locked);
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile probe(locked + QStringLiteral("/probe"));
    if (!probe.open(QIODevice::WriteOnly))
        return locked;
    probe.remove();
    return QStringLiteral("/sys");
}

void TestProjectSaveTargets::refusedTargetSaysWhy_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason"); // empty: written
    QTest::newRow("a writable folder") << "ok/plate.volmirax" << "";
    QTest::newRow("a folder that is not there") << "gone/plate.volmirax" << "does not exist";
    QTest::newRow("a folder deep down that is not there") << "gone/too/plate.volmirax" << "does not exist";
    QTest::newRow("a file where the folder would be") << "taken/plate.volmirax" << "is a file, not a folder";
    QTest::newRow("the name of a folder") << "ok/folder.volmirax" << "is a folder";
    QTest::newRow("a folder that takes no file") << "@locked/plate.volmirax" << "does not take new files";
}

void TestProjectSaveTargets::refusedTargetSaysWhy()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    QDir().mkpath(dir.filePath(QStringLiteral("ok/folder.volmirax")));
    QFile taken(dir.filePath(QStringLiteral("taken")));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.close();
    const QString path =
        target.startsWith('@') ? readOnlyFolder_() + target.mid(target.indexOf('/')) : dir.filePath(target);

    const FileRequestOutcome outcome = saveNow(path);
    QCOMPARE(outcome.path, path);
    if (reason.isEmpty()) {
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText));
        QVERIFY(QFileInfo(path).size() > 0);
        return;
    }
    QVERIFY(outcome.resultCode < 0);
    QVERIFY2(outcome.errorText.contains(reason), qPrintable(outcome.errorText));
    QVERIFY2(outcome.errorText.contains(QDir::toNativeSeparators(QFileInfo(path).dir().dirName()))
                 || outcome.errorText.contains(QFileInfo(path).fileName()),
             qPrintable(outcome.errorText));
    QVERIFY(!QFileInfo(path).isFile());
}

QTEST_MAIN(TestProjectSaveTargets)
#include "tst_ProjectSaveTargets.moc"
