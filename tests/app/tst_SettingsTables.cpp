/*
 * Checks GlobalPara and DialogManage through their Qt meta-objects, with test rows read from the
 * settings tables at run time, and then checks that a fixture settings file loads the expected
 * values. A table line becomes a Row, the Row becomes test data, and the property is found by its
 * name, so no property has to be named in the round-trip tests. The objects under test are shared
 * singletons: values written for one row are still there for the next, and the tests therefore
 * derive new values from the current one.
 */
#include "../settings/support/SettingsFixture.h"
#include "app/GlobalPara.h"
#include "settings/ConfigSet.h"
#include "ui/DialogManage.h"

#include <QFile>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QtTest>

// The classes generated from the settings tables, checked row by row
// against the tables themselves: a row added to a table is tested at once.
namespace {
// The macro has to be a string literal, as it is joined to the path by literal concatenation. The
// tables are read from the source tree while the test runs.
const char* const kSettingsTable = VOLMIRAX_SOURCE_DIR "/src/settings/GlobalPara.table";
const char* const kDialogTable = VOLMIRAX_SOURCE_DIR "/src/ui/DialogManage.table";
} // namespace

class tst_SettingsTables : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void globalRowRoundTrips_data();
    void globalRowRoundTrips();
    void dialogFlagNotifiesOnEveryWrite_data();
    void dialogFlagNotifiesOnEveryWrite();
    void storedSettingsFileReadsBack_data();
    void storedSettingsFileReadsBack();

private:
    // One table line: five columns parted by white space. A key of "-" means that the value is not
    // stored, and flags of "-" mean none.
    struct Row
    {
        QString name;
        QString type;
        QString defaultValue;
        QString key;
        QStringList flags;
    };
    static QVector<Row> readTable_(const QString& path);
    static void addRows_(const QString& table);
    static QMetaProperty property_(const QObject* object, const QString& name);
    // A value of the type that differs from value.
    static QVariant otherValue_(const QString& type, const QVariant& value);
    // The text the global settings hold for the value, read back as a number
    // where the type is one.
    static QVariant storedValue_(const QString& type, const QString& key);
    // The text a value of the type is stored as: a flag as 1 or 0.
    static QString storedText_(const QString& type, const QVariant& value);
    static void checkPropertyShape_(const QObject* object, const Row& row);

    SettingsFixture fixture;
    // Set in initTestCase. The tests use it to read and change the stored text without going
    // through the properties.
    ConfigSet* store = nullptr;
};

void tst_SettingsTables::initTestCase()
{
    store = fixture.freshStore();
    // readTable_ answers an unreadable or malformed table with an empty list. Failing here stops
    // the run, where otherwise there would be no rows to test and nothing to report.
    QVERIFY(!readTable_(kSettingsTable).isEmpty());
    QVERIFY(!readTable_(kDialogTable).isEmpty());
}

QVector<tst_SettingsTables::Row> tst_SettingsTables::readTable_(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QVector<Row> rows;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList f = line.split(QRegularExpression(QStringLiteral("\\s+")));
        // One line without exactly five columns discards the whole table, so a slip in the table
        // shows up in initTestCase instead of as a silently missing row.
        if (f.size() != 5)
            return {};
        // For flags, "-" gives an empty list and "written,handSetter" gives two entries.
        rows.append({f[0], f[1], f[2], f[3], f[4] == QLatin1String("-") ? QStringList() : f[4].split(',')});
    }
    return rows;
}

void tst_SettingsTables::addRows_(const QString& table)
{
    // The default value is left out, as no test compares it. The columns have to match the QFETCH
    // lines of both table tests in name and type.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("flags");
    for (const Row& row : readTable_(table))
        QTest::newRow(qPrintable(row.name)) << row.name << row.type << row.key << row.flags;
}

QMetaProperty tst_SettingsTables::property_(const QObject* object, const QString& name)
{
    const QMetaObject* meta = object->metaObject();
    // An unknown name gives index -1 and with it an invalid property, which checkPropertyShape_
    // reports under the row's name.
    return meta->property(meta->indexOfProperty(qPrintable(name)));
}

QVariant tst_SettingsTables::otherValue_(const QString& type, const QVariant& value)
{
    // Examples: 10 becomes 17, 1.5 becomes 4, "de" becomes "de-x". A flag has just two values, so
    // applying this twice brings the first one back, while the other types move on.
    if (type == QLatin1String("bool"))
        return QVariant(!value.toBool());
    if (type == QLatin1String("int"))
        return QVariant(value.toInt() + 7);
    if (type == QLatin1String("float"))
        return QVariant(value.toFloat() + 2.5f);
    return QVariant(value.toString() + QStringLiteral("-x"));
}

