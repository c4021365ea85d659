/*
 * Drives the settings facade through its Qt properties and slots and checks the result against the
 * ConfigSet store below it. The store and the facade are set up once and shared, so values and an
 * installed translation carry over from one test to the next. Tests that touch backups therefore
 * set their own temporary folder first. The two language tests depend on their order.
 */
#include "app/GlobalPara.h"
#include "app/TranslationFolders.h"
#include "settings/ConfigSet.h"
#include "../settings/support/SettingsFixture.h"

#include <QCoreApplication>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QtTest>

// The global settings facade: each property mirrors one key of the global
// settings, the backup names and the search for a crashed run's backup, and
// the language switch.
class tst_GlobalPara : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void writeStoresAndAnnounces_data();
    void writeStoresAndAnnounces();
    void readBack_data();
    void readBack();
    void consecutiveHolesAndHiddenSupportsAreNotPersisted();
    void backupInterval_data();
    void backupInterval();
    void tickWithoutChangesWritesNothing();
    void backupNames();
    void orphanBackupSearch();
    void normalEndDeletesTheBackup();
    void unknownLanguageFallsBackToEnglish();
    void noTranslationAtAllInstallsNothing();

private:
    static QMetaProperty property_(const char* name);
    SettingsFixture fixture;
    ConfigSet* store = nullptr;
    GlobalPara* settings = nullptr;
};

void tst_GlobalPara::initTestCase()
{
    // The store is made fresh before the facade is first asked for.
    store = fixture.freshStore();
    settings = GlobalPara::getInstance();
}

// An unknown name gives index -1 and with it an invalid property, which the isValid check in
// writeStoresAndAnnounces reports.
QMetaProperty tst_GlobalPara::property_(const char* name)
{
    const QMetaObject* meta = GlobalPara::getInstance()->metaObject();
    return meta->property(meta->indexOfProperty(name));
}

void tst_GlobalPara::writeStoresAndAnnounces_data()
{
    QTest::addColumn<QString>("name");
    // A QVariant keeps the type of the value, so the property is written and compared in its own
    // type. 2.5 and 0.5 are exact in binary, which lets floats be compared directly.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("stored");
    QTest::newRow("float") << "digHoleSize" << QVariant(2.5f) << "2.5";
    QTest::newRow("int") << "layoutStrategy" << QVariant(3) << "3";
    // Booleans are stored as the text 1 or 0.
    QTest::newRow("bool") << "hollowFillEnable" << QVariant(true) << "1";
    QTest::newRow("text") << "teethLabel" << QVariant(QStringLiteral("A-1")) << "A-1";
    QTest::newRow("graphics") << "graphicsQuality" << QVariant(QStringLiteral("8")) << "8";
    QTest::newRow("interval") << "autosaveInterval" << QVariant(0.5f) << "0.5";
    QTest::newRow("network") << "netSendTimeout" << QVariant(7000) << "7000";
}

// Every write stores and announces, an equal value too.
void tst_GlobalPara::writeStoresAndAnnounces()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(QString, stored);
    const QMetaProperty property = property_(qPrintable(name));
    QVERIFY(property.isValid() && property.hasNotifySignal());
    // The signal is looked up through the property, and its name must be the key plus _Notify.
    QCOMPARE(QString(property.notifySignal().name()), name + "_Notify");
    QSignalSpy notified(settings, property.notifySignal());
    QVERIFY(property.write(settings, value));
    QCOMPARE(store->getGlobalConfParaS(name), stored);
    QCOMPARE(property.read(settings), value);
    // The same value a second time: a setter that skips equal values would leave the count at 1.
    QVERIFY(property.write(settings, value));
    QCOMPARE(notified.count(), 2);
}

