/*
 * Runs PcInfo against an in-memory settings store and a temporary configuration folder, so the
 * user's own settings stay untouched. The store is installed behind the static settings port
 * before each test and removed after it. Adapters are handed to the constructor as a list or as a
 * function to call later, and the worker counts are checked with given amounts of memory and
 * threads. Only bounds are checked for the live figures, since they differ between machines.
 */
#include "platform/ConfigScrambler.h"
#include "platform/PcInfo.h"
#include "platform/SettingsStorePort.h"

#include <QCryptographicHash>
#include <QDir>
#include <QHash>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

namespace {
// The global settings and a configuration folder of the test's own.
class SettingsStoreDouble : public SettingsStorePort
{
public:
    QString globalValue(const QString& key, const QString& defaultValue) const override
    {
        return values.value(key, defaultValue);
    }
    void setGlobalValue(const QString& key, const QString& value) override { values.insert(key, value); }
    QString configFilePath(const QString& name) const override
    {
        // An empty folder gives an empty path, which stands for an installation with nowhere to
        // keep its file.
        return folder.isEmpty() ? QString() : QDir(folder).filePath(name);
    }

    QHash<QString, QString> values;
    QString folder;
};

GraphicCardInfo card(const QString& name, int videoMB)
{
    GraphicCardInfo c;
    c.name = name;
    c.dedicatedVideoMemoryMB = videoMB;
    return c;
}

// Kept outside any object because the plain function below has none to count in. The test that
// uses it resets it first.
int adapterQueries = 0;

QList<GraphicCardInfo> countedAdapters()
{
    ++adapterQueries;
    return {card("Counted GPU", 256)};
}

// A file that cannot be opened reads as empty, so a caller that needs content has to check for
// that.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class tst_PcInfo : public QObject
{
    Q_OBJECT
private slots:
    void workerCount_data();
    void workerCount();
    void threadWorkerCount_data();
    void threadWorkerCount();
    void liveFigures();
    void init();
    void cleanup();
    void allowedMemoryRatio_data();
    void allowedMemoryRatio();
    void graphicCardPreference();
    void adaptersAreAskedForWhenFirstNeeded();
    void deviceIdIsKeptPerInstallation();
    void machineInfoOfAnotherProcessorIsReplaced();
    void writesNotifyAlsoUnchanged();
    void scramblerUndoesItself_data();
    void scramblerUndoesItself();

private:
    SettingsStoreDouble store;
    QTemporaryDir folder;
};

void tst_PcInfo::init()
{
    // The temporary folder is shared by all tests, so the machine info file of the previous one
    // has to go. The folder is also set again, because a test may have pointed the store elsewhere
    // or cleared it.
    store.values.clear();
    store.folder = folder.path();
    QFile::remove(QDir(folder.path()).filePath(PcInfo::machineInfoFileName));
    SettingsStorePort::install(&store);
}

void tst_PcInfo::cleanup()
{
    SettingsStorePort::install(nullptr);
}

// A stored ratio is held between 0.2 and 1.0. The default of 0.85 counts only when the key is
// missing: text that is no number ends at the lower bound instead.
void tst_PcInfo::allowedMemoryRatio_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<float>("expected");
    QTest::newRow("missing") << QString() << 0.85f;
    QTest::newRow("too low") << "0.1" << 0.2f;
    QTest::newRow("lowest") << "0.2" << 0.2f;
    QTest::newRow("too high") << "1.5" << 1.0f;
    QTest::newRow("not a number") << "much" << 0.2f;
    QTest::newRow("in range") << "0.5" << 0.5f;
}

void tst_PcInfo::allowedMemoryRatio()
{
    QFETCH(QString, stored);
    QFETCH(float, expected);
    // A null string marks the row in which the key must not exist at all.
    if (!stored.isNull())
        store.values.insert("allowedPhysicalMemoryRatio", stored);
    PcInfo info({});
    QCOMPARE(info.getAllowedPhysicalMemoryRatio(), expected);
    // Written as given.
    info.setAllowedPhysicalMemoryRatio(1.5f);
    // The limits apply on reading, not on writing: 1.5 is stored, and 1.0 comes back.
    QCOMPARE(store.values.value("allowedPhysicalMemoryRatio"), QStringLiteral("1.5"));
    QCOMPARE(info.getAllowedPhysicalMemoryRatio(), 1.0f);
}