QVariant tst_SettingsTables::storedValue_(const QString& type, const QString& key)
{
    // The fallback text makes a missing key visible: for a flag or a text it comes back as
    // "absent" and does not equal the written value.
    const QString text = ConfigSet::getInstance()->getGlobalConfParaS(key, QStringLiteral("absent"));
    if (type == QLatin1String("bool")) {
        if (text == QLatin1String("1"))
            return QVariant(true);
        // Just "1" and "0" count as flags. Any other text, "true" among them, is handed back as
        // text, so that the comparison fails and shows what was stored.
        return text == QLatin1String("0") ? QVariant(false) : QVariant(text);
    }
    if (type == QLatin1String("int"))
        return QVariant(text.toInt());
    if (type == QLatin1String("float"))
        return QVariant(text.toFloat());
    return QVariant(text);
}

QString tst_SettingsTables::storedText_(const QString& type, const QVariant& value)
{
    // QVariant would turn a flag into "true" or "false", which is not the form storedValue_
    // accepts.
    if (type == QLatin1String("bool"))
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

void tst_SettingsTables::checkPropertyShape_(const QObject* object, const Row& row)
{
    const QMetaProperty property = property_(object, row.name);
    // Comes first, as the later checks mean nothing for a property that was not found. A failure
    // leaves this helper alone; the calling test goes on.
    QVERIFY2(property.isValid(), qPrintable(row.name));
    QCOMPARE(QString::fromLatin1(property.typeName()), row.type);
    QVERIFY(property.isReadable() && property.isWritable());
    QVERIFY(property.hasNotifySignal());
    // A property digHoleSize has to announce itself with digHoleSize_Notify.
    QCOMPARE(QString::fromLatin1(property.notifySignal().name()), row.name + QStringLiteral("_Notify"));
}

void tst_SettingsTables::globalRowRoundTrips_data()
{
    addRows_(kSettingsTable);
}

// A write goes to the row's key and notifies once, an equal value too; the
// key read back from the settings gives the value again.
void tst_SettingsTables::globalRowRoundTrips()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, key);
    QFETCH(QStringList, flags);
    GlobalPara* settings = GlobalPara::getInstance();
    checkPropertyShape_(settings, {name, type, QString(), key, flags});
    const QMetaProperty property = property_(settings, name);
    // The language setter switches the language instead of notifying.
    const int perWrite = flags.contains(QStringLiteral("handSetter")) ? 0 : 1;

    // Derived from the current value, so the first write is a real change whatever an earlier row
    // or slot has left behind.
    const QVariant written = otherValue_(type, property.read(settings));
    QSignalSpy notified(settings, property.notifySignal());
    QVERIFY(property.write(settings, written));
    QCOMPARE(property.read(settings), written);
    QCOMPARE(notified.count(), perWrite);
    // The same value a second time must notify again: the count goes from 1 to 2, or stays 0 for a
    // row with a hand-written setter.
    QVERIFY(property.write(settings, written));
    QCOMPARE(notified.count(), 2 * perWrite);

    if (key == QLatin1String("-")) {
        // For a row without a key, nothing may have been stored under the property's own name
        // either. There is then nothing to read back, so the test ends here.
        QCOMPARE(store->getGlobalConfParaS(name, QStringLiteral("absent")), QStringLiteral("absent"));
        return;
    }
    QCOMPARE(storedValue_(type, key), written);

    // The settings changed behind the facade's back, as a profile switch does.
    const QVariant stored = otherValue_(type, written);
    store->setGlobalConfParaS(key, storedText_(type, stored));
    // Made after the store was changed, so it counts the notifies of updateUI alone.
    QSignalSpy reread(settings, property.notifySignal());
    settings->updateUI();
    // A row flagged "written" is left out of the reading back: the property keeps its value and
    // stays silent although the stored text now differs.
    if (flags.contains(QStringLiteral("written"))) {
        QCOMPARE(property.read(settings), written);
        QCOMPARE(reread.count(), 0);
    } else {
        QCOMPARE(property.read(settings), stored);
        QCOMPARE(reread.count(), 1);
    }
}

void tst_SettingsTables::dialogFlagNotifiesOnEveryWrite_data()
{
    addRows_(kDialogTable);
}

