#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "formats/SliceFileOutput.h"

namespace {
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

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
    void failureKeepsOlderFile_data();
    void failureKeepsOlderFile();
    void unopenableTemporaryFileFails();
};

void TestSliceFileOutput::commitReplacesOlderFile()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("part.zeldlp"));
    writeFile(target, "old");
    SliceFileOutput out(target);
    QVERIFY(out.open());
    QCOMPARE(out.temporaryPath(), target + QStringLiteral(".tmp"));
    out.file().write("new file");
    QVERIFY(out.commit());
    QCOMPARE(contentOf(target), QByteArray("new file"));
    QVERIFY(!QFile::exists(out.temporaryPath()));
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
        SliceFileOutput out(target);
        QVERIFY(out.open());
        out.file().write("partial");
        if (how == QLatin1String("mark")) {
            out.markFailed();
            QVERIFY(!out.commit());
        } else if (how == QLatin1String("discard")) {
            out.discard();
        }
    }
    QCOMPARE(contentOf(target), QByteArray("old"));
    QVERIFY(!QFile::exists(target + QStringLiteral(".tmp")));
}

void TestSliceFileOutput::unopenableTemporaryFileFails()
{
    QTemporaryDir dir;
    SliceFileOutput out(dir.filePath(QStringLiteral("missing/part.phz")));
    QVERIFY(!out.open());
    QVERIFY(!out.commit());
}

QTEST_GUILESS_MAIN(TestSliceFileOutput)
#include "tst_SliceFileOutput.moc"
