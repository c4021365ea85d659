/*
 * Checks how cxdlp files are recognised and how their trailing checksum is computed, appended and
 * verified, along with the byte-order helpers. Small files are assembled in memory from a common
 * head, written to a temporary directory and passed to CxdlpCheck by path. The magic text and
 * version word decide which trailer is expected: in the files tested here, version 2 ends in an
 * XOR sum and versions 3 and 4 in a CRC. The error codes are part of what is checked, since they
 * tell an unreadable file, an unknown magic and a wrong checksum apart.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "formats/CxdlpByteOrder.h"
#include "formats/CxdlpCheck.h"

namespace {

// A file head as the cxdlp writers start it: a 4-byte length, the magic text
// and its terminating zero, then the big-endian version word.
QByteArray headWith(const QByteArray& magic, int version)
{
    // The count is always 9, which fits eight letters and a zero. With a shorter magic it also
    // covers bytes behind the zero, so the reader has to stop at the zero.
    QByteArray head("\x00\x00\x00\x09", 4);
    head += magic;
    head.append('\0');
    head.append(char(version >> 8)).append(char(version & 0xFF));
    head += QByteArray("payload of the file", 19);
    return head;
}

// Uses one fixed name, so a second call in the same directory replaces the first file. The QFile
// closes on return, which flushes the bytes before the path is used. A failure gives a null path.
QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath("f.cxdlp");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened looks the same as an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

uint8_t xorOf(const QByteArray& bytes)
{
    uint8_t sum = 0;
    for (char c : bytes)
        sum ^= uint8_t(c);
    return sum;
}

} // namespace

class TestCxdlpCheck : public QObject
{
    Q_OBJECT
private slots:
    void trailerCrcValues();
    void probe_data();
    void probe();
    void crcTrailerRoundTrip_data();
    void crcTrailerRoundTrip();
    void changedByteFailsCheck();
    void xorTrailerForms_data();
    void xorTrailerForms();
    void unknownMagicFailsProbe();
    void appendOnEmptyFile();
    void appendRefusesEmptyPath();
    void missingFileCannotBeRead();
    void byteOrderHelpers();
};

void TestCxdlpCheck::trailerCrcValues()
{
    // This is CRC-32 with a start value of 0 and no final inversion. The common form gives
    // 0x352441C2 for "abc", so a library function cannot simply take its place.
    QCOMPARE(CxdlpCheck::trailerCrc(0, "abc", 3), 0xCA6598D0u);
    // Without a final inversion, no input leaves the start value unchanged.
    QCOMPARE(CxdlpCheck::trailerCrc(0, "", 0), 0u);
    // Chunked input continues the same value.
    QCOMPARE(CxdlpCheck::trailerCrc(CxdlpCheck::trailerCrc(0, "a", 1), "bc", 2), 0xCA6598D0u);
    // The table itself is that of the usual reflected CRC-32 polynomial.
    QCOMPARE(CxdlpCheck::crcTable()[1], 0x77073096u);
}

void TestCxdlpCheck::probe_data()
{
    QTest::addColumn<QByteArray>("magic");
    QTest::addColumn<int>("versionWord");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("kind");
    QTest::newRow("MKSDLP") << QByteArray("MKSDLP") << 3 << 0 << 0;
    QTest::newRow("CXSW3D") << QByteArray("CXSW3D") << 3 << 0 << 0;
    QTest::newRow("CXSW3D3") << QByteArray("CXSW3D3") << 3 << 0 << 1;
    // For this magic the version word 3 is not passed on: the reported version is 0.
    QTest::newRow("CXSW3DV3") << QByteArray("CXSW3DV3") << 3 << 0 << 1;
    // The same magic changes kind with its version: 2 gives kind 1, while 3 and above give kind 2.
    QTest::newRow("CXSW3DV2 v2") << QByteArray("CXSW3DV2") << 2 << 2 << 1;
    QTest::newRow("CXSW3DV2 v3") << QByteArray("CXSW3DV2") << 3 << 3 << 2;
    QTest::newRow("CXSW3DV2 v4") << QByteArray("CXSW3DV2") << 4 << 4 << 2;
    QTest::newRow("CXLINEV2 v1") << QByteArray("CXLINEV2") << 1 << 1 << 2;
    // Both bytes of the word count, high byte first. Read in the other order it would be 0x0201.
    QTest::newRow("CXSW3DV2 0x0102") << QByteArray("CXSW3DV2") << 0x0102 << 0x0102 << 2;
}

void TestCxdlpCheck::probe()
{
    QFETCH(QByteArray, magic);
    QFETCH(int, versionWord);
    QFETCH(int, version);
    QFETCH(int, kind);
    // Short magic texts end earlier: keep the version word at bytes 13 and 14.
    QByteArray bytes = headWith("CXSW3DV2", versionWord);
    // Overwrites exactly the nine bytes of magic and zero, so nothing behind them moves. "MKSDLP"
    // is filled up with three zeros.
    bytes.replace(4, 9, magic + QByteArray(9 - magic.size(), '\0'));
    QTemporaryDir dir;
    QString readMagic;
    // No row expects -1, so a value the probe failed to set would be noticed.
    int readVersion = -1;
    int readKind = -1;
    QCOMPARE(CxdlpCheck::getFileVersionInfo(writeFile(dir, bytes), readMagic, readVersion, readKind), 0);
    QCOMPARE(readMagic, QString::fromLatin1(magic));
    QCOMPARE(readVersion, version);
    QCOMPARE(readKind, kind);
}

void TestCxdlpCheck::crcTrailerRoundTrip_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("payload");
    QTest::newRow("v3 short") << 3 << 10;
    QTest::newRow("v4 over several chunks") << 4 << 3000;
}

void TestCxdlpCheck::crcTrailerRoundTrip()
{
    QFETCH(int, version);
    QFETCH(int, payload);
    QByteArray bytes = headWith("CXSW3DV2", version);
    // The bytes change from one to the next, so chunks that were skipped or taken twice would
    // alter the checksum.
    for (int i = 0; i < payload; ++i)
        bytes.append(char(i * 7 + 3));
    QTemporaryDir dir;
    const QString path = writeFile(dir, bytes);
    QCOMPARE(CxdlpCheck::appendFileCrc(path), 0);
    const QByteArray written = readFile(path);
    QCOMPARE(written.size(), bytes.size() + 4);
    // Computed in one call over the bytes in memory, as a reference for the value appendFileCrc
    // gets by reading the file.
    const uint32_t crc = CxdlpCheck::trailerCrc(0, bytes.constData(), bytes.size());
    const char bigEndian[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
    QCOMPARE(written.right(4), QByteArray(bigEndian, 4));
    QCOMPARE(CxdlpCheck::verifyFileCrc(path), 0);
    QCOMPARE(CxdlpCheck::checkFileIntegrity(path), 0);
}

void TestCxdlpCheck::changedByteFailsCheck()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, headWith("CXSW3DV2", 3));
    QCOMPARE(CxdlpCheck::appendFileCrc(path), 0);
    QByteArray bytes = readFile(path);
    // The head is 15 bytes long, so byte 20 is in the payload. The version stays 3 and the CRC
    // check is still the one applied.
    bytes[20] = char(bytes[20] ^ 0x10);
    QCOMPARE(CxdlpCheck::checkFileIntegrity(writeFile(dir, bytes)), -5);
}

void TestCxdlpCheck::xorTrailerForms_data()
{
    QTest::addColumn<QByteArray>("trailer");
    QTest::addColumn<bool>("passes");
    // The sum is 0xFF, or 255, and three ways of storing it in four big-endian bytes are accepted:
    // 255 itself, the byte widened as a signed -1, and 256 - 255 = 1.
    QTest::newRow("unsigned byte") << QByteArray("\x00\x00\x00\xFF", 4) << true;
    QTest::newRow("sign-extended") << QByteArray("\xFF\xFF\xFF\xFF", 4) << true;
    QTest::newRow("256 - u") << QByteArray("\x00\x00\x00\x01", 4) << true;
    QTest::newRow("wrong") << QByteArray("\x00\x00\x00\x02", 4) << false;
}

void TestCxdlpCheck::xorTrailerForms()
{
    QFETCH(QByteArray, trailer);
    QFETCH(bool, passes);
    QByteArray bytes = headWith("CXSW3DV2", 2);
    // A sum XORed with itself is zero, so appending the sum ^ 0xFF leaves 0xFF: 0x2A would be
    // followed by 0xD5. A sum with its top bit set is what makes the signed form differ from the
    // unsigned one.
    bytes.append(char(xorOf(bytes) ^ 0xFF)); // makes the sum 0xFF
    QCOMPARE(xorOf(bytes), uint8_t(0xFF));
    QTemporaryDir dir;
    // The trailer is added after the sum was taken and is not part of it.
    QCOMPARE(CxdlpCheck::checkFileIntegrity(writeFile(dir, bytes + trailer)), passes ? 0 : -5);
}

void TestCxdlpCheck::unknownMagicFailsProbe()
{
    QTemporaryDir dir;
    QString magic;
    int version = 0;
    int kind = 0;
    const QString path = writeFile(dir, headWith("CXSW4D", 3));
    QCOMPARE(CxdlpCheck::getFileVersionInfo(path, magic, version, kind), -4);
    // The integrity check folds the probe's -4 into its own -1.
    QCOMPARE(CxdlpCheck::checkFileIntegrity(path), -1);
    // Eleven letters without a zero: compared as those eleven and not known.
    const QString longPath = writeFile(dir, QByteArray("\x00\x00\x00\x0B", 4) + "CXSW3DV2XYZ" + "tail");
    // The text begins with the known "CXSW3DV2", so comparing only a prefix would wrongly accept
    // it.
    QCOMPARE(CxdlpCheck::getFileVersionInfo(longPath, magic, version, kind), -4);
    // The magic is handed back even though the probe fails.
    QCOMPARE(magic, QStringLiteral("CXSW3DV2XYZ"));
}

void TestCxdlpCheck::appendOnEmptyFile()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QByteArray());
    QCOMPARE(CxdlpCheck::appendFileCrc(path), 0);
    // The checksum of no bytes is 0, so the file becomes four zero bytes and not an error.
    QCOMPARE(readFile(path), QByteArray(4, '\0'));
}

void TestCxdlpCheck::appendRefusesEmptyPath()
{
    QCOMPARE(CxdlpCheck::appendFileCrc(QString()), -1);
    // A path that cannot be opened is told apart from an empty one, which gives -1.
    QCOMPARE(CxdlpCheck::appendFileCrc("/nonexistent/dir/f.cxdlp"), -2);
}

void TestCxdlpCheck::missingFileCannotBeRead()
{
    QString magic;
    int version = 0;
    int kind = 0;
    QCOMPARE(CxdlpCheck::getFileVersionInfo("/nonexistent/f.cxdlp", magic, version, kind), -2);
    QCOMPARE(CxdlpCheck::verifyFileCrc("/nonexistent/f.cxdlp"), -2);
    QCOMPARE(CxdlpCheck::verifyFileXor("/nonexistent/f.cxdlp"), -2);
    // Here a missing file gives the same -1 as an unknown magic. The calls above report -2.
    QCOMPARE(CxdlpCheck::checkFileIntegrity("/nonexistent/f.cxdlp"), -1);
}

void TestCxdlpCheck::byteOrderHelpers()
{
    QCOMPARE(cxdlp::byteOrderJudge(), Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? cxdlp::HostLittleEndian
                                                                      : cxdlp::HostBigEndian);
    QByteArray odd("abcde");
    cxdlp::changeByteOrder(odd.data(), odd.size());
    // With an odd length the middle byte stays in place.
    QCOMPARE(odd, QByteArray("edcba"));
    QByteArray one("a");
    cxdlp::changeByteOrder(one.data(), 1);
    QCOMPARE(one, QByteArray("a"));

    QByteArray bits("\x01\x80\x0F", 3);
    reverseBitsAndBytes(bits.data(), bits.size());
    // The byte order and the bits in each byte are both reversed: 0F comes first as F0, 80 becomes
    // 01, and 01 comes last as 80.
    QCOMPARE(bits, QByteArray("\xF0\x01\x80", 3));
    QByteArray single("\x83", 1); // 1000 0011 -> 1100 0001
    reverseBitsAndBytes(single.data(), 1);
    QCOMPARE(single, QByteArray("\xC1", 1));

    QCOMPARE(swapBytes32(0x12345678u), 0x78563412u);
}

// Runs without an application object, since nothing here needs an event loop or a GUI.
QTEST_APPLESS_MAIN(TestCxdlpCheck)
#include "tst_CxdlpCheck.moc"