// Views bound to a flag rely on the notify of every write, also of an
// unchanged value; no flag is stored.
void tst_SettingsTables::dialogFlagNotifiesOnEveryWrite()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, key);
    QFETCH(QStringList, flags);
    DialogManage* dialogs = DialogManage::getInstance();
    checkPropertyShape_(dialogs, {name, type, QString(), key, flags});
    // Holds for the whole dialog table: a row with a key would mean a dialog flag that is stored.
    QCOMPARE(key, QStringLiteral("-"));
    const QMetaProperty property = property_(dialogs, name);
    const QVariant before = property.read(dialogs);
    const QVariant written = otherValue_(type, before);
    QSignalSpy notified(dialogs, property.notifySignal());
    QVERIFY(property.write(dialogs, written));
    QCOMPARE(property.read(dialogs), written);
    QCOMPARE(notified.count(), 1);
    QVERIFY(property.write(dialogs, written));
    QCOMPARE(notified.count(), 2);
    QCOMPARE(store->getGlobalConfParaS(name, QStringLiteral("absent")), QStringLiteral("absent"));
    // Puts the flag back, since the rows share one DialogManage.
    QVERIFY(property.write(dialogs, before));
}

void tst_SettingsTables::storedSettingsFileReadsBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("expected");
    // The values of tests/fixtures/settings/global.cfg as every earlier
    // version read them: integers truncated towards zero, flags on when the
    // number is not 0, texts as they stand.
    const QList<QPair<const char*, QVariant>> expected{
        {"digEmptyShellWidth", 2.5f},
        {"digEmptyShellAccuracy", 0.25f},
        {"digEmptyShellOuter", 3},
        {"digHoleType", 7},
        {"digHoleSize", 1.75f},
        {"digHoleMaxDepth", 12.0f},
        {"digHoleKeepHole", true},
        {"firstUseRepairModule", true},
        {"hollowAnimationEnable", true},
        {"hollowFillEnable", false},
        {"cutKeepOrignalModel", true},
        {"editBrushType", -3},
        {"editBrushSize", 4.5f},
        {"editTriSize", 0.125f},
        {"editBrushHeight", 6.0f},
        {"editBrushPop", true},
        {"enableFeedBack", true},
        {"bLayoutPlatformPlacement", true},
        {"languageName", QStringLiteral("de")},
        {"teethLabel", QStringLiteral("A-1")},
        {"teethLabelHeight", QStringLiteral("2.25")},
        {"gif_interval_10ms", 20.0f},
        {"gif_totalTime_10ms", 300.0f},
        {"layoutPlatformOffsetLeft", 1.0f},
        {"layoutPlatformOffsetRight", 2.0f},
        {"layoutPlatformOffsetTop", 3.0f},
        {"layoutPlatformOffsetBottom", 4.0f},
        {"layoutSpacing", 5.5f},
        {"bLayoutFixRotationAngle", true},
        {"layoutFixRotationAngle", 45.0f},
        {"layoutStrategy", 2},
        {"layoutTryCnt", 30},
        {"digHolePerspective", 1},
        // Never read back: every run starts with consecutive holes.
        {"digHoleConsecutive", true},
        {"autosaveInterval", 0.5f},
        {"supportHiddenAngle", 30.0f},
        {"autosavePath", QString()},
        {"bForceGraphicsCompatibility", true},
        {"bEnableDesktopThumbnail", true},
        {"caculateVolumeWhenSlicing", false},
        {"bEnableSupportModelCenter", true},
        {"hideMidAndBottomSupportFlag", false},
        {"netSendCheckFileFlag", true},
        {"platformGridSpacing", 20.0f},
        {"platformGridWidth", 0.5f},
        {"graphicsQuality", QStringLiteral("8")},
        {"slicerScreenshotView", 4},
        {"netSendTimeout", 9000},
        {"netSendTimeoutCount", 5},
    };
    for (const auto& entry : expected)
        QTest::newRow(entry.first) << QString::fromLatin1(entry.first) << entry.second;
}

// A user's settings file of an earlier version loads the same values.
void tst_SettingsTables::storedSettingsFileReadsBack()
{
    QFETCH(QString, name);
    QFETCH(QVariant, expected);
    GlobalPara* settings = GlobalPara::getInstance();
    // The table tests have left other values in the shared object. Holes being consecutive is not
    // read from the file, so its expected value has to be set beforehand; the support flag is
    // likewise put to its expected value.
    settings->setDigHoleConsecutive(true);
    settings->setHideMidAndBottomSupportFlag(false);
    // QFile::copy does not overwrite, so an existing settings file has to go first. The result is
    // ignored because there may be none.
    QFile::remove(store->getPath(3));
    QVERIFY(QFile::copy(QStringLiteral(VOLMIRAX_FIXTURES "/settings/global.cfg"), store->getPath(3)));
    // Order matters: init() takes in the copied file, and updateUI() then carries the stored
    // values into the properties. Both run for each expected value, so the rows do not depend on
    // one another.
    store->init();
    settings->updateUI();
    QCOMPARE(property_(settings, name).read(settings), expected);
}

QTEST_MAIN(tst_SettingsTables)
#include "tst_SettingsTables.moc"