void tst_GlobalPara::readBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("expected");
    // Numbers are cut, not rounded: 7.9 gives 7 and -3.7 gives -3.
    QTest::newRow("int truncated") << "digHoleType" << "7.9" << QVariant(7);
    QTest::newRow("negative int truncated towards zero") << "editBrushType" << "-3.7" << QVariant(-3);
    // Nonzero means true. Cut to an integer first, 0.5 would wrongly become false.
    QTest::newRow("bool from a fraction") << "editBrushPop" << "0.5" << QVariant(true);
    QTest::newRow("bool zero") << "digHoleKeepHole" << "0" << QVariant(false);
    QTest::newRow("text") << "teethLabelHeight" << "2.25" << QVariant(QStringLiteral("2.25"));
    // Text that is no number reads as zero instead of keeping the previous value.
    QTest::newRow("not a number") << "layoutSpacing" << "wide" << QVariant(0.0f);
}

void tst_GlobalPara::readBack()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QVariant, expected);
    // The text goes straight into the store, past the setters; updateUI then makes the facade take
    // it up and announce it once.
    store->setGlobalConfParaS(name, text);
    const QMetaProperty property = property_(qPrintable(name));
    QSignalSpy notified(settings, property.notifySignal());
    settings->updateUI();
    QCOMPARE(notified.count(), 1);
    QCOMPARE(property.read(settings), expected);
}

void tst_GlobalPara::consecutiveHolesAndHiddenSupportsAreNotPersisted()
{
    // Begins with store and facade agreeing on off, so the steps after it can set them against
    // each other.
    settings->setDigHoleConsecutive(false);
    QCOMPARE(store->getGlobalConfParaS("digHoleConsecutive"), QStringLiteral("0"));
    settings->updateUI();
    QVERIFY(!settings->getDigHoleConsecutive());
    // What an earlier run stored is written but never read back: the value
    // held stays, whatever the store says.
    settings->setDigHoleConsecutive(true);
    store->setGlobalConfParaS("digHoleConsecutive", "0");
    settings->updateUI();
    QVERIFY(settings->getDigHoleConsecutive());
    // And the reverse: off is held against a stored on.
    settings->setDigHoleConsecutive(false);
    QCOMPARE(store->getGlobalConfParaS("digHoleConsecutive"), QStringLiteral("0"));
    store->setGlobalConfParaS("digHoleConsecutive", "1");
    settings->updateUI();
    QVERIFY(!settings->getDigHoleConsecutive());

    // Off by default: on reads back on, and off again off, with nothing stored.
    QVERIFY(!settings->getHideMidAndBottomSupportFlag());
    settings->setHideMidAndBottomSupportFlag(true);
    QVERIFY(settings->getHideMidAndBottomSupportFlag());
    settings->setHideMidAndBottomSupportFlag(false);
    QVERIFY(!settings->getHideMidAndBottomSupportFlag());
    // The second argument comes back when the key does not exist, so this shows that the setter
    // stored nothing.
    QCOMPARE(store->getGlobalConfParaS("hideMidAndBottomSupportFlag", "absent"), QStringLiteral("absent"));
}

void tst_GlobalPara::backupInterval_data()
{
    QTest::addColumn<float>("minutes");
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("interval");
    // Minutes become milliseconds: 0.5 * 60 * 1000 = 30000.
    QTest::newRow("half a minute") << 0.5f << true << 30000;
    QTest::newRow("off") << 0.0f << false << 0;
    QTest::newRow("negative") << -1.0f << false << -60000;
}

void tst_GlobalPara::backupInterval()
{
    QFETCH(float, minutes);
    QFETCH(bool, active);
    QFETCH(int, interval);
    settings->setAutosaveInterval(minutes);
    QCOMPARE(settings->backupTimer.isActive(), active);
    // The interval matters just for a running timer; zero and negative minutes have to leave it
    // stopped.
    if (active)
        QCOMPARE(settings->backupTimer.interval(), interval);
}

void tst_GlobalPara::tickWithoutChangesWritesNothing()
{
    QTemporaryDir folder;
    settings->setAutosavePath(folder.path());
    // Ten minutes is far longer than the test, so the timer does not fire by itself and the slot
    // runs just when called here.
    settings->setAutosaveInterval(10.0f);
    settings->projectModified = false;
    settings->autoSaveProjectSlot();
    QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    // A tick with nothing to save must leave the timer running, or later changes would get no
    // backup.
    QVERIFY(settings->backupTimer.isActive());

    settings->projectModified = true;
    settings->autoSaveProjectSlot();
    // Cleared when the save starts, not when it ends.
    QVERIFY(!settings->projectModified);
}

