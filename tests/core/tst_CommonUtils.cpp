/*
 * Tests free helper functions for paths, number parsing, link texts, a shared flag byte, folder
 * removal and turning text into outlines. The table-driven tests take their rows from the matching
 * _data slot, which QTest runs first. The folder tests build real trees inside a QTemporaryDir,
 * which deletes what is left when it goes out of scope.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/CommonUtils.h"
#include "core/ContourTracer.h"

class TestCommonUtils : public QObject
{
    Q_OBJECT
private slots:
    void dirOfPath_data();
    void dirOfPath();
    void numberAfterKey_data();
    void numberAfterKey();
    void linkTextWrapsBracedWords();
    void successTextLinksFolder();
    void partialLoadFlagIsOneByte();
    void removeDirDeletesTree();
    void removeDirKeepsLinkTargetsAndParents();
    void removeDirEdgeCases();
    void textBecomesOutlines();
};

void TestCommonUtils::dirOfPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("dir");
    QTest::newRow("slashes") << "C:/dir/file.stl" << "C:/dir";
    QTest::newRow("backslashes") << "C:\\dir\\file.stl" << "C:\\dir";
    // A backslash counts as a separator just when the path has no slash, so the cut falls at the
    // slash although the backslash comes later.
    QTest::newRow("slash wins over later backslash") << "a/b\\c" << "a";
    QTest::newRow("no separator") << "file.stl" << "";
}

void TestCommonUtils::dirOfPath()
{
    QFETCH(QString, path);
    QFETCH(QString, dir);
    // The leading :: is needed because the test slot has the same name and would hide the free
    // function inside the class.
    QCOMPARE(::dirOfPath(path), dir);
}

void TestCommonUtils::numberAfterKey_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("key");
    QTest::addColumn<float>("expected");
    QTest::newRow("Z in G1") << "G1 Z12.5 F300" << "Z" << 12.5f;
    QTest::newRow("absent key") << "G1 Z12.5 F300" << "E" << 7.0f;
    QTest::newRow("negative") << "X-3.2Y4" << "X" << -3.2f;
    QTest::newRow("trailing dot") << "F1500." << "F" << 1500.0f;
    // A key that is found but has no readable number after it gives 0. The fallback, 7 in this
    // test, is for a key that is absent.
    QTest::newRow("nothing after key") << "Z" << "Z" << 0.0f;
    QTest::newRow("malformed") << "Z1-2" << "Z" << 0.0f;
    QTest::newRow("empty key reads from start") << "42abc" << "" << 42.0f;
    QTest::newRow("key is case-sensitive") << "z5" << "Z" << 7.0f;
}

void TestCommonUtils::numberAfterKey()
{
    QFETCH(QString, line);
    QFETCH(QString, key);
    QFETCH(float, expected);
    QCOMPARE(::numberAfterKey(line, key, 7.0f), expected);
}

void TestCommonUtils::linkTextWrapsBracedWords()
{
    QCOMPARE(makeLinkText("Saved, {open} it", "/tmp/x"),
             QString("Saved, <a href=\"/tmp/x\" style='color:\"#4eaeee\"'>open</a> it"));
    QCOMPARE(makeLinkText("no link", "/tmp/x"), QString("no link"));
}

void TestCommonUtils::successTextLinksFolder()
{
    QCOMPARE(writeSuccessText("/out"),
             QString("Write successfully,<a href=\"/out\" style='color:\"#4eaeee\"'>open the "
                     "folder</a>"));
}

void TestCommonUtils::partialLoadFlagIsOneByte()
{
    char* flag = partialLoadFlag();
    QVERIFY(flag);
    QCOMPARE(*flag, char(0));
    *flag = 1;
    // The same byte, compared as an address: it holds no terminated text.
    QCOMPARE(static_cast<const void*>(partialLoadFlag()), static_cast<const void*>(flag));
    // The write through the first pointer shows up in a new call, so callers share one byte. The
    // test sets it back to 0 because it lives on after the test.
    QCOMPARE(*partialLoadFlag(), char(1));
    *flag = 0;
}

// QVERIFY returns from the function it stands in, so this helper has to return void. The file is
// flushed and closed by the QFile destructor.
static void writeFile(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

void TestCommonUtils::removeDirDeletesTree()
{
    QTemporaryDir tmp;
    const QString root = tmp.path() + "/tree";
    QVERIFY(QDir().mkpath(root + "/a/b"));
    writeFile(root + "/f.txt");
    writeFile(root + "/a/.hidden");
    writeFile(root + "/a/b/g.txt");
    // The link's target does not exist, so QFileInfo::exists is false for it. A removal that skips
    // such entries would leave the folder non-empty and fail.
    QVERIFY(QFile::link(root + "/missing", root + "/a/broken"));
    QVERIFY(removeDirRecursively(root));
    QVERIFY(!QFileInfo::exists(root));
}

void TestCommonUtils::removeDirKeepsLinkTargetsAndParents()
{
    QTemporaryDir tmp;
    const QString outside = tmp.path() + "/outside";
    QVERIFY(QDir().mkpath(outside));
    writeFile(outside + "/keep.txt");
    const QString parent = tmp.path() + "/parent";
    const QString root = parent + "/tree";
    QVERIFY(QDir().mkpath(root));
    // Following this link while deleting would take keep.txt with it, so the link itself must go
    // and not what it points to.
    QVERIFY(QFile::link(outside, root + "/dirlink"));
    QVERIFY(QFile::link(outside + "/keep.txt", root + "/filelink"));

    QVERIFY(removeDirRecursively(root));
    QVERIFY(!QFileInfo::exists(root));
    QVERIFY(QFileInfo::exists(outside + "/keep.txt"));
    // The parent became empty but was not asked for.
    QVERIFY(QFileInfo(parent).isDir());
}

void TestCommonUtils::removeDirEdgeCases()
{
    // A null path is refused, while a folder that does not exist counts as removed.
    QVERIFY(!removeDirRecursively(QString()));
    QTemporaryDir tmp;
    QVERIFY(removeDirRecursively(tmp.path() + "/never-there"));
}

void TestCommonUtils::textBecomesOutlines()
{
    QVector<TracedContour> outlines;
    // An entry put in beforehand shows that the outlines are appended and the list is not cleared.
    outlines.append(TracedContour());
    textToOutlines("L", outlines);
    // The existing entry stays, then the frame of the white picture, then
    // the outline of the glyph.
    QVERIFY(outlines.size() >= 3);
    QCOMPARE(outlines[1].value, 1);
    QCOMPARE(outlines[2].value, 0);
    // An outline is closed by repeating its first point at the end. More than 4 points therefore
    // means more than a triangle.
    QCOMPARE(outlines[2].points.first(), outlines[2].points.last());
    QVERIFY(outlines[2].points.size() > 4);
}

// Drawing text needs fonts and so a GUI application object, which the guiless variant does not
// create.
QTEST_MAIN(TestCommonUtils)
#include "tst_CommonUtils.moc"
