/*
 * Drives ZipImageArchive through write, extract and its name check, and ZipArchiveStream::pack
 * directly, comparing results byte for byte. Hostile or odd archives are made with QuaZip through
 * buildArchive(), since their names and modes must reach extract() unaltered, while noise()
 * supplies data whose packed size stays close to its real size. Failing writes are provoked by a
 * missing source, a folder as target and a file size limit, and what lies at the target is checked
 * afterwards. The tests share no state: files a test needs lie in temporary folders of its own.
 */
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>

#include "common/FileSizeLimit.h"
#include "support/FileBytes.h"
#include "core/SliceFileOutput.h"
#include "formats/ZipArchiveStream.h"
#include "formats/ZipImageArchive.h"

#include <zlib.h>

using FileBytes::contentOrMissing;

namespace {
struct RawEntry
{
    QString name;
    QByteArray data;
    // A regular file, readable by everyone and writable by its owner. Entries given as just name
    // and data keep this mode.
    quint32 unixMode = 0100644;
};

// An archive with exactly the given entries, names and modes as they stand.
bool buildArchive(const QString& path, const QVector<RawEntry>& entries)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const RawEntry& e : entries) {
        QuaZipNewInfo info(e.name);
        // Zip keeps the Unix mode in the upper 16 bits of the external attributes: 0100644 is
        // 0x81A4, which becomes 0x81A40000. The file type travels in those bits too, so this is
        // what turns an entry into a link or a folder.
        info.externalAttr = e.unixMode << 16;
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::WriteOnly, info))
            return false;
        f.write(e.data);
        // An archive takes one entry at a time, so this one has to be closed before the next is
        // opened.
        f.close();
    }
    zip.close();
    // Asked after close(), because closing writes the central directory and can itself fail.
    return zip.getZipError() == ZIP_OK;
}

// Bytes that deflate cannot shrink, the same for the same seed.
QByteArray noise(int size, quint32 seed)
{
    QByteArray data(size, Qt::Uninitialized);
    for (char& c : data) {
        seed = seed * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods, which deflate could exploit. With seed 0 the first state is 1013904223, or
        // 0x3C6EF35F, and the first byte 0x3C.
        c = char(seed >> 24);
    }
    return data;
}

} // namespace

// The container of the image slice files: what goes in comes out, and an
// archive built to escape its folder or fill the disk is refused.
class TestZipImageArchive : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the private slots in this order. A slot with a twin ending in _data runs once
    // for each row the twin adds, and fetches its values by column name.
    void roundTripPassesUnzipTest();
    void hostileArchivesAreRefused_data();
    void hostileArchivesAreRefused();
    void sizeCapCountsRealBytes();
    void nestedEntriesAreSkipped();
    void failedWriteKeepsTheTarget();
    void writeFailingMidwayKeepsTheTarget_data();
    void writeFailingMidwayKeepsTheTarget();
    void largeArchiveComesBackWhole();
    void packedEntriesInflateBack_data();
    void packedEntriesInflateBack();
    void plainFileNames_data();
    void plainFileNames();
};