void tst_PcInfo::graphicCardPreference()
{
    PcInfo info({card("First GPU", 512), card("Second GPU", 2048)});
    QCOMPARE(info.getGraphicCardNames(), (QStringList{"First GPU", "Second GPU"}));
    // Until a pick the first adapter counts; the stored name is not read back.
    store.values.insert("graphicCard", "Second GPU");
    QCOMPARE(info.getCurrentGraphicVideoMemory(), QStringLiteral("512M"));
    // An empty name counts as no pick, so the first adapter is used again.
    info.setCurrentGraphicCard(QString());
    QCOMPARE(info.getCurrentGraphicVideoMemory(), QStringLiteral("512M"));
    info.setCurrentGraphicCard("Second GPU");
    QCOMPARE(info.getCurrentGraphicVideoMemory(), QStringLiteral("2048M"));
    // Names are compared with regard to case. One that matches no adapter is still kept as the
    // current card, but its memory is unknown.
    info.setCurrentGraphicCard("second gpu");
    QCOMPARE(info.getCurrentGraphicVideoMemory(), QStringLiteral("----"));
    QCOMPARE(info.getCurrentGraphicCard(), QStringLiteral("second gpu"));
    PcInfo none({});
    QVERIFY(none.getGraphicCardNames().isEmpty());
    QCOMPARE(none.getCurrentGraphicVideoMemory(), QStringLiteral("----"));
}

// Asking the driver makes a GL context: nothing before the adapters are
// needed asks, and they are asked for once.
void tst_PcInfo::adaptersAreAskedForWhenFirstNeeded()
{
    adapterQueries = 0;
    PcInfo info{PcInfo::AdaptersOnDemand(&countedAdapters)};
    // Neither the device id nor the name of the current card needs the adapter list, so the
    // counter must still be zero after both.
    QVERIFY(!info.getDeviceId().isEmpty());
    QCOMPARE(info.getCurrentGraphicCard(), QString());
    QCOMPARE(adapterQueries, 0);
    QCOMPARE(info.getCurrentGraphicVideoMemory(), QStringLiteral("256M"));
    QCOMPARE(info.getGraphicCardNames(), QStringList{"Counted GPU"});
    info.setCurrentGraphicCard("Counted GPU");
    // The video memory was the first figure to need the list. The names and the pick after it work
    // with the list already fetched.
    QCOMPARE(adapterQueries, 1);
}

void tst_PcInfo::deviceIdIsKeptPerInstallation()
{
    const QString id = PcInfo({}).getDeviceId();
    QVERIFY(QRegularExpression("^[0-9A-F]{32}$").match(id).hasMatch());
    // Each PcInfo here is a new temporary, so the same id can only come from what the first one
    // left in the folder.
    QCOMPARE(PcInfo({}).getDeviceId(), id);
    const QString path = QDir(folder.path()).filePath(PcInfo::machineInfoFileName);
    QByteArray bytes = fileBytes(path);
    QVERIFY(!bytes.isEmpty());
    // An empty identifier is contained in every byte array, so the search says nothing in that
    // case.
    QVERIFY(!bytes.contains(PcInfo::processorIdentifier().toLatin1()) || PcInfo::processorIdentifier().isEmpty());
    // Scrambling is its own inverse, so the same call makes the file readable.
    scrambleConfigBytes(bytes);
    const QStringList parts = QString::fromUtf8(bytes).split('\n');
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts[0], PcInfo::processorIdentifier());
    // A random id, not one read from the hardware: another installation on
    // this very machine is told apart.
    QTemporaryDir other;
    store.folder = other.path();
    QVERIFY(PcInfo({}).getDeviceId() != id);
    // Without a folder to keep it in, every start makes a new one.
    store.folder.clear();
    // With no file between them, two objects made one after the other must already differ.
    QVERIFY(PcInfo({}).getDeviceId() != PcInfo({}).getDeviceId());
}

void tst_PcInfo::machineInfoOfAnotherProcessorIsReplaced()
{
    const QString path = QDir(folder.path()).filePath(PcInfo::machineInfoFileName);
    // A well-formed file whose first line names a different processor, scrambled as PcInfo expects
    // to find it.
    QByteArray bytes = "OTHERPROCESSOR00\nABCDEF";
    scrambleConfigBytes(bytes);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    const QString id = PcInfo({}).getDeviceId();
    // The hash over both foreign lines, joined without the line break, has the same form of 32
    // upper-case hex digits as a device id, so only its value can tell the two apart.
    QVERIFY(id != QString::fromLatin1(
                      QCryptographicHash::hash("OTHERPROCESSOR00ABCDEF", QCryptographicHash::Md5).toHex().toUpper()));
    QByteArray now = fileBytes(path);
    scrambleConfigBytes(now);
    QVERIFY(now.startsWith(PcInfo::processorIdentifier().toUtf8() + '\n'));
    // The replacement is kept: the next object reads the new id instead of making another.
    QCOMPARE(PcInfo({}).getDeviceId(), id);
}

