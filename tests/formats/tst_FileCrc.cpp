/*
 * Compares CRC-32 sums of buffers and files with zlib's, follows a sum through being appended to a
 * file and read back, and checks the byte order and bounds of a record's fields.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

#include "formats/FileCrc.h"
#include "formats/ZelDlpRecord.h"

class TestFileCrc : public QObject
{
    Q_OBJECT
private slots:
    void matchesZlib_data();
    void matchesZlib();
    void footerRoundTrip();
    void missingFileGivesZero();
    void recordFieldsAreLittleEndian();
};

void TestFileCrc::matchesZlib_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("one piece") << 999;
    QTest::newRow("pieces") << 2501;
    QTest::newRow("several reads") << 200001;
}

void TestFileCrc::matchesZlib()
{
    QFETCH(int, size);
    QByteArray data(size, '\0');
    // The bytes vary with their position, so a piece that is dropped or taken out of order can
    // show in the sum.
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 131) ^ (i >> 3));
    QTemporaryDir dir;
    const QString path = dir.filePath("f.bin");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();
    const uLong expected = crc32(0L, reinterpret_cast<const Bytef*>(data.constData()), uInt(size));
    QCOMPARE(FileCrc::ofBuffer(data), uint32_t(expected));
    QCOMPARE(FileCrc::wholeFile(path), uint32_t(expected));
}

void TestFileCrc::footerRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("f.bin");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("123456789");
    f.close();
    QVERIFY(FileCrc::appendFooter(path));
    uint32_t footer = 0;
    QVERIFY(FileCrc::readFooter(path, footer));
    QCOMPARE(footer, 0xCBF43926u); // the check value of CRC-32
    // The footer covers the bytes before it, so this sum leaves out the last four and must equal
    // the stored one.
    QCOMPARE(FileCrc::withoutFooter(path), footer);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll().right(4), QByteArray("\x26\x39\xF4\xCB", 4));
}

void TestFileCrc::missingFileGivesZero()
{
    // An empty file also sums to 0, so the value alone does not tell it from a missing one;
    // appendFooter reports failure by its result.
    QCOMPARE(FileCrc::wholeFile("/nonexistent/x.bin"), 0u);
    QVERIFY(!FileCrc::appendFooter("/nonexistent/x.bin"));
}

void TestFileCrc::recordFieldsAreLittleEndian()
{
    ZelDlpRecord r(16);
    r.setU32(0, 0x12FD0019u);
    r.setU16(4, 0xBEEF);
    r.setF32(8, 1.0f);
    // Offsets 14 to 17 run past the 16 bytes: the write changes nothing, reading there gives 0 and
    // the record does not grow.
    r.setU32(14, 5); // does not fit: ignored
    QCOMPARE(r.data().left(4), QByteArray("\x19\x00\xFD\x12", 4));
    QCOMPARE(r.data().mid(4, 2), QByteArray("\xEF\xBE", 2));
    QCOMPARE(r.data().mid(8, 4), QByteArray("\x00\x00\x80\x3F", 4));
    QCOMPARE(r.u32(14), 0u);
    QCOMPARE(r.f32(8), 1.0f);
    QCOMPARE(r.data().size(), 16);
}

QTEST_APPLESS_MAIN(TestFileCrc)
#include "tst_FileCrc.moc"
