/*
 * Checks how a slice file reaches its target: written under a temporary name in the same folder
 * and put in place by commit(). The tests open an output, write through file(), end it by
 * committing, discarding, marking it failed or letting it go, and then compare what the folder
 * holds. Others look at leftovers of killed saves, very long names, permissions and a full disk.
 * The last two tests run one set of target cases through this class and through QSaveFile.
 */
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include "common/SaveTargetCases.h"
#include "common/SmallDisk.h"
#include "core/DiskSpace.h"
#include "core/SliceFileOutput.h"

#include <QDir>

#include <sys/stat.h>

namespace {
// A file that cannot be opened gives a text of its own, so a comparison tells it from an empty
// file.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The file is closed when the helper returns, which flushes the data before a test goes on to read
// or replace it.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}
} // namespace

// A save writes a temporary file and replaces the target only after
// checked success; the user's older file survives every failure.
class TestSliceFileOutput : public QObject
{
    Q_OBJECT
private slots:
    void commitReplacesOlderFile();
    void commitReplacesAnyKindOfTarget_data();
    void commitReplacesAnyKindOfTarget();
    void failureKeepsOlderFile_data();
    void failureKeepsOlderFile();
    void unopenableTemporaryFileFails();
    void eachSaveTakesAFreshName();
    void leftoverOfAKilledSaveGoesWithTheNextSave();
    void usersFilesBesideTheTargetStay_data();
    void usersFilesBesideTheTargetStay();
    void namesAsLongAsTheFolderTakes_data();
    void namesAsLongAsTheFolderTakes();
    void targetKeepsItsPermissions();
    void fullDiskIsNotedWithItsFolder();
    void targetAsUsersPointIt_data();
    void targetAsUsersPointIt();
    void wholeFileSaveAgrees_data();
    void wholeFileSaveAgrees();
};

void TestSliceFileOutput::commitReplacesOlderFile()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("part.zeldlp"));
    writeFile(target, "old");
    SliceFileOutput out(target);
    QVERIFY(out.open());
    // The temporary file has to share the target's folder, since a rename replaces a file in one
    // step only within one file system.
    QCOMPARE(QFileInfo(out.temporaryPath()).absolutePath(), QFileInfo(target).absolutePath());
    QCOMPARE(SliceFileOutput::temporaryFilesOf(target), QStringList{out.temporaryPath()});
    // Writebacks started on the way, the last one perhaps still running.
    out.file().write("new ");
    out.startWriteback();
    out.file().write("file");
    out.startWriteback();
    QVERIFY(out.commit());
    QCOMPARE(contentOf(target), QByteArray("new file"));
    // The output still knows its temporary path after the commit, but nothing is left under that
    // name.
    QVERIFY(!QFile::exists(out.temporaryPath()));
}

// A large older file is held open across the rename and freed afterwards;
// a pipe at the target must not hold the commit up.
void TestSliceFileOutput::commitReplacesAnyKindOfTarget_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("small file") << QStringLiteral("small");
    QTest::newRow("large file") << QStringLiteral("large");
    QTest::newRow("pipe") << QStringLiteral("pipe");
}

void TestSliceFileOutput::commitReplacesAnyKindOfTarget()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("plate.zip"));
    // Opening a pipe normally waits for someone at its other end, so a commit that opened the old
    // target in the plain way would hang here. The large file has 3 << 20 bytes, which is 3 MiB,
    // the small one 10.
    if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    else
        writeFile(target, QByteArray(kind == QLatin1String("large") ? 3 << 20 : 10, 'o'));
    SliceFileOutput out(target);
    QVERIFY(out.open());
    out.file().write("new");
    QVERIFY(out.commit());
    QCOMPARE(contentOf(target), QByteArray("new"));
    QVERIFY(SliceFileOutput::temporaryFilesOf(target).isEmpty());
}

void TestSliceFileOutput::failureKeepsOlderFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("write failed") << QStringLiteral("mark");
    QTest::newRow("cancelled") << QStringLiteral("discard");
    QTest::newRow("abandoned") << QStringLiteral("destroy");
}

void TestSliceFileOutput::failureKeepsOlderFile()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("part.vxr"));
    writeFile(target, "old");
    {
        // The block ends the output's life before the checks: in the "destroy" row neither branch
        // below runs, and the destructor alone has to remove the temporary file.
        SliceFileOutput out(target);
        QVERIFY(out.open());
        out.file().write("partial");
        out.startWriteback();
        if (how == QLatin1String("mark")) {
            // The write itself went well; the mark alone must make commit() refuse.
            out.markFailed();
            QVERIFY(!out.commit());
        } else if (how == QLatin1String("discard")) {
            out.discard();
        }
    }
    QCOMPARE(contentOf(target), QByteArray("old"));
    QVERIFY(SliceFileOutput::temporaryFilesOf(target).isEmpty());
}

