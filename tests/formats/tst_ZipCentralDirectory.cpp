#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include "formats/ZipCentralDirectory.h"
#include "formats/ZipImageArchive.h"

#include <functional>

#include "support/ByteDamage.h"

namespace {

// The end record's position: the last "PK\5\6" of the archive.
int endRecordAt(const QByteArray& archive)
{
    return archive.lastIndexOf(QByteArray("PK\x05\x06", 4));
}

void putU16(QByteArray& bytes, int at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

void putU32(QByteArray& bytes, int at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// The first entry header of the directory.
int firstEntryAt(const QByteArray& archive)
{
    return int(qFromLittleEndian<quint32>(archive.constData() + endRecordAt(archive) + 16));
}

} // namespace

// Archives go to the zip library only with a central directory that the
// file holds: sizes and counts of a damaged one are refused beforehand.
class TestZipCentralDirectory : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void directories_data();
    void directories();
    void fuzzedArchiveIsNoArchive();

private:
    QTemporaryDir dir;
    QByteArray whole;
};

void TestZipCentralDirectory::initTestCase()
{
    const QString path = dir.filePath(QStringLiteral("whole.zip"));
    QVector<ZipImageArchive::Entry> entries{{QStringLiteral("run.gcode"), QString(), ";totalLayer:1\n"},
                                            {QStringLiteral("1.png"), QString(), QByteArray(300, 'p'), true}};
    QString error;
    QVERIFY2(ZipImageArchive::write(entries, path, 1, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    whole = file.readAll();
    QVERIFY(endRecordAt(whole) > 0);
}

void TestZipCentralDirectory::directories_data()
{
    using Damage = std::function<void(QByteArray&)>;
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<bool>("isWhole");
    QTest::newRow("as written") << Damage([](QByteArray&) {}) << true;
    // Bytes in front of an archive (a self-extracting one) move it as a
    // whole; the library reads such archives too.
    QTest::newRow("bytes in front") << Damage([](QByteArray& b) { b.prepend(QByteArray(100, 'x')); }) << true;
    QTest::newRow("with a comment") << Damage([](QByteArray& b) {
        putU16(b, endRecordAt(b) + 20, 5);
        b.append("notes");
    }) << true;
    QTest::newRow("empty") << Damage([](QByteArray& b) { b.clear(); }) << false;
    QTest::newRow("no end record") << Damage([](QByteArray& b) { b.chop(22); }) << false;
    QTest::newRow("directory longer than the file")
        << Damage([](QByteArray& b) { putU32(b, endRecordAt(b) + 12, 0x7FFFFFF0u); }) << false;
    QTest::newRow("directory after the end record")
        << Damage([](QByteArray& b) { putU32(b, endRecordAt(b) + 16, quint32(b.size())); }) << false;
    QTest::newRow("more entries than fit")
        << Damage([](QByteArray& b) { putU16(b, endRecordAt(b) + 10, 0xFFFE); }) << false;
    // The fuzzed archive's damage: the library walked such an extra field
    // two bytes at a time far past the directory.
    QTest::newRow("extra field past the directory")
        << Damage([](QByteArray& b) { putU16(b, firstEntryAt(b) + 30, 0xFFFF); }) << false;
    QTest::newRow("entry signature changed") << Damage([](QByteArray& b) { b[firstEntryAt(b)] = 'Q'; }) << false;
    QTest::newRow("split over disks") << Damage([](QByteArray& b) { putU16(b, endRecordAt(b) + 4, 1); }) << false;
    QTest::newRow("zip64 without its record")
        << Damage([](QByteArray& b) { putU32(b, endRecordAt(b) + 12, 0xFFFFFFFFu); }) << false;
}

void TestZipCentralDirectory::directories()
{
    QFETCH(std::function<void(QByteArray&)>, damage);
    QFETCH(bool, isWhole);
    QByteArray bytes = whole;
    damage(bytes);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QCOMPARE(ZipCentralDirectory::isWhole(buffer), isWhole);
    const QString path = dir.filePath(QStringLiteral("damaged.zip"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    QCOMPARE(ZipCentralDirectory::isWhole(path), isWhole);
    if (!isWhole) {
        QVERIFY(!ZipImageArchive::isArchive(path));
        QString error;
        QVERIFY(!ZipImageArchive::extract(path, dir.path(), ZipImageArchive::Limits(), &error));
    }
}

// 1294 bytes the fuzz target found: the zip library took seconds to open it.
void TestZipCentralDirectory::fuzzedArchiveIsNoArchive()
{
    const QString path = QStringLiteral(VOLMIRAX_FIXTURES "/damaged/entry-past-directory.zip");
    QVERIFY(!ZipCentralDirectory::isWhole(path));
    QVERIFY(!ZipImageArchive::isArchive(path));
}

QTEST_GUILESS_MAIN(TestZipCentralDirectory)
#include "tst_ZipCentralDirectory.moc"