void tst_GlobalPara::backupNames()
{
    // The process id in the name keeps the backups of several running programs apart.
    const QString name = QStringLiteral("__autosave__%1.volmirax").arg(QCoreApplication::applicationPid());
    QTemporaryDir folder;
    QCOMPARE(settings->autosaveFilePath(folder.path(), false), folder.path() + "/" + name);
    // If the folder does not exist, the backup goes to the folder the store gives instead.
    QCOMPARE(settings->autosaveFilePath(folder.path() + "/missing", false), store->getPath(4, name));
}

void tst_GlobalPara::orphanBackupSearch()
{
    QTemporaryDir folder;
    // Holds folder by reference, so it can be used just within this test.
    const auto touch = [&folder](const QString& name) {
        SettingsFixture::writeFile(folder.filePath(name), "project");
    };
    touch("project.volmirax");
    // With true the call searches for a backup left behind and returns an empty string if there is
    // none. An ordinary project file does not count.
    QCOMPARE(settings->autosaveFilePath(folder.path(), true), QString());
    // This run is running: its own backup is never taken for a crashed one.
    touch(QStringLiteral("__autosave__%1.volmirax").arg(QCoreApplication::applicationPid()));
    QCOMPARE(settings->autosaveFilePath(folder.path(), true), QString());
    // No process of this program has id 17.
    touch("__autosave__17.volmirax");
    QCOMPARE(settings->autosaveFilePath(folder.path(), true), folder.filePath("__autosave__17.volmirax"));
    // The dialog check searches the configured folder, so the path is set first.
    settings->setAutosavePath(folder.path());
    QVERIFY(settings->isAutosaveDialogVisible());
}

void tst_GlobalPara::normalEndDeletesTheBackup()
{
    QTemporaryDir folder;
    // The facade has to know the folder before saveAllCfg, since the backup is deleted from there.
    settings->setAutosavePath(folder.path());
    const QString backup = settings->autosaveFilePath(folder.path(), false);
    SettingsFixture::writeFile(backup, "project");
    store->saveAllCfg();
    QVERIFY(!QFileInfo::exists(backup));
}

void tst_GlobalPara::unknownLanguageFallsBackToEnglish()
{
    // The shipped German translation stands in for English here.
    const QString english = TranslationFolders::userFile("en.qm");
    QVERIFY(QFile::copy(store->getPath(12, "de.qm"), english));
    QSignalSpy retranslated(settings, &GlobalPara::retranslateSig);
    settings->setLanguageName("xx");
    // The chosen name is kept as it is, although the texts shown come from the fallback.
    QCOMPARE(store->getGlobalConfParaS("languageName"), QStringLiteral("xx"));
    QCOMPARE(settings->getLanguageName(), QStringLiteral("xx"));
    QCOMPARE(retranslated.count(), 1);
    // The German word proves that the texts come from the copied en.qm.
    QCOMPARE(QCoreApplication::translate("LoadedFileListModel", "Confirm"), QString::fromUtf8("Bestätigen"));
    // The next test needs a state without an English file. The translation already installed stays
    // in use until the language is switched.
    QFile::remove(english);
}

// Without any translation the source texts show: the texts on screen are
// translated again once, when the last translation is taken away.
void tst_GlobalPara::noTranslationAtAllInstallsNothing()
{
    // The translation installed by the previous test is still active here. The first switch takes
    // it away and announces that; the second has nothing left to remove and stays silent.
    QSignalSpy retranslated(settings, &GlobalPara::retranslateSig);
    settings->switchLanguage("xx");
    QCOMPARE(retranslated.count(), 1);
    QCOMPARE(QCoreApplication::translate("LoadedFileListModel", "Confirm"), QStringLiteral("Confirm"));
    settings->switchLanguage("xx");
    QCOMPARE(retranslated.count(), 1);
}

QTEST_MAIN(tst_GlobalPara)
#include "tst_GlobalPara.moc"