void TestZipImageArchive::roundTripPassesUnzipTest()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("in"));
    QDir().mkpath(folder);
    QFile a(folder + QStringLiteral("/a.txt"));
    QVERIFY(a.open(QIODevice::WriteOnly));
    a.write(QByteArray(5000, 'x'));
    a.close();
    QFile picture(folder + QStringLiteral("/c.png"));
    QVERIFY(picture.open(QIODevice::WriteOnly));
    picture.write(QByteArray(3000, 'p'));
    picture.close();
    // Two entries come from files on disk; the two pushed below carry their bytes in memory and
    // leave the path empty. The last one also sets the flag that asks for storing without deflate.
    QVector<ZipImageArchive::Entry> entries = ZipImageArchive::folderEntries(folder);
    entries.push_back({QStringLiteral("b.bin"), QString(), QByteArray("\x01\x02\x03", 3)});
    entries.push_back({QStringLiteral("d.dat"), QString(), QByteArray(2000, 'd'), true});
    // Nobody has made the folder "out" yet, so write() has to create it for the archive.
    const QString archive = dir.filePath(QStringLiteral("out/file.zip"));
    QString error;
    QVERIFY2(ZipImageArchive::write(entries, archive, 1, &error), qPrintable(error));
    QVERIFY(SliceFileOutput::temporaryFilesOf(archive).isEmpty());
    // Pictures are deflated like everything else; only entries asked to be are stored.
    QuaZip zip(archive);
    QVERIFY(zip.open(QuaZip::mdUnzip));
    QHash<QString, int> methods;
    for (const QuaZipFileInfo64& info : zip.getFileInfoList64())
        methods.insert(info.name, info.method);
    // The default of -1 keeps an entry that is absent from the archive apart from a stored one,
    // whose method is 0.
    QCOMPARE(methods.value(QStringLiteral("c.png"), -1), int(Z_DEFLATED));
    QCOMPARE(methods.value(QStringLiteral("d.dat"), -1), 0);
    QCOMPARE(methods.value(QStringLiteral("a.txt"), -1), int(Z_DEFLATED));
    zip.close();

    // An independent reader checks the archive where one is installed; elsewhere this step is left
    // out and the test goes on.
    if (!QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), archive});
        QVERIFY(unzip.waitForFinished());
        QCOMPARE(unzip.exitCode(), 0);
    }
    const QString out = dir.filePath(QStringLiteral("unpacked"));
    QDir().mkpath(out);
    QVERIFY2(ZipImageArchive::extract(archive, out, ZipImageArchive::Limits(), &error), qPrintable(error));
    QCOMPARE(contentOrMissing(out + QStringLiteral("/a.txt")), QByteArray(5000, 'x'));
    QCOMPARE(contentOrMissing(out + QStringLiteral("/b.bin")), QByteArray("\x01\x02\x03", 3));
    QCOMPARE(contentOrMissing(out + QStringLiteral("/c.png")), QByteArray(3000, 'p'));
    QCOMPARE(contentOrMissing(out + QStringLiteral("/d.dat")), QByteArray(2000, 'd'));
}

void TestZipImageArchive::hostileArchivesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<quint32>("mode");
    // From box/inner, both this name and the deep one would resolve to box/escaped.txt, one folder
    // above the target.
    QTest::newRow("parent") << QStringLiteral("../escaped.txt") << quint32(0100644);
    QTest::newRow("deep parent") << QStringLiteral("a/../../escaped.txt") << quint32(0100644);
    QTest::newRow("absolute") << QStringLiteral("/tmp/escaped.txt") << quint32(0100644);
    QTest::newRow("backslash parent") << QStringLiteral("..\\escaped.txt") << quint32(0100644);
    QTest::newRow("drive") << QStringLiteral("C:escaped.txt") << quint32(0100644);
    // The type bits 0120000 mark a symbolic link; its data, /etc/passwd in the test below, would
    // be the link's target.
    QTest::newRow("link") << QStringLiteral("link.png") << quint32(0120777);
}

void TestZipImageArchive::hostileArchivesAreRefused()
{
    QFETCH(QString, name);
    QFETCH(quint32, mode);
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("hostile.zip"));
    // The first entry is harmless, so a refusal can come only from the second.
    QVERIFY(buildArchive(archive, {{QStringLiteral("run.gcode"), "ok"}, {name, "/etc/passwd", mode}}));
    // Two levels below the temporary folder, so that a name climbing out still lands where the
    // checks below can look for it.
    const QString out = dir.filePath(QStringLiteral("box/inner"));
    QDir().mkpath(out);
    QString error;
    QVERIFY(!ZipImageArchive::extract(archive, out, ZipImageArchive::Limits(), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("box/escaped.txt"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("escaped.txt"))));
    QVERIFY(!QFileInfo(out + QStringLiteral("/link.png")).isSymLink());
}

void TestZipImageArchive::sizeCapCountsRealBytes()
{
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("big.zip"));
    // Zeros pack tightly: a small archive that unpacks past the cap.
    QVERIFY(buildArchive(archive, {{QStringLiteral("1.png"), QByteArray(600000, '\0')},
                                   {QStringLiteral("2.png"), QByteArray(600000, '\0')}}));
    // 1200000 bytes of content in under 10000 on disk: a cap that went by the archive's own size
    // would let this pass.
    QVERIFY(QFileInfo(archive).size() < 10000);
    ZipImageArchive::Limits limits;
    limits.maxTotalBytes = 1000000;
    QString error;
    QVERIFY(!ZipImageArchive::extract(archive, dir.path(), limits, &error));
    // Exactly the sum of both entries, 2 * 600000, so the cap is inclusive. Each further attempt
    // unpacks into a fresh folder, where no earlier output can affect it.
    limits.maxTotalBytes = 1200000;
    QTemporaryDir second;
    QVERIFY2(ZipImageArchive::extract(archive, second.path(), limits, &error), qPrintable(error));

    limits.maxEntries = 1;
    QTemporaryDir third;
    QVERIFY(!ZipImageArchive::extract(archive, third.path(), limits, &error));

    // Raised back to the real count, and the total still fits, so the entry cap alone can refuse
    // the archive. It is tried one byte below the entry size and then at exactly that size.
    limits.maxEntries = 2;
    limits.maxEntryBytes = 599999;
    QTemporaryDir fourth;
    QVERIFY(!ZipImageArchive::extract(archive, fourth.path(), limits, &error));
    QCOMPARE(error, QStringLiteral("entry 1.png unpacks too large"));
    limits.maxEntryBytes = 600000;
    QTemporaryDir fifth;
    QVERIFY2(ZipImageArchive::extract(archive, fifth.path(), limits, &error), qPrintable(error));
}

