/*
 * Saves a one-model scene through MeshLoaderProxy to a range of paths, then checks both the
 * reported outcome and what is on disk. The scene is built once, before the first row, and both
 * tests save through saveNow, which turns the proxy's finished signal into a return value. Refused
 * targets are tried while acting as another user, because a super-user is not held back by folder
 * modes. Link and lock cases come from SaveTargetCases, which is handed saveNow as a callback.
 */
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "common/ActingAsNobody.h"
#include "common/SaveTargetCases.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "io/FileRequestOutcome.h"
#include "io/MeshLoaderProxy.h"
#include "support/IoScene.h"
#include "support/MeshGenerators.h"

#include <climits>

#include <unistd.h>

// A project saved where the user typed it: written there when it can be,
// and otherwise a message that says what stands in the way, with whatever
// was there before left as it was.
class TestProjectSaveTargets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void refusedTargetSaysWhy_data();
    void refusedTargetSaysWhy();
    void targetAsUsersPointIt_data();
    void targetAsUsersPointIt();

private:
    // Shared by every row, so files written by one row are still there in the next; a refused row
    // needs a target name no other row writes.
    QTemporaryDir dir;
};

namespace {
FileRequestOutcome saveNow(const QString& path)
{
    // The spy keeps signal arguments as QVariants, so the type is registered before the spy is
    // made.
    qRegisterMetaType<FileRequestOutcome>();
    MeshLoaderProxy* registry = MeshLoaderProxy::getInstance();
    QSignalSpy finished(registry, &MeshLoaderProxy::requestFinished);
    const quint64 ticket = registry->newTicket();
    // No event loop runs here, so the signal has to arrive while save() is still running. A
    // negative return or no signal gives a default outcome.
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

void TestProjectSaveTargets::refusedTargetSaysWhy_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason"); // empty: written
    QTest::newRow("a writable folder") << "ok/plate.volmirax" << "";
    QTest::newRow("a folder that is not there") << "gone/plate.volmirax" << "does not exist";
    QTest::newRow("a folder deep down that is not there") << "gone/too/plate.volmirax" << "does not exist";
    QTest::newRow("a file where the folder would be") << "taken/plate.volmirax" << "is a file, not a folder";
    QTest::newRow("the name of a folder") << "ok/folder.volmirax" << "is a folder";
    QTest::newRow("a folder that takes no file") << "locked/plate.volmirax" << "does not take new files";
    // Names count bytes (most folders take 255): a Chinese letter is three.
    long longest = ::pathconf(QFile::encodeName(QDir::tempPath()).constData(), _PC_NAME_MAX);
    // pathconf gives -1 when it fails or the folder sets no limit.
    if (longest <= 0)
        longest = NAME_MAX;
    const QString suffix = QStringLiteral(".volmirax");
    // With a limit of 255 and the 9-byte suffix, this is 246 letters, 255 bytes in all; the next
    // row has 247 and comes to 256.
    QTest::newRow("a name as long as the folder takes")
        << "ok/" + QString(int(longest) - suffix.size(), 'n') + suffix << "";
    QTest::newRow("a name one byte longer") << "ok/" + QString(int(longest) + 1 - suffix.size(), 'n') + suffix
                                            << "is too long";
    // With 255: 85 letters of three bytes plus the suffix make 264 bytes, though only 94
    // characters.
    QTest::newRow("a short name in many bytes")
        << "ok/" + QString(int(longest) / 3, QChar(0x6A21)) + suffix << "is too long";
}

void TestProjectSaveTargets::refusedTargetSaysWhy()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    // Runs again for each row; mkpath also succeeds when the folder exists.
    QDir().mkpath(dir.filePath(QStringLiteral("ok/folder.volmirax")));
    QFile taken(dir.filePath(QStringLiteral("taken")));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.close();
    const QString path = dir.filePath(target);
    // Its owner took the right to write away; the save runs as a user whom
    // the modes bind.
    const QFile::Permissions everyone = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther | QFile::WriteOwner
                                        | QFile::WriteGroup | QFile::WriteOther | QFile::ExeOwner | QFile::ExeGroup
                                        | QFile::ExeOther;
    const QString locked = dir.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(locked));
    // QTemporaryDir makes its folder for the owner alone, so it is opened up or the other user
    // could not reach the targets inside.
    QVERIFY(QFile::setPermissions(dir.path(), everyone));
    QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("ok")), everyone));
    // The execute bits stay, so the folder can still be entered and only creating files in it
    // fails.
    QVERIFY(QFile::setPermissions(locked, everyone & ~(QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)));
    FileRequestOutcome outcome;
    {
        // Lives only for this block, so the checks below run after it is gone.
        ActingAsNobody nobody;
        if (!nobody.acting())
            QSKIP("this process cannot act as a user without the super-user's rights");
        outcome = saveNow(path);
    }
    QCOMPARE(outcome.path, path);
    if (reason.isEmpty()) {
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText));
        QVERIFY(QFileInfo(path).size() > 0);
        return;
    }
    QVERIFY(outcome.resultCode < 0);
    QVERIFY2(outcome.errorText.contains(reason), qPrintable(outcome.errorText));
    // Either name will do: for "gone/too/plate.volmirax" that is "too" or "plate.volmirax".
    QVERIFY2(outcome.errorText.contains(QDir::toNativeSeparators(QFileInfo(path).dir().dirName()))
                 || outcome.errorText.contains(QFileInfo(path).fileName()),
             qPrintable(outcome.errorText));
    // Asks for a file rather than mere existence, since "ok/folder.volmirax" is there as a folder.
    QVERIFY(!QFileInfo(path).isFile());
}

void TestProjectSaveTargets::targetAsUsersPointIt_data()
{
    SaveTargetCases::addRows();
}

// A link is followed and stays a link; a file or folder its owner locked is
// left as it was.
void TestProjectSaveTargets::targetAsUsersPointIt()
{
    // Saved once to a plain path to learn what this scene's project contains, then removed before
    // the cases run.
    const QString reference = dir.filePath(QStringLiteral("reference.volmirax"));
    QVERIFY(saveNow(reference).succeeded());
    const QByteArray fresh = SaveTargetCases::contentOf(reference);
    QFile::remove(reference);
    SaveTargetCases::check([](const QString& path) { return saveNow(path).succeeded(); }, fresh,
                           QStringLiteral("volmirax"));
}

QTEST_MAIN(TestProjectSaveTargets)
#include "tst_ProjectSaveTargets.moc"
