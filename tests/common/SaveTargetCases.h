#pragma once

#include "common/ActingAsNobody.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// The targets a save meets as users point it: a plain file, one its owner
// made read-only, a symbolic link (to a file, to a read-only one, to a file
// not made yet), a file in a folder that may not be written. The save runs
// as a user without the super-user's rights. A save that may not replace
// the file fails and leaves it as it was; a link stays a link and its file
// gets the new content; no other file is left in the folder either way.
namespace SaveTargetCases {

inline void addRows()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("replaces");
    QTest::newRow("plain file") << QStringLiteral("plain") << true;
    QTest::newRow("read-only file") << QStringLiteral("read-only") << false;
    QTest::newRow("link to a file") << QStringLiteral("link") << true;
    QTest::newRow("link to a read-only file") << QStringLiteral("link read-only") << false;
    QTest::newRow("link to a file not made yet") << QStringLiteral("dangling link") << true;
    QTest::newRow("file in a read-only folder") << QStringLiteral("read-only folder") << false;
}

inline QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline QSet<QString> namesIn(const QString& folder)
{
    QSet<QString> names;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names.insert(it.next());
    return names;
}

// Sets up the kind of target named by the row, then runs save(path given
// to the save) as the unprivileged user and checks the outcome. What the
// save writes passes isFresh; an existing file holds "old" before. The
// files' names end in suffix.
inline void checkWritten(const std::function<bool(const QString&)>& save,
                         const std::function<bool(const QByteArray&)>& isFresh, const QString& suffix)
{
    QFETCH(QString, kind);
    QFETCH(bool, replaces);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("models"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/plate.") + suffix;
    const QString given =
        kind.contains(QLatin1String("link")) ? dir.filePath(QStringLiteral("shortcut.") + suffix) : file;
    if (kind != QLatin1String("dangling link")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    if (given != file)
        QVERIFY(QFile::link(QStringLiteral("models/plate.") + suffix, given));
    const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions everyone = readable | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther
                                        | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(dir.path(), everyone));
    QVERIFY(QFile::setPermissions(folder, kind == QLatin1String("read-only folder")
                                              ? readable | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther
                                              : everyone));
    if (QFileInfo::exists(file))
        QVERIFY(QFile::setPermissions(file, kind.contains(QLatin1String("read-only"))
                                                && kind != QLatin1String("read-only folder")
                                            ? readable
                                            : readable | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
    QSet<QString> before = namesIn(dir.path());
    bool saved = false;
    {
        ActingAsNobody nobody;
        if (!nobody.acting())
            QSKIP("this process cannot act as a user without the super-user's rights");
        if (!QFileInfo(dir.path()).isWritable())
            QSKIP("the account without rights cannot reach the test's folder");
        saved = save(given);
    }
    QCOMPARE(saved, replaces);
    if (replaces)
        QVERIFY2(isFresh(contentOf(file)), qPrintable(file));
    else
        QCOMPARE(contentOf(file), QFileInfo::exists(file) ? QByteArray("old") : QByteArray("<missing>"));
    if (given != file)
        QVERIFY(QFileInfo(given).isSymLink());
    if (replaces)
        before.insert(file);
    QCOMPARE(namesIn(dir.path()), before);
}

// As checkWritten, for a save that writes exactly `fresh`.
inline void check(const std::function<bool(const QString&)>& save, const QByteArray& fresh,
                  const QString& suffix = QStringLiteral("out"))
{
    checkWritten(save, [&fresh](const QByteArray& written) { return written == fresh; }, suffix);
}

} // namespace SaveTargetCases