void TestSliceFileOutput::unopenableTemporaryFileFails()
{
    QTemporaryDir dir;
    // The folder "missing" does not exist, so no temporary file can be made in it. A commit after
    // the failed open has to report failure too.
    SliceFileOutput out(dir.filePath(QStringLiteral("missing/part.phz")));
    QVERIFY(!out.open());
    QVERIFY(!out.commit());
}

void TestSliceFileOutput::eachSaveTakesAFreshName()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("part.zip"));
    // A file of the user's under the name saves once wrote to.
    writeFile(target + QStringLiteral(".tmp"), "mine");
    // Two saves to one target are open at once. Each needs its own temporary file, or their data
    // would mix; the one that commits last decides the content.
    SliceFileOutput first(target), second(target);
    QVERIFY(first.open());
    QVERIFY(second.open());
    QVERIFY(first.temporaryPath() != second.temporaryPath());
    first.file().write("first");
    second.file().write("second");
    QVERIFY(first.commit());
    QVERIFY(second.commit());
    QCOMPARE(contentOf(target), QByteArray("second"));
    QCOMPARE(contentOf(target + QStringLiteral(".tmp")), QByteArray("mine"));
    QVERIFY(SliceFileOutput::temporaryFilesOf(target).isEmpty());
}

void TestSliceFileOutput::leftoverOfAKilledSaveGoesWithTheNextSave()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("part.cxdlp"));
    writeFile(target, "old");
    // What a killed save leaves: its temporary file, which no save holds.
    QString leftover;
    {
        // This output only lends a real temporary name. It removes its file on the way out, and
        // the write below puts one back that no save holds.
        SliceFileOutput killed(target);
        QVERIFY(killed.open());
        leftover = killed.temporaryPath();
    }
    writeFile(leftover, QByteArray(4096, 'x'));
    // A save still running in another window holds its file.
    SliceFileOutput running(target);
    QVERIFY(running.open());
    // Leftovers go as soon as the next save opens, before it has written or committed anything.
    QVERIFY(!QFile::exists(leftover));
    // With a save still running, a new leftover is laid down: the next open has to remove this one
    // and spare the file that is held.
    writeFile(leftover, QByteArray(4096, 'x'));
    SliceFileOutput next(target);
    QVERIFY(next.open());
    QVERIFY(!QFile::exists(leftover));
    QVERIFY(QFile::exists(running.temporaryPath()));
    // Files of other targets and other names stay.
    const QString other = QString(leftover).replace(QStringLiteral("part.cxdlp"), QStringLiteral("part.cxdlp2"));
    // This name begins with the target's whole name, so a search by that beginning alone would
    // wrongly take it for a leftover of part.cxdlp.
    writeFile(other, "other");
    next.discard();
    SliceFileOutput again(target);
    QVERIFY(again.open());
    QVERIFY(QFile::exists(other));
    // None of the saves here was committed, so the target still has its first content.
    QCOMPARE(contentOf(target), QByteArray("old"));
}

void TestSliceFileOutput::usersFilesBesideTheTargetStay_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a word of six letters") << QStringLiteral("part.goo.backup.tmp");
    QTest::newRow("six letters and digits") << QStringLiteral("part.goo.Ab12Cd.tmp");
    QTest::newRow("the target's name and .tmp") << QStringLiteral("part.goo.tmp");
}

// Files a user keeps beside the target, named like a save's temporary file,
// are no leftovers of a save: the next save leaves them as they were.
void TestSliceFileOutput::usersFilesBesideTheTargetStay()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("part.goo"));
    writeFile(dir.filePath(name), "mine");
    SliceFileOutput out(target);
    QVERIFY(out.open());
    out.file().write("new");
    QVERIFY(out.commit());
    QCOMPARE(contentOf(target), QByteArray("new"));
    QCOMPARE(contentOf(dir.filePath(name)), QByteArray("mine"));
    // The full listing, hidden files included, shows that nothing else stayed behind. Sorted by
    // name, part.goo comes first because the other names begin with it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{"part.goo", name}));
}

void TestSliceFileOutput::namesAsLongAsTheFolderTakes_data()
{
    QTest::addColumn<QString>("piece");
    QTest::newRow("letters") << QStringLiteral("a");
    QTest::newRow("blanks and two-byte letters") << QStringLiteral("W\u00fc son ");
    QTest::newRow("three-byte letters") << QStringLiteral("\u6a21\u578b");
    // This letter takes four bytes in UTF-8 and two units in a QString, so a name shortened at the
    // wrong place would split it.
    QTest::newRow("letters beyond the basic plane") << QStringLiteral("\U0001F600");
}