void TestZipImageArchive::nestedEntriesAreSkipped()
{
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("nested.zip"));
    // Unlike a name that climbs out, a plain subfolder does not make extract() fail: it succeeds
    // and leaves those entries out.
    QVERIFY(buildArchive(archive, {{QStringLiteral("sub/"), QByteArray(), 040755},
                                   {QStringLiteral("sub/1.png"), "x"},
                                   {QStringLiteral("run.gcode"), "g"}}));
    QTemporaryDir out;
    QString error;
    QVERIFY2(ZipImageArchive::extract(archive, out.path(), ZipImageArchive::Limits(), &error), qPrintable(error));
    // The listing includes folders, so an empty "sub" left behind would fail here as well.
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"run.gcode"});
}

void TestZipImageArchive::failedWriteKeepsTheTarget()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("old.zip"));
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("older file");
    old.close();
    QString error;
    // The second field names a file to read the data from, and this one does not exist, so the
    // write fails on its input rather than on the target.
    const QVector<ZipImageArchive::Entry> missing{{QStringLiteral("1.png"), dir.filePath("absent.png"), {}}};
    QVERIFY(!ZipImageArchive::write(missing, target, 1, &error));
    QCOMPARE(contentOrMissing(target), QByteArray("older file"));
    QVERIFY(SliceFileOutput::temporaryFilesOf(target).isEmpty());
    // A target that is a folder cannot be replaced.
    const QString folderTarget = dir.filePath(QStringLiteral("folder.zip"));
    // The subfolder keeps the target from being empty, as an empty folder could be removed or
    // replaced more easily.
    QDir().mkpath(folderTarget + QStringLiteral("/inside"));
    QVERIFY(!ZipImageArchive::write({{QStringLiteral("a"), QString(), "a"}}, folderTarget, 1, &error));
    QVERIFY(QFileInfo(folderTarget).isDir());
}

void TestZipImageArchive::writeFailingMidwayKeepsTheTarget_data()
{
    QTest::addColumn<qint64>("bytesShort");
    // Ten stored entries of 700 KB make about 7000 KB, so a limit 3600 KB short stops the write
    // near the middle.
    QTest::newRow("half the archive") << qint64(3600 * 1024);
    QTest::newRow("its very last byte") << qint64(1);
}

// The disk fills while megabytes of entries are being written, long after
// the first ones went in, or only at the last byte: the archive is refused
// and the older file stays.
void TestZipImageArchive::writeFailingMidwayKeepsTheTarget()
{
    QFETCH(qint64, bytesShort);
    QTemporaryDir dir;
    QVector<ZipImageArchive::Entry> entries;
    for (int i = 0; i < 10; ++i)
        entries.push_back({QStringLiteral("%1.png").arg(i), QString(), noise(700 * 1024, quint32(i)), true});
    QString error;
    const QString whole = dir.filePath(QStringLiteral("whole.zip"));
    // A first write without a limit gives the size that the limit below is measured from; the same
    // entries are then written again.
    QVERIFY2(ZipImageArchive::write(entries, whole, 1, &error), qPrintable(error));
    const QString target = dir.filePath(QStringLiteral("old.zip"));
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("older file");
    old.close();
    {
        // The limit is bound to this block, so it is gone before the target is looked at.
        FileSizeLimit limit(rlim_t(QFileInfo(whole).size() - bytesShort));
        QVERIFY(!ZipImageArchive::write(entries, target, 1, &error));
    }
    QVERIFY(!error.isEmpty());
    QCOMPARE(contentOrMissing(target), QByteArray("older file"));
    QVERIFY(SliceFileOutput::temporaryFilesOf(target).isEmpty());
}