void tst_PcInfo::writesNotifyAlsoUnchanged()
{
    PcInfo info({});
    QVERIFY(info.getIsLinux());
    QVERIFY(!info.getIsWindows() && !info.getIsWindows32() && !info.getIsWindows64() && !info.getIsMacOs());
    QVERIFY(info.getIsFDMSlicerSupport());
    QVERIFY(!info.getIsOstrelSupport() && !info.getIsTrumvaneSupport() && !info.getIsDentalSupport());
    QSignalSpy system(&info, &PcInfo::isSystem_Notify);
    QSignalSpy pro(&info, &PcInfo::isProUIshow_Notify);
    QSignalSpy loaded(&info, &PcInfo::softMainQmlloadedFlag_Notify);
    // Writing the flag's own value back shows that the signal does not depend on a change.
    info.setIsSystem(info.isSystem);
    info.setIsProUIshow(false);
    info.setSoftMainQmlloadedFlag(false);
    QCOMPARE(system.count(), 1);
    QCOMPARE(pro.count(), 1);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(info.getHideAboutInfo(), QStringLiteral("#ABOUT_INFO#"));
    QVERIFY(info.getDeviceType().startsWith(QSysInfo::productType()));
}

void tst_PcInfo::scramblerUndoesItself_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("11") << 11;
    // The first size that has a byte at index 84, which the check of the repeating keys needs.
    QTest::newRow("85") << 85;
    QTest::newRow("1000") << 1000;
}

void tst_PcInfo::scramblerUndoesItself()
{
    QFETCH(int, size);
    QByteArray text(size, '\0');
    for (int i = 0; i < size; ++i)
        text[i] = char('a' + i % 26);
    QByteArray bytes = text;
    scrambleConfigBytes(bytes);
    QCOMPARE(bytes.size(), size);
    // Without any bytes the scrambled text equals the original, so the empty row is left out.
    if (size > 0)
        QVERIFY(bytes != text);
    scrambleConfigBytes(bytes);
    QCOMPARE(bytes, text);
    // The two keys repeat together every 84 bytes.
    QByteArray zeros(size, '\0');
    // With equal input bytes only the position within the keys can make the output differ, so
    // index 84 must give the same byte as index 0.
    scrambleConfigBytes(zeros);
    if (size > 84)
        QCOMPARE(zeros[84], zeros[0]);
}

// The rows lie at the edges of the memory tiers: 1999 MiB gives 2 workers and 2000 gives 3, 7999
// gives 5 and 8000 gives 6. In the last row a pool of 4 threads cuts the 6 down to 4.
void tst_PcInfo::workerCount_data()
{
    QTest::addColumn<int>("memoryMB");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("expected");
    QTest::newRow("1999") << 1999 << 16 << 2;
    QTest::newRow("2000") << 2000 << 16 << 3;
    QTest::newRow("5999") << 5999 << 16 << 4;
    QTest::newRow("7999") << 7999 << 16 << 5;
    QTest::newRow("8000") << 8000 << 16 << 6;
    QTest::newRow("small pool") << 8000 << 4 << 4;
}

void tst_PcInfo::workerCount()
{
    QFETCH(int, memoryMB);
    QFETCH(int, threads);
    QTEST(PcInfo::workerCountForMemory(memoryMB, threads), "expected");
}

void tst_PcInfo::threadWorkerCount_data()
{
    QTest::addColumn<int>("memoryMB");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("expected");
    // The same tiers as workerCountForMemory below 8000 MiB, then no cap of six.
    QTest::newRow("1999") << 1999 << 16 << 2;
    QTest::newRow("7999") << 7999 << 16 << 5;
    QTest::newRow("8000") << 8000 << 16 << 6;
    // Above 8000 MiB the count goes on growing with memory until the threads run out: 20000 MiB
    // gives 12 of 16, and 64000 MiB gives all 16.
    QTest::newRow("20000") << 20000 << 16 << 12;
    QTest::newRow("every thread") << 64000 << 16 << 16;
    QTest::newRow("small pool") << 8000 << 4 << 4;
    // The thread limit wins even below the lowest memory tier of two workers.
    QTest::newRow("one thread") << 8000 << 1 << 1;
    QTest::newRow("memory unknown") << 0 << 16 << 2;
}

void tst_PcInfo::threadWorkerCount()
{
    QFETCH(int, memoryMB);
    QFETCH(int, threads);
    QTEST(PcInfo::threadWorkerCountForMemory(memoryMB, threads), "expected");
}

void tst_PcInfo::liveFigures()
{
    QVERIFY(PcInfo::getSystemPhysicalMemory_MB() > 0);
    QVERIFY(PcInfo::getAvailablePhysicalMemory_MB() <= PcInfo::getSystemPhysicalMemory_MB());
    const int n = PcInfo::computeWorkerCount();
    // This count is capped at six or at the pool size, whichever is smaller. The one below is
    // capped by the pool alone.
    QVERIFY(n >= 1 && n <= std::min(6, QThreadPool::globalInstance()->maxThreadCount()));
    const int all = PcInfo::threadWorkerCount();
    QVERIFY(all >= 1 && all <= QThreadPool::globalInstance()->maxThreadCount());
}

// No GUI application is needed, because the adapters come from lists and a counting function and
// so no GL context is made.
QTEST_GUILESS_MAIN(tst_PcInfo)
#include "tst_PcInfo.moc"