// A name of the most bytes the folder takes is saved like any other, and
// a killed save's leftover under it goes with the next save.
void TestSliceFileOutput::namesAsLongAsTheFolderTakes()
{
    QFETCH(QString, piece);
    QTemporaryDir dir;
    QString name;
    // The limit counts bytes, not letters. With "a" the loop ends at 251 letters plus the 4 bytes
    // of ".goo", exactly 255; with the four-byte letter it ends at 62 of them, 252 bytes in all,
    // as one more would make 256.
    while ((name + piece + QStringLiteral(".goo")).toUtf8().size() <= 255)
        name += piece;
    name += QStringLiteral(".goo");
    const QString target = dir.filePath(name);
    QString leftover;
    {
        SliceFileOutput killed(target);
        QVERIFY(killed.open());
        leftover = killed.temporaryPath();
        // The temporary name has to fit the same limit, even where the target's own name already
        // uses all of it.
        QVERIFY(QFile::encodeName(QFileInfo(leftover).fileName()).size() <= 255);
    }
    writeFile(leftover, "left");
    SliceFileOutput out(target);
    QVERIFY(out.open());
    out.file().write("new");
    QVERIFY(out.commit());
    QCOMPARE(contentOf(target), QByteArray("new"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

void TestSliceFileOutput::targetKeepsItsPermissions()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("private.goo"));
    writeFile(target, "old");
    // Narrower than what a new file usually gets, so the check fails if the new file merely keeps
    // its default rights.
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    QVERIFY(QFile::setPermissions(target, ownerOnly));
    SliceFileOutput out(target);
    QVERIFY(out.open());
    out.file().write("new");
    QVERIFY(out.commit());
    // Qt also reports what the current user may do, in separate flags. They are masked out so that
    // the owner, group and other rights are compared alone.
    QCOMPARE(QFile::permissions(target) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), ownerOnly);
}

// A save that runs out of room keeps the older file and leaves a note of
// the full disk's folder for the message; a failure with room left does not.
void TestSliceFileOutput::fullDiskIsNotedWithItsFolder()
{
    SmallDisk disk;
    if (!disk.mounted())
        QSKIP("this process may not mount a small disk");
    const QString target = disk.filePath(QStringLiteral("part.vxr"));
    writeFile(target, "old");
    // Called for its effect: a note left from earlier would otherwise turn up in the check after
    // the first save.
    DiskSpace::takeFullFolder();
    {
        SliceFileOutput out(target);
        QVERIFY(out.open());
        // A failure while the disk still has room: the save fails, but no full folder may be
        // noted.
        out.markFailed();
        QVERIFY(!out.commit());
    }
    QVERIFY(DiskSpace::takeFullFolder().isEmpty());

    // The disk is filled after the older file was written, so that there is something to lose.
    QVERIFY(disk.fill());
    QVERIFY(DiskSpace::isFull(target));
    {
        SliceFileOutput out(target);
        QVERIFY(out.open());
        // The result of write() is not looked at: whether the 64 KiB fail here or when buffered
        // data is flushed, commit() has to report it.
        out.file().write(QByteArray(64 * 1024, 'y'));
        QVERIFY(!out.commit());
    }
    QCOMPARE(contentOf(target), QByteArray("old"));
    QVERIFY(SliceFileOutput::temporaryFilesOf(target).isEmpty());
    // The note is in the form shown to users, with the platform's separators, and goes into the
    // message as it is.
    const QString folder = DiskSpace::takeFullFolder();
    QCOMPARE(folder, QDir::toNativeSeparators(disk.path()));
    QVERIFY(DiskSpace::fullDiskText(folder).contains(folder));
    QVERIFY(DiskSpace::fullDiskText(folder).contains(QStringLiteral("disk is full")));
}

void TestSliceFileOutput::targetAsUsersPointIt_data()
{
    SaveTargetCases::addRows();
}

void TestSliceFileOutput::targetAsUsersPointIt()
{
    SaveTargetCases::check(
        [](const QString& path) {
            SliceFileOutput out(path);
            // A target that cannot be opened counts as a failed save, the same answer a refused
            // commit() gives.
            if (!out.open())
                return false;
            out.file().write("new");
            return out.commit();
        },
        "new");
}

void TestSliceFileOutput::wholeFileSaveAgrees_data()
{
    SaveTargetCases::addRows();
}

// Meshes and projects are saved whole through QSaveFile; they meet the
// same targets alike.
void TestSliceFileOutput::wholeFileSaveAgrees()
{
    SaveTargetCases::check(
        [](const QString& path) {
            QSaveFile file(path);
            // finishSave() is reached only with an open file, and is told whether all three bytes
            // of "new" were taken, so a short write is not passed on as success.
            return file.open(QIODevice::WriteOnly) && DiskSpace::finishSave(file, file.write("new") == 3);
        },
        "new");
}

QTEST_GUILESS_MAIN(TestSliceFileOutput)
#include "tst_SliceFileOutput.moc"
