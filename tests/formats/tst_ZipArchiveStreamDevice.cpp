#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "common/FileSizeLimit.h"
#include "formats/ZipArchiveStreamDevice.h"

#include <cerrno>

namespace {
// One write of the archive: `size` bytes at `at`, or at the end for -1.
struct Write
{
    qint64 at = -1;
    qint64 size = 0;
};
using Writes = QVector<Write>;

QByteArray pattern(qint64 size, quint32 seed)
{
    QByteArray data(int(size), Qt::Uninitialized);
    for (char& c : data) {
        seed = seed * 1664525u + 1013904223u;
        c = char(seed >> 24);
    }
    return data;
}

// Entries as the archive writes them: a header, the data in pieces of
// 64 KB, then the header's sizes patched and the write going on at the end.
Writes entries(int count, qint64 dataBytes)
{
    Writes writes;
    qint64 end = 0;
    for (int i = 0; i < count; ++i) {
        const qint64 header = end;
        writes.push_back({-1, 40});
        for (qint64 left = dataBytes; left > 0; left -= 65536)
            writes.push_back({-1, std::min<qint64>(left, 65536)});
        writes.push_back({header + 14, 12});
        end += 40 + dataBytes;
    }
    return writes;
}
} // namespace

Q_DECLARE_METATYPE(Writes)

// The device the zip archive writes into: every byte lands where it was
// written, in the order it was written, however far behind the thread that
// writes them is, and a failed write is told.
class TestZipArchiveStreamDevice : public QObject
{
    Q_OBJECT
private slots:
    void bytesLandWhereTheyWereWritten_data();
    void bytesLandWhereTheyWereWritten();
    void failedWriteIsTold();
};

void TestZipArchiveStreamDevice::bytesLandWhereTheyWereWritten_data()
{
    QTest::addColumn<Writes>("writes");
    QTest::newRow("small entries, headers patched while gathered") << entries(40, 3000);
    QTest::newRow("entries larger than what is gathered at once") << entries(6, 300 * 1024);
    QTest::newRow("megabytes past a sync of what was written") << entries(200, 30 * 1024);
    QTest::newRow("one write larger than what is gathered at once") << Writes{{-1, 1 << 20}, {10, 5}};
    // A patch that begins in bytes handed over already and ends in the
    // gathered ones, then one across both again, and the last piece short.
    QTest::newRow("patches across handed-over and gathered bytes")
        << Writes{{-1, 262144}, {-1, 1000}, {262100, 100}, {262000, 2000}, {-1, 7}};
    QTest::newRow("nothing written") << Writes{};
}

void TestZipArchiveStreamDevice::bytesLandWhereTheyWereWritten()
{
    QFETCH(Writes, writes);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("archive")));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray expected;
    {
        ZipArchiveStreamDevice device(file.handle());
        QVERIFY(device.start());
        quint32 seed = 1;
        for (const Write& w : writes) {
            const qint64 at = w.at < 0 ? expected.size() : w.at;
            const QByteArray bytes = pattern(w.size, seed++);
            QVERIFY(device.seek(at));
            QCOMPARE(device.write(bytes), w.size);
            if (at + w.size > expected.size())
                expected.resize(int(at + w.size));
            expected.replace(int(at), bytes.size(), bytes);
            QCOMPARE(device.size(), qint64(expected.size()));
        }
        QVERIFY(device.finish());
        QCOMPARE(device.failedErrno(), 0);
    }
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    QCOMPARE(written.size(), expected.size());
    QVERIFY(written == expected);
}

// Past the file size limit every write fails as on a full disk: writes
// after it may still be taken, but finish() tells the failure and its
// errno.
void TestZipArchiveStreamDevice::failedWriteIsTold()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("archive")));
    QVERIFY(file.open(QIODevice::ReadWrite));
    ZipArchiveStreamDevice device(file.handle());
    QVERIFY(device.start());
    FileSizeLimit limit(64 * 1024);
    const QByteArray bytes = pattern(65536, 7);
    for (int i = 0; i < 16; ++i)
        device.write(bytes);
    QVERIFY(!device.finish());
    QCOMPARE(device.failedErrno(), EFBIG);
}

QTEST_GUILESS_MAIN(TestZipArchiveStreamDevice)
#include "tst_ZipArchiveStreamDevice.moc"