// Past a few MB the archive hands its bytes to the disk while entries are
// still added, stored ones and deflated ones: every entry must still come
// back as it went in.
void TestZipImageArchive::largeArchiveComesBackWhole()
{
    QTemporaryDir dir;
    QVector<ZipImageArchive::Entry> entries;
    // Even entries are stored and odd ones deflated. Sizes differ by a byte from one entry to the
    // next, and so do the seeds, so mixed-up entries would not compare equal.
    for (int i = 0; i < 10; ++i)
        entries.push_back({QStringLiteral("%1.png").arg(i), QString(), noise(700 * 1024 + i, quint32(i)), i % 2 == 0});
    const QString archive = dir.filePath(QStringLiteral("large.zip"));
    QString error;
    QVERIFY2(ZipImageArchive::write(entries, archive, 1, &error), qPrintable(error));
    // Guards the test's own premise: noise does not shrink, so the archive stays near 7 MB even
    // with half the entries deflated. A smaller one would not reach the case meant here.
    QVERIFY(QFileInfo(archive).size() > qint64(6) << 20);
    const QString out = dir.filePath(QStringLiteral("unpacked"));
    QDir().mkpath(out);
    QVERIFY2(ZipImageArchive::extract(archive, out, ZipImageArchive::Limits(), &error), qPrintable(error));
    for (const ZipImageArchive::Entry& e : entries)
        QCOMPARE(contentOrMissing(out + QLatin1Char('/') + e.name), e.data);
}

void TestZipImageArchive::packedEntriesInflateBack_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("level");
    const QByteArray noisy = noise(200 * 1024, 7);
    QTest::newRow("empty, fastest") << QByteArray() << 1;
    QTest::newRow("one byte, fastest") << QByteArray("x") << 1;
    // 3 MB of zeros, the opposite extreme to noise: long input, tiny output.
    QTest::newRow("zeros, fastest") << QByteArray(3 << 20, '\0') << 1;
    QTest::newRow("noise, fastest") << noisy << 1;
    QTest::newRow("noise, best") << noisy << 9;
    QTest::newRow("text, best") << QByteArray("layer ").repeated(5000) << 9;
}

// Every level gives a raw deflate stream that inflates to the data, under
// the data's CRC; the fastest one spends no more than a stored copy would.
void TestZipImageArchive::packedEntriesInflateBack()
{
    QFETCH(QByteArray, data);
    QFETCH(int, level);
    const ZipArchiveStream::Packed packed = ZipArchiveStream::pack(data, level);
    QVERIFY2(packed.error.isEmpty(), qPrintable(packed.error));
    // Holds for empty data and for noise too: pack() reports a deflate stream even where deflating
    // gains nothing.
    QVERIFY(packed.deflated);
    QCOMPARE(packed.size, qint64(data.size()));
    QCOMPARE(packed.crc, quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()))));
    // A stored deflate block holds up to 65535 bytes behind a header of about 5, and 400 bytes are
    // left as slack. For 204800 bytes of noise that is 204800 + 5 * 4 + 400 = 205220.
    QVERIFY(packed.bytes.size() <= data.size() + 5 * (data.size() / 65535 + 1) + 400);
    z_stream z{};
    // Negative window bits make zlib expect raw deflate with no header or checksum around it,
    // which is the form zip entries hold; 15 is the largest window.
    QCOMPARE(inflateInit2(&z, -15), Z_OK);
    // One byte more than the data, so there is room to write even for empty data, and a stream
    // that yields too much shows up as a longer result.
    QByteArray back(data.size() + 1, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.bytes.constData()));
    z.avail_in = uInt(packed.bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(back.data());
    z.avail_out = uInt(back.size());
    const int result = inflate(&z, Z_FINISH);
    // Released before the result is compared, because a failing QCOMPARE returns from the function
    // at once. The counters in z stay readable afterwards.
    inflateEnd(&z);
    QCOMPARE(result, Z_STREAM_END);
    // No input may be left over: bytes behind the end of the stream would count towards the
    // entry's packed size.
    QCOMPARE(z.avail_in, uInt(0));
    back.resize(int(z.total_out));
    QCOMPARE(back, data);
}

void TestZipImageArchive::plainFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("png") << QStringLiteral("0001.png") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("dot") << QStringLiteral(".") << false;
    QTest::newRow("dotdot") << QStringLiteral("..") << false;
    QTest::newRow("folder") << QStringLiteral("a/1.png") << false;
    // Refused on every platform, although a backslash separates folders only on Windows.
    QTest::newRow("backslash") << QStringLiteral("a\\1.png") << false;
    QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << false;
}

void TestZipImageArchive::plainFileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(ZipImageArchive::isPlainFileName(name), plain);
}

// Runs the class without a GUI, so no display is needed. The .moc include has to follow because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestZipImageArchive)
#include "tst_ZipImageArchive.moc"
