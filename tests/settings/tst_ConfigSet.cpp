/*
 * Drives ConfigSet through real files in its folders and checks the values, signals, command
 * records and dialogs that result. Before each test, init() takes a store from the fixture and
 * starts a new recording. Many tests change the store or place files, then call reload() to see
 * what a restart makes of them, so anything expected to survive has to be on disk first. Files are
 * addressed by the path kinds that paths_data() lists; the tests mostly use 4 for the config
 * folder, 6 for printers, 7 for their backups and 9 for plug-ins. Dialogs and list models are
 * singletons shared by the tests, so a test sets them to a known state before relying on them.
 */
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include "app/CmdRecord.h"
#include "app/CrashDialog.h"
#include "app/GlobalPara.h"
#include "plugin/PluginManager.h"
#include "scene/LoadedFileListModel.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "settings/MachineListModel.h"
#include "settings/SoftControl.h"
#include "support/SettingsFixture.h"
#include "ui/MyMessageDialog.h"

// QtTest calls the private slots in the order of their declaration: initTestCase() once, init()
// before each test and again before each data row. A slot ending in _data only supplies the rows
// for the test of the same name. A new test runs only if it is declared here.
class TestConfigSet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void firstStartOnEmptyFolder();
    void resourceFolderIsFoundNextToTheProgramOnly();
    void paths_data();
    void paths();

    void globalWriteSignalsAndRecordsOnce();
    void numberReadsAndTexts_data();
    void numberReadsAndTexts();
    void numbersThatAreNoNumberNameKeyAndFile_data();
    void numbersThatAreNoNumberNameKeyAndFile();
    void colours();
    void machineWritesRecordPlainKeysOnly();
    void supportFloatRecordsEvenWhenUnchanged();
    void withoutPrinterReadsFallBackAndWritesAreIgnored();
    void profileReadFallsBackToFactoryValue();
    void profileReadWithWriteBack();

    void uniqueNames_data();
    void uniqueNames();
    void fileNumbersSkipEveryFileOnDisk();
    void deletingCurrentPrinterMovesSelection();
    void selectingUnknownNameStillSignals();
    void selectingPrinterOfUnknownTypeWarns();
    void configFolderThatCannotBeMadeIsFatal();
    void pluginDefinitionsReplaceAndWithdraw();
    void pluginFoldersAreQueuedUnlessIgnored();

    void startUpMigratesOldPrinterFiles_data();
    void startUpMigratesOldPrinterFiles();
    void startUpFallsBackToBackupCopy();
    void startUpRestoresFirstPrinterForUnknownCurrent();
    void selectionSurvivesRestart();
    void selectAllFollowsStoredSetting_data();
    void selectAllFollowsStoredSetting();

    void autoSaveWritesChangedPrintersTwice();
    void autoSaveSkipsUnnamedAndTypeless();
    void failedSaveKeepsModifiedFlag();
    void saveAllAnnouncesBeforeWriting();
    void factoryResetDeletesOnlyOwnedNames();
    void factoryResetQuestion();
    void restartQuestion();
    void logFileIsCut();

private:
    ConfigSet* store = nullptr;
    SettingsFixture fixture;
    QTemporaryDir workDir; // the current folder, holding a decoy resource folder
    // Plays a restart: clearAll() drops what is in memory and init() reads the folders again.
    // Changes not saved before are lost, and tests fetch their printers anew afterwards instead of
    // keeping earlier pointers.
    void reload() const
    {
        store->clearAll();
        store->init();
    }
    // Null once the last printer has been deleted.
    Configuration* current() const { return store->currentMachineConf; }
};

void TestConfigSet::initTestCase()
{
    // Started from another folder that holds a resource folder of its own:
    // neither may be used or changed.
    SettingsFixture::writeFile(workDir.filePath("resources/machine/Decoy.cfg"), "machineType:Decoy\n");
    SettingsFixture::writeFile(workDir.filePath("resource/machine/Decoy.cfg"), "machineType:Decoy\n");
    // QDir::setCurrent() acts on the whole process, so this folder stays current for the tests
    // that follow.
    QVERIFY(QDir::setCurrent(workDir.path()));
}

void TestConfigSet::init()
{
    store = fixture.freshStore();
    // Comes after the store is set up, so commands recorded during start-up stay out. The tests
    // look at recordings.last() and count its items from zero.
    CmdRecord::getInstance()->cancelRecord();
    CmdRecord::getInstance()->startRecord();
}

void TestConfigSet::firstStartOnEmptyFolder()
{
    QVERIFY(QFileInfo(store->resourceDir + "/machine").isDir());
    QVERIFY(!store->resourceDir.startsWith(workDir.path()));
    QVERIFY(!store->findMachineConfByType("Decoy"));
    // The temporary path may lead through a symbolic link, while currentPath() can report the
    // resolved one; hence the canonical form.
    QCOMPARE(QDir::currentPath(), QDir(workDir.path()).canonicalPath());
    for (const char* folder : {"machine", "machineBackup", "resin", "plugin"})
        QVERIFY2(QFileInfo(store->configDir + "/" + folder).isDir(), folder);
    QVERIFY(QFile::exists(store->configDir + "/ignore.json"));

    // With no printer on disk, start-up makes one named "Default" of the type of the same name and
    // selects it. The global settings and the list model must agree on that selection.
    QCOMPARE(store->machineConfs.size(), 1);
    QCOMPARE(current(), store->machineConfs.first());
    QCOMPARE(current()->machineName(), QString("Default"));
    QCOMPARE(current()->parent, store->findMachineConfByType("Default"));
    QCOMPARE(store->getGlobalConfParaS("currMachine"), QString("Default"));
    QCOMPARE(MachineListModel::getInstance()->getCurrentMachineName(), QString("Default"));

    // The shipped base definition comes first and gains the program's own export.
    const Configuration* base = store->factoryMachineConfs.first();
    QCOMPARE(base->values.value("machineType"), QString("@default"));
    const QStringList exports = base->values.value("defaultSlicerExport").split(',');
    // The program's entry is expected second from the end. A list closed by a comma, such as
    // "a,b,", splits into a, b and an empty piece, which puts b in that place.
    QCOMPARE(exports.at(exports.size() - 2), QString("VOLMIRAX slicer(*.qdt)"));
    // Definitions inherit what they lack from the base.
    const Configuration* mars = store->findMachineConfByType("elegoo mars 3");
    QVERIFY(mars);
    QCOMPARE(mars->values.value("resolutionX"), QString("4098"));
    QCOMPARE(mars->values.value("fillPatternModel"), base->values.value("fillPatternModel"));
    QVERIFY(mars->profileNames.count("Fine"));
    QCOMPARE(store->getDefaultGlobalConfParaS("languageName"), QString("en"));
}

void TestConfigSet::resourceFolderIsFoundNextToTheProgramOnly()
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("with/machine"));
    QDir().mkpath(dir.filePath("without"));
    // A candidate counts only if it holds a "machine" folder: "without" exists but is passed over.
    // If no candidate qualifies, the result is an empty string.
    QCOMPARE(ConfigSet::findResourceDir({dir.filePath("without"), dir.filePath("with")}), dir.filePath("with"));
    QCOMPARE(ConfigSet::findResourceDir({dir.filePath("without")}), QString());

    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QStringList candidates = ConfigSet::resourceCandidates();
    // Restored before the checks, because a failing QVERIFY2 leaves the function at once and would
    // strand later tests in a folder that is deleted with dir.
    QDir::setCurrent(before);
    for (const QString& candidate : candidates)
        QVERIFY2(!candidate.startsWith(dir.path()), qPrintable(candidate));
    QCOMPARE(QDir::currentPath(), before);
}

void TestConfigSet::paths_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("inResource");
    // What must follow the resource or config folder when getPath() is asked for the file "x".
    QTest::addColumn<QString>("suffix");
    QTest::newRow("0") << 0 << true << "/x";
    // Kinds 1 to 3 ignore the file name: 1 gives the bare config folder, 2 and 3 give global.cfg
    // in the resource and the config folder.
    QTest::newRow("1") << 1 << false << "";
    QTest::newRow("2") << 2 << true << "/global.cfg";
    QTest::newRow("3") << 3 << false << "/global.cfg";
    QTest::newRow("4") << 4 << false << "/x";
    // Kinds 5 and 6 name the same subfolder, once among the shipped resources and once in the
    // user's config folder; 8 and 9 do so for plug-ins.
    QTest::newRow("5") << 5 << true << "/machine/x";
    QTest::newRow("6") << 6 << false << "/machine/x";
    QTest::newRow("7") << 7 << false << "/machineBackup/x";
    QTest::newRow("8") << 8 << true << "/plugin/x";
    QTest::newRow("9") << 9 << false << "/plugin/x";
    QTest::newRow("10") << 10 << false << "/resin/x";
    QTest::newRow("11") << 11 << true << "/support/x";
    QTest::newRow("12") << 12 << true << "/i18n/x";
    QTest::newRow("13") << 13 << true << "/font/x";
    QTest::newRow("14") << 14 << true << "/image/x";
    QTest::newRow("15") << 15 << true << "/theme/x";
}

void TestConfigSet::paths()
{
    QFETCH(int, kind);
    QFETCH(bool, inResource);
    QFETCH(QString, suffix);
    const QString base = inResource ? store->resourceDir : store->configDir;
    QCOMPARE(store->getPath(kind, "x"), base + suffix);
    // 16 is one past the last kind and must give an empty path.
    QCOMPARE(store->getPath(16, "x"), QString());
    QCOMPARE(store->logPath(), store->configDir + "/volmirax.log");
    // These two end in a slash, whereas configDir and resourceDir do not and need one before a
    // name is appended.
    QVERIFY(store->configPath().endsWith('/'));
    QVERIFY(store->resourcePath().endsWith('/'));
}

void TestConfigSet::globalWriteSignalsAndRecordsOnce()
{
    QSignalSpy changed(store, &ConfigSet::globalConfChangedSig);
    store->setGlobalConfParaS("newKey", "1");
    // The same value again is no change, so it must neither signal nor add a record.
    store->setGlobalConfParaS("newKey", "1");
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first(), QVariantList({"newKey", "1"}));
    // The flag is what makes the next automatic save write the file.
    QVERIFY(store->globalConf.modified);
    const auto& items = CmdRecord::getInstance()->recordings.last().items;
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().name, QString("@setGlobalCfg"));
    QCOMPARE(items.first().argument, QString("newKey=1"));
}

void TestConfigSet::numberReadsAndTexts_data()
{
    QTest::addColumn<QString>("stored"); // "<absent>" for a missing key
    QTest::addColumn<float>("withDefault5");
    QTest::newRow("absent") << "<absent>" << 5.0f;
    // The default of 5 serves only a missing key. A key that is there but holds no number gives 0.
    QTest::newRow("not a number") << "abc" << 0.0f;
    QTest::newRow("number") << "2.5" << 2.5f;
}

void TestConfigSet::numberReadsAndTexts()
{
    QFETCH(QString, stored);
    QFETCH(float, withDefault5);
    // The absent row writes nothing, so the key really is missing when it is read.
    if (stored != "<absent>")
        store->setGlobalConfParaS("n", stored);
    QCOMPARE(store->getGlobalConfParaF("n", 5), withDefault5);
    QCOMPARE(store->getGlobalConfParaR("n", 5), double(withDefault5));

    // A float is widened to double before it becomes text, and the text has enough digits to read
    // back as the same double. So 0.1f shows its rounding error, while the double 0.1 below stays
    // "0.1".
    store->setMachineConfParaF("f", 0.1f);
    QCOMPARE(store->getMachineConfParaS("f"), QString("0.10000000149011612"));
    store->setMachineConfParaR("r", 0.1);
    QCOMPARE(store->getMachineConfParaS("r"), QString("0.1"));
    // 2.5 has an exact binary form, so the float leaves no trailing digits.
    store->setGlobalConfParaF("g", 2.5f);
    QCOMPARE(store->getGlobalConfParaS("g"), QString("2.5"));
    store->setGlobalConfParaR("big", 123456789.125);
    // Compared as a number, since it is the value that must survive. Text cut to six significant
    // digits would come back as 123457000.
    QCOMPARE(store->getGlobalConfParaS("big").toDouble(), 123456789.125);
}

void TestConfigSet::numbersThatAreNoNumberNameKeyAndFile_data()
{
    // Together the two flags pick one of four getters, and each row covers a different one.
    QTest::addColumn<bool>("printer"); // the current printer's file, else the global settings
    QTest::addColumn<bool>("asDouble");
    QTest::addColumn<QString>("stored");
    QTest::newRow("printer float, a word") << true << false << "abc";
    QTest::newRow("printer double, a unit behind") << true << true << "0.05mm";
    QTest::newRow("global float, a comma") << false << false << "2,5";
    QTest::newRow("global double, infinite") << false << true << "inf";
}

// A hand-edited settings file with a bad number still reads 0, but the log
// says which key of which file, instead of a silent 0.
void TestConfigSet::numbersThatAreNoNumberNameKeyAndFile()
{
    QFETCH(bool, printer);
    QFETCH(bool, asDouble);
    QFETCH(QString, stored);
    const QString key = "exposureTime";
    QString file;
    if (printer) {
        store->setMachineConfParaS(key, stored);
        file = current()->filePath;
    } else {
        store->setGlobalConfParaS(key, stored);
        file = store->globalConf.filePath;
    }
    // With an empty path, the message expected below could not show that the file is named.
    QVERIFY(!file.isEmpty());
    // Has to be announced before the read that logs it. QtTest compares the whole text and fails
    // the test if the message never comes, so this line checks the log as well as silencing it.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QString(R"(settings value read as 0: "%1" is not a number ("%2") in "%3")")
                                                      .arg(key, stored, file)));
    // Neither the start value -1 nor the default 5 passed to the getters equals the expected 0, so
    // a 0 can only come from reading the bad text.
    double value = -1;
    if (printer)
        value = asDouble ? store->getMachineConfParaR(key, 5) : double(store->getMachineConfParaF(key, 5));
    else
        value = asDouble ? store->getGlobalConfParaR(key, 5) : double(store->getGlobalConfParaF(key, 5));
    QCOMPARE(value, 0.0);
}

void TestConfigSet::colours()
{
    // Colours are stored as six hex digits without a hash, here 4e, ae and ee in a row. Reading
    // accepts both forms, since a file may hold either.
    store->setGlobalConfParaColor("c", QColor(0x4e, 0xae, 0xee));
    QCOMPARE(store->getGlobalConfParaS("c"), QString("4eaeee"));
    store->setGlobalConfParaS("withHash", "#4eaeee");
    QCOMPARE(store->getGlobalConfParaColor("withHash"), store->getGlobalConfParaColor("c"));
    // A missing key without a default gives an invalid QColor, so callers can tell it from black.
    QVERIFY(!store->getGlobalConfParaColor("absent").isValid());
    QCOMPARE(store->getGlobalConfParaColor("absent", "ff0000"), QColor(Qt::red));
    // The float form scales each channel to the range 0 to 1: 0x4e is 78, and 78 / 255 is about
    // 0.306.
    QCOMPARE(store->getGlobalConfParaColorF("c"), QVector3D(0x4e / 255.0f, 0xae / 255.0f, 0xee / 255.0f));
}

void TestConfigSet::machineWritesRecordPlainKeysOnly()
{
    QSignalSpy changed(store, &ConfigSet::machineConfChangedSig);
    // Of these four writes, the profile key signals but is not recorded, the plain key does both,
    // its repetition does neither, and the last signals while its false argument keeps it out of
    // the recording. That makes three signals and one record.
    store->setMachineConfParaS("@@Standard@@layerHeight", "0.02");
    store->setMachineConfParaS("layerHeight", "0.02");
    store->setMachineConfParaS("layerHeight", "0.02");
    store->setMachineConfParaS("quiet", "1", false);
    QCOMPARE(changed.count(), 3);
    const auto& items = CmdRecord::getInstance()->recordings.last().items;
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().argument, QString("layerHeight=0.02"));
    QVERIFY(current()->modified);
}

void TestConfigSet::supportFloatRecordsEvenWhenUnchanged()
{
    QSignalSpy changed(store, &ConfigSet::machineConfChangedSig);
    store->setSupportConfParaF("&@S&@density", 0.5f);
    store->setSupportConfParaF("&@S&@density", 0.5f);
    // The repeated value brings no second signal, just as with the other setters.
    QCOMPARE(changed.count(), 1);
    const auto& items = CmdRecord::getInstance()->recordings.last().items;
    QCOMPARE(items.size(), 1); // merged into one record of the same key
    QCOMPARE(items.first().name, QString("@setSupportCfg"));
    // The false argument suppresses the record, so the count stays at 1.
    store->setSupportConfParaS("&@S&@shape", "cone", false);
    QCOMPARE(CmdRecord::getInstance()->recordings.last().items.size(), 1);
    // Support settings live among the current printer's values, so the machine getter finds them
    // under the same key.
    QCOMPARE(store->getMachineConfParaS("&@S&@shape"), QString("cone"));
}

void TestConfigSet::withoutPrinterReadsFallBackAndWritesAreIgnored()
{
    // While a printer is selected, a missing key reads as "undefined" unless the caller gives a
    // default.
    QCOMPARE(store->getMachineConfParaS("machineType"), QString("Default"));
    QCOMPARE(store->getMachineConfParaS("absentKey"), QString("undefined"));
    QCOMPARE(store->getMachineConfParaS("absentKey", QString("d")), QString("d"));
    store->clearAll();
    QCOMPARE(store->getMachineConfParaS("machineType"), QString("not initial"));
    // Without a printer the text getter answers "not initial" even when a default is given, but
    // the float getter below returns its default. Callers that test for a missing printer by text
    // rely on that difference.
    QCOMPARE(store->getMachineConfParaS("machineType", QString("d")), QString("not initial"));
    QCOMPARE(store->getMachineConfParaF("x", 3), 3.0f);
    QCOMPARE(store->getMachineConfParaS_Profile("a", "b"), QString("not initial"));
    QCOMPARE(store->getMachineConfParaS_WriteBack("a", "b"), QString("not initial"));
    // Created after clearAll(), so only the write below can count.
    QSignalSpy changed(store, &ConfigSet::machineConfChangedSig);
    store->setMachineConfParaS("k", "v");
    QCOMPARE(changed.count(), 0);
    QSignalSpy type(store, &ConfigSet::changeMachineTypeSig);
    // The type is announced even with no printer selected, and listeners then receive the text
    // "not initial".
    store->recordCurrMachineName();
    QCOMPARE(type.first().first().toString(), QString("not initial"));
}

void TestConfigSet::profileReadFallsBackToFactoryValue()
{
    const QString factoryValue = current()->parent->values.value("resolutionX");
    // The printer's own plain value is made to differ from the factory value, to show which one
    // the read falls back to. When the profile key is missing, the definition's value wins and the
    // printer's "1" is skipped.
    current()->values.insert("resolutionX", "1");
    QCOMPARE(store->getMachineConfParaS_Profile("@@Nope@@resolutionX", "resolutionX"), factoryValue);
    current()->values.insert("@@Here@@resolutionX", "7");
    QCOMPARE(store->getMachineConfParaS_Profile("@@Here@@resolutionX", "resolutionX"), QString("7"));
}

void TestConfigSet::profileReadWithWriteBack()
{
    Configuration* printer = current();
    printer->values.insert("@@P@@layerHeight", "0.07");
    printer->values.insert("layerHeight", "0.07");
    // The direct inserts above bypass the setters, so the flag is cleared by hand to show whether
    // the read itself sets it.
    printer->modified = false;
    // Profile key and plain key already agree, so the read writes nothing and the printer needs no
    // saving.
    QCOMPARE(store->getMachineConfParaS_WriteBack("@@P@@layerHeight", "layerHeight"), QString("0.07"));
    QVERIFY(!printer->modified);

    // Now they differ: the profile value 0.07 is returned and also copied over the plain 0.01,
    // which counts as a change.
    printer->values.insert("layerHeight", "0.01");
    QCOMPARE(store->getMachineConfParaS_WriteBack("@@P@@layerHeight", "layerHeight"), QString("0.07"));
    QCOMPARE(printer->values.value("layerHeight"), QString("0.07"));
    QVERIFY(printer->modified);

    printer->modified = false;
    const QString factoryValue = printer->parent->values.value("machineHeight");
    // With no profile key at all, the factory value is returned and stored under the profile key,
    // so the next read finds it there.
    QCOMPARE(store->getMachineConfParaS_WriteBack("@@Q@@machineHeight", "machineHeight"), factoryValue);
    QCOMPARE(printer->values.value("@@Q@@machineHeight"), factoryValue);
    QVERIFY(printer->modified);
}

void TestConfigSet::uniqueNames_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free") << QStringList() << "Mars" << "Mars";
    QTest::newRow("taken") << QStringList{"Mars"} << "Mars" << "Mars *1";
    QTest::newRow("second copy") << QStringList{"Mars", "Mars *1"} << "Mars" << "Mars *2";
    // The new number is one above the highest in use, even where lower ones are free: "Mars *7"
    // alone leads to 8, although plain "Mars" is not taken.
    QTest::newRow("after the highest") << QStringList{"Mars *7"} << "Mars" << "Mars *8";
    // Only the name itself or the name with a number suffix counts as taken; a shared beginning
    // does not.
    QTest::newRow("longer names do not count") << QStringList{"Marsupial"} << "Mars" << "Mars";
    QTest::newRow("hash and percent removed") << QStringList() << "M#a%rs" << "Mars";
}

void TestConfigSet::uniqueNames()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, base);
    QFETCH(QString, expected);
    // The name is written again straight into the values, so that it is exactly the one in the row
    // whatever createMachineConfig() made of it.
    for (const QString& name : existing)
        store->createMachineConfig(name, "Default")->values.insert("__name", name);
    QCOMPARE(store->uniqueMachineName(base), expected);
}

void TestConfigSet::fileNumbersSkipEveryFileOnDisk()
{
    // The start-up printer took number 0; a printer dropped at start-up left 5,
    // and the backup of a deleted printer left 9.
    SettingsFixture::writeFile(store->getPath(6, "5.cfg"), "__inherit:unknown type\n");
    SettingsFixture::writeFile(store->getPath(7, "9.cfg"), "__name:gone\n");
    Configuration* printer = store->createMachineConfig("New", "ELEGOO MARS 3");
    // Numbers 0, 5 and 9 are in use across the printer folder, the backup folder and memory, so
    // the next is 10. Reusing 5 or 9 would overwrite a file that belongs to another printer.
    QCOMPARE(QFileInfo(printer->filePath).fileName(), QString("10.cfg"));
    QCOMPARE(printer->values.value("__inherit"), QString("ELEGOO MARS 3"));
    QCOMPARE(printer->values.value("resolutionY"), QString("2560"));
    QVERIFY(printer->modified);
    // Creating a printer does not select it; that takes changedMachine().
    QVERIFY(store->currentMachineConf != printer);

    Configuration* unknown = store->createMachineConfig("Odd", "No such type");
    // Gets 11 although 10.cfg has not been written yet, so printers held only in memory count too.
    QCOMPARE(QFileInfo(unknown->filePath).fileName(), QString("11.cfg"));
    // An unknown type has no definition to copy from, which leaves just the two bookkeeping keys
    // and a null parent. Code that reads parent has to allow for that.
    QCOMPARE(unknown->values.keys(), QStringList({"__inherit", "__name"}));
    QVERIFY(!unknown->parent);
}

void TestConfigSet::deletingCurrentPrinterMovesSelection()
{
    store->createMachineConfig("B", "Default");
    store->createMachineConfig("C", "Default");
    store->changedMachine("B");
    // Created after "B" is selected, so that selection is not counted.
    QSignalSpy changed(store, &ConfigSet::changeMachineSig);
    store->deleteMachineConfig("B");
    // Deleting the current printer hands the selection to another one: from B to C, from C to
    // Default, and to none when the list is empty. Each step signals once, and the unknown name at
    // the end adds nothing, which gives three.
    QCOMPARE(current()->machineName(), QString("C"));
    QCOMPARE(changed.count(), 1);
    store->deleteMachineConfig("C");
    QCOMPARE(current()->machineName(), QString("Default"));
    store->deleteMachineConfig("Default");
    QVERIFY(!current());
    store->deleteMachineConfig("nobody");
    QCOMPARE(changed.count(), 3);
}

void TestConfigSet::selectingUnknownNameStillSignals()
{
    Configuration* before = current();
    QSignalSpy changed(store, &ConfigSet::changeMachineSig);
    store->changedMachine("Nobody");
    QCOMPARE(changed.count(), 1);
    // An unknown name must not leave the store without a printer: the old one stays current,
    // although listeners are told of a change.
    QCOMPARE(current(), before);
    // The store's own handler puts the name of the printer still current back.
    QCOMPARE(store->globalConf.values.value("currMachine"), QString("Default"));
}

void TestConfigSet::selectingPrinterOfUnknownTypeWarns()
{
    store->createMachineConfig("Odd", "No such type");
    MyMessageDialog* box = MyMessageDialog::getInstance();
    // The dialog is shared by all tests, so a marker title shows that the text checked below comes
    // from this call.
    box->setTitle("untouched");
    store->changedMachine("Odd");
    // The warning does not prevent the selection: the printer is current even though its type has
    // no definition.
    QCOMPARE(current()->machineName(), QString("Odd"));
    QCOMPARE(box->getTitle(), QString("Error"));
    QCOMPARE(box->getMessage(), QString("Unknown machine type:No such type"));
}

void TestConfigSet::configFolderThatCannotBeMadeIsFatal()
{
    const QString before = store->configDir;
    // This path leads through global.cfg, which the next line makes a plain file. No folder can be
    // created below a file, so the attempt must fail on each platform.
    const QString blocked = store->getPath(4, "global.cfg") + "/Volmirax";
    SettingsFixture::writeFile(store->getPath(4, "global.cfg"), "a:1\n");
    QVERIFY(!store->ensureConfigDir(blocked));
    // A failed attempt must leave the old folder in use.
    QCOMPARE(store->configDir, before);
    CrashDialog* crash = CrashDialog::getInstance();
    QVERIFY(crash->getCrashVisible());
    QCOMPARE(crash->getKind(), 1);
    QVERIFY(crash->getCrashInfo().startsWith("!!!!!Cann't find create config directory!!!!!!!!!!!\n"));
    // The crash dialog is shared too, so it is hidden again for the tests that follow.
    crash->setCrashVisible(false);
}

void TestConfigSet::pluginDefinitionsReplaceAndWithdraw()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plugin.cfg");
    SettingsFixture::writeFile(path, "machineType:Default\nresolutionX:999\n");
    Configuration* shipped = store->findMachineConfByType("Default");
    const int definitions = store->factoryMachineConfs.size();

    QVERIFY(store->addMahicneSlot({path}));
    Configuration* replacement = store->findMachineConfByType("Default");
    QVERIFY(replacement != shipped);
    QCOMPARE(replacement->values.value("resolutionX"), QString("999"));
    // The same count shows that the definition was replaced, not added beside the shipped one.
    QCOMPARE(store->factoryMachineConfs.size(), definitions);
    QCOMPARE(current()->parent, replacement); // printers follow the new definition
    // One file that cannot be read makes the whole call return false, even though the other one is
    // fine.
    QVERIFY(!store->addMahicneSlot({path, dir.filePath("missing.cfg")}));

    QVERIFY(store->deleteMahicneSlot({"Default"}));
    QVERIFY(!store->findMachineConfByType("Default"));
    // The printer itself stays selected when its definition is withdrawn; only its parent becomes
    // null.
    QVERIFY(!current()->parent);
    // Carries out pending deleteLater() calls here, since the test function runs no event loop
    // that would do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestConfigSet::pluginFoldersAreQueuedUnlessIgnored()
{
    // The ignore list holds folders by absolute path, so the entry is written in that form.
    const QString ignored = QDir(store->getPath(9, "ignored")).absolutePath();
    QDir().mkpath(ignored);
    QDir().mkpath(store->getPath(9, "loaded"));
    SettingsFixture::writeFile(store->getPath(4, "ignore.json"),
                               "{\"ignorePlugin\": {\"key\": \"" + ignored.toUtf8() + "\"}}");
    PluginManager* manager = PluginManager::getInstance().data();
    // Folders left over from earlier would be counted as attempts of this start-up.
    manager->queue.clear();
    // Each queued folder is loaded in turn; these hold no plug-in, so each
    // attempt ends in a failure naming its folder.
    QSignalSpy attempts(manager, &PluginManager::applyPluginFailureSig);
    // The spy has to exist by now, because the attempts happen inside init() and can be counted as
    // soon as it returns. Of the two folders one is ignored, which leaves one attempt and an empty
    // queue.
    reload();
    QCOMPARE(attempts.count(), 1);
    QVERIFY(attempts.first().first().toString().contains(QDir(store->getPath(9, "loaded")).absolutePath()));
    QVERIFY(manager->queue.isEmpty());
}

void TestConfigSet::startUpMigratesOldPrinterFiles_data()
{
    // A version that is absent, empty, unreadable or below 2 calls for migration. Version 2 is
    // current, and a higher one such as 3 must be left alone.
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<bool>("completed");
    QTest::newRow("absent") << QByteArray() << true;
    QTest::newRow("empty") << QByteArray("cfgVersion:\n") << true;
    QTest::newRow("not a number") << QByteArray("cfgVersion:new\n") << true;
    QTest::newRow("1.5") << QByteArray("cfgVersion:1.5\n") << true;
    QTest::newRow("2") << QByteArray("cfgVersion:2\n") << false;
    QTest::newRow("3") << QByteArray("cfgVersion:3\n") << false;
}

void TestConfigSet::startUpMigratesOldPrinterFiles()
{
    QFETCH(QByteArray, version);
    QFETCH(bool, completed);
    // A file 0.cfg would load as a second printer beside the one under test.
    QFile::remove(store->getPath(6, "0.cfg"));
    SettingsFixture::writeFile(store->getPath(6, "3.cfg"),
                               "__name:Old\n__inherit:Default\nmachineType:Default\n" + version);
    reload();
    QCOMPARE(store->machineConfs.size(), 1);
    Configuration* printer = store->machineConfs.first();
    // Plain keys come with the parent anyway; its profile keys only with the migration.
    QVERIFY(printer->values.contains("resolutionX"));
    QCOMPARE(printer->values.contains("@@Standard@@layerHeight"), completed);
    // After start-up the version must be 2 if the file was migrated or already said 2. The row
    // with 3 expects false here: a newer version must not be lowered to 2.
    QCOMPARE(printer->values.value("cfgVersion") == "2", completed || version == "cfgVersion:2\n");
}

void TestConfigSet::startUpFallsBackToBackupCopy()
{
    QFile::remove(store->getPath(6, "0.cfg"));
    // The type in the printer file is unknown but the backup names a known one, so the printer
    // comes up from the backup as "Saved".
    SettingsFixture::writeFile(store->getPath(6, "1.cfg"), "__name:Broken\n__inherit:unknown\n");
    SettingsFixture::writeFile(store->getPath(7, "1.cfg"), "__name:Saved\n__inherit:Default\ncfgVersion:2\n");
    // The word "none", in either letter case, means no type on purpose. In the printer file it
    // still leads to the backup, but in the backup it is accepted, where an unknown type as in
    // 3.cfg gets the printer dropped.
    SettingsFixture::writeFile(store->getPath(6, "2.cfg"), "__name:Loose\n__inherit:NONE\n");
    SettingsFixture::writeFile(store->getPath(7, "2.cfg"), "__name:LooseBackup\n__inherit:none\n");
    SettingsFixture::writeFile(store->getPath(6, "3.cfg"), "__name:Dropped\n__inherit:unknown\n");
    SettingsFixture::writeFile(store->getPath(7, "3.cfg"), "__name:DroppedBackup\n__inherit:unknown\n");
    // Has neither a type nor a backup. The printer stays in the list without a name and shows up
    // below as "<empty>".
    SettingsFixture::writeFile(store->getPath(6, "4.cfg"), "__name:NoBackup\n");
    // Does not end in .cfg, so it must not be taken for a printer.
    SettingsFixture::writeFile(store->getPath(6, "4.cfg.tmp123"), "__name:Temporary\n__inherit:Default\n");
    reload();
    QStringList names;
    for (const Configuration* conf : store->machineConfs)
        names << conf->values.value("__name", "<empty>");
    names.sort();
    QCOMPARE(names, QStringList({"<empty>", "LooseBackup", "Saved"}));
    QVERIFY(QFile::exists(store->getPath(6, "3.cfg"))); // dropped for this run only
}

void TestConfigSet::startUpRestoresFirstPrinterForUnknownCurrent()
{
    store->createMachineConfig("Second", "Default");
    store->changedMachine("Second");
    store->saveAllCfg();
    store->deleteMachineConfig("Second");
    // Inserted directly, past the setter, so the modified flag has to be set by hand or the save
    // would skip the global file.
    store->globalConf.values.insert("currMachine", "Second");
    store->globalConf.modified = true;
    store->tryToAutoSave();
    reload();
    // The stored name matches no printer, so the first one is selected. This also needs the
    // deletion to have removed the saved file of "Second", which the restart would otherwise find
    // again.
    QCOMPARE(current()->machineName(), QString("Default"));
    QCOMPARE(MachineListModel::getInstance()->getCurrentMachineName(), QString("Default"));
}

void TestConfigSet::selectionSurvivesRestart()
{
    store->createMachineConfig("Second", "Default");
    // Saves first, so that the flag checked below can only come from the change of selection.
    store->tryToAutoSave();
    store->changedMachine("Second");
    QVERIFY(store->globalConf.modified);
    store->tryToAutoSave();
    reload();
    QCOMPARE(current()->machineName(), QString("Second"));
}

void TestConfigSet::autoSaveWritesChangedPrintersTwice()
{
    // Writes the new printer and clears its flag. With both files then removed, the second save
    // would bring them back if it wrote unmodified printers.
    store->tryToAutoSave();
    const QString machineFile = store->getPath(6, "0.cfg");
    const QString backupFile = store->getPath(7, "0.cfg");
    QVERIFY(QFile::exists(machineFile));
    QFile::remove(machineFile);
    QFile::remove(backupFile);
    store->tryToAutoSave();
    QVERIFY2(!QFile::exists(machineFile), "nothing modified, nothing written");

    const QString factoryValue = current()->parent->values.value("layerHeight");
    store->setMachineConfParaS("layerHeight", "0.02");
    store->tryToAutoSave();
    QVERIFY(!current()->modified);
    QVERIFY(SettingsFixture::readFile(machineFile).contains("layerHeight:0.02\n"));
    // Each save writes the same bytes to the printer folder and the backup folder; start-up falls
    // back to the second copy when the first is unusable.
    QCOMPARE(SettingsFixture::readFile(machineFile), SettingsFixture::readFile(backupFile));

    store->setMachineConfParaS("layerHeight", factoryValue);
    store->tryToAutoSave();
    // A value equal to the factory one is left out of the file. The leading line break limits the
    // search to the plain key, since a profile key such as "@@Standard@@layerHeight" ends in the
    // same text.
    QVERIFY(!SettingsFixture::readFile(machineFile).contains("\nlayerHeight:"));
}

void TestConfigSet::autoSaveSkipsUnnamedAndTypeless()
{
    Configuration* unnamed = store->createMachineConfig("Unnamed", "Default");
    // The name "None" and an empty type each keep a printer from being written.
    unnamed->values.insert("__name", "None");
    Configuration* typeless = store->createMachineConfig("Typeless", "Default");
    typeless->values.insert("machineType", "");
    store->tryToAutoSave();
    QVERIFY(!QFile::exists(unnamed->filePath));
    QVERIFY(!QFile::exists(typeless->filePath));
    // A skipped printer stays modified, so it is still due once its name and type are filled in.
    QVERIFY(unnamed->modified && typeless->modified);
}

// The user is told once which file was not written, and again only when it
// fails anew after a save that reached it.
void TestConfigSet::failedSaveKeepsModifiedFlag()
{
    MyMessageDialog* box = MyMessageDialog::getInstance();
    // Appending a "1" makes the value differ on each call, for example 0.05, 0.051, 0.0511, so the
    // printer is modified every time. The marker title shows whether this save opened the message.
    const auto failToSave = [&] {
        box->setTitle("untouched");
        store->setMachineConfParaS("layerHeight", store->getMachineConfParaS("layerHeight") + "1");
        store->tryToAutoSave();
    };
    // A folder in the way of the printer's file makes the save fail.
    const QString file = store->getPath(6, "0.cfg");
    QVERIFY(QDir().mkpath(file));
    failToSave();
    QVERIFY(current()->modified);
    QCOMPARE(box->getTitle(), QString("Settings not saved"));
    QVERIFY2(box->getMessage().contains(QDir::toNativeSeparators(file)), qPrintable(box->getMessage()));
    // Only the printer's own file is blocked; the backup could be written and must not be named.
    QVERIFY(!box->getMessage().contains(store->getPath(7, "0.cfg")));
    // A second failure in a row stays quiet, so a lasting problem does not bring up the message at
    // each automatic save.
    failToSave();
    QCOMPARE(box->getTitle(), QString("untouched"));

    // With the way clear the save succeeds without a message, and this success makes the next
    // failure worth reporting again.
    QVERIFY(QDir(file).removeRecursively());
    store->setMachineConfParaS("layerHeight", "0.02");
    store->tryToAutoSave();
    QVERIFY(!current()->modified);
    QCOMPARE(box->getTitle(), QString("untouched"));
    QVERIFY(SettingsFixture::readFile(store->getPath(6, "0.cfg")).contains("layerHeight:0.02"));

    // By now a real file is there, and it has to go before a folder can take its name.
    QVERIFY(QFile::remove(file) && QDir().mkpath(file));
    failToSave();
    QCOMPARE(box->getTitle(), QString("Settings not saved"));
    QVERIFY(QDir(file).removeRecursively());
    // Nothing is changed before this save. It writes only because the failed one kept the modified
    // flag.
    store->tryToAutoSave();
    QVERIFY(!current()->modified);
}

void TestConfigSet::saveAllAnnouncesBeforeWriting()
{
    const QString file = store->getPath(6, "0.cfg");
    // Starts as true, so the test also fails if the signal never comes.
    bool writtenBeforeSignal = true;
    QMetaObject::Connection link = connect(store, &ConfigSet::beforeConfSaveSig, this,
                                           [&] { writtenBeforeSignal = QFile::exists(file); });
    store->saveAllCfg();
    // The lambda refers to local variables, so the connection must end before they go out of
    // scope.
    disconnect(link);
    QVERIFY(!writtenBeforeSignal);
    QVERIFY(QFile::exists(file));
    QCOMPARE(CmdRecord::getInstance()->recordings.last().items.last().name, QString("saveAllCfg"));
}

void TestConfigSet::factoryResetDeletesOnlyOwnedNames()
{
    store->createMachineConfig("Extra", "Default");
    store->setGlobalConfParaS("languageName", "de");
    store->saveAllCfg();
    const QString dir = store->configDir;
    // These four must survive the reset: the login file, an installed plug-in, and a file and a
    // folder the store does not know. Deleting the whole config folder would take them along.
    SettingsFixture::writeFile(dir + "/userLogin.cfg", "kept");
    SettingsFixture::writeFile(dir + "/plugin/some/plugin.json", "{}");
    SettingsFixture::writeFile(dir + "/notes.txt", "not ours");
    SettingsFixture::writeFile(dir + "/other/file", "not ours");
    SettingsFixture::writeFile(dir + "/resin/r.cfg", "ours");

    QSignalSpy before(store, &ConfigSet::factorySettingPrevSig);
    QSignalSpy after(store, &ConfigSet::factorySettingSig);
    store->factorySetting();
    QCOMPARE(before.count(), 1);
    QCOMPARE(after.count(), 1);

    for (const char* kept : {"userLogin.cfg", "plugin/some/plugin.json", "notes.txt", "other/file"})
        QVERIFY2(QFile::exists(dir + "/" + kept), kept);
    QVERIFY(!QFile::exists(dir + "/resin/r.cfg"));
    // The defaults are back in memory only; the reset itself writes no global.cfg.
    QVERIFY(!QFile::exists(dir + "/global.cfg"));
    QCOMPARE(store->machineConfs.size(), 1);
    QCOMPARE(current()->machineName(), QString("Default"));
    QCOMPARE(store->getGlobalConfParaS("languageName"), QString("en"));
    // The list model has to drop the removed printers as well.
    QCOMPARE(MachineListModel::getInstance()->getCount(), 1);
}

void TestConfigSet::factoryResetQuestion()
{
    store->createMachineConfig("Extra", "Default");
    CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    // The reset flips this value instead of setting a fixed one, so the starting value is kept for
    // comparison.
    const bool mode = machine->getIsRestoreFactoryMode();
    MyMessageDialog* box = MyMessageDialog::getInstance();
    // Only asks; nothing is reset until the box is accepted.
    store->tryToFactorySetting();
    QCOMPARE(box->getTitle(), QString("Factory setting"));
    QCOMPARE(box->getType(), QString("yesNo"));
    box->reject();
    QCOMPARE(store->machineConfs.size(), 2);
    QCOMPARE(machine->getIsRestoreFactoryMode(), mode);
    // The box keeps its handler after reject(), so the same question can still be accepted without
    // asking again.
    box->accept();
    QCOMPARE(store->machineConfs.size(), 1);
    QCOMPARE(machine->getIsRestoreFactoryMode(), !mode);
}

void TestConfigSet::restartQuestion()
{
    MyMessageDialog* box = MyMessageDialog::getInstance();
    store->setGlobalConfParaS("graphicsQuality", "4");
    box->setTitle("untouched");
    // The values are compared as numbers: "04" equals the stored 4, so no question comes up.
    store->questionSetGlobalConfParaS("graphicsQuality", "04", "Restart", "Needs a restart");
    QCOMPARE(box->getTitle(), QString("untouched"));

    store->questionSetGlobalConfParaS("graphicsQuality", "2", "Restart", "Needs a restart");
    QCOMPARE(box->getTitle(), QString("Restart"));
    // Closing the box without an answer keeps the old value but still sends the notification, so a
    // control that already shows the new choice reads the stored 4 again.
    QSignalSpy refreshed(GlobalPara::getInstance(), &GlobalPara::graphicsQuality_Notify);
    box->closeFun();
    QCOMPARE(refreshed.count(), 1);
    QCOMPARE(store->getGlobalConfParaS("graphicsQuality"), QString("4"));

    box->accept();
    // Only accepting stores the value, and it also asks the program to close.
    QCOMPARE(store->getGlobalConfParaS("graphicsQuality"), QString("2"));
    QVERIFY(SoftControl::getInstance()->getIsSoftwareClose());
}

void TestConfigSet::logFileIsCut()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.log");
    // 10000001 bytes, of which the last 1000000 are b. Only that tail may remain, so with the four
    // letters of "next" the file ends up at 1000004 bytes, beginning with b.
    QByteArray content(10000001, 'a');
    content.replace(content.size() - 1000000, 1000000, QByteArray(1000000, 'b'));
    SettingsFixture::writeFile(path, content);
    // The store has a single log file object, which must be closed before it can open another
    // path.
    store->logFile.close();
    QTextStream* stream = store->getDebugOut(path);
    *stream << "next" << Qt::flush;
    const QByteArray after = SettingsFixture::readFile(path);
    QCOMPARE(after.size(), 1000000 + 4);
    QVERIFY(after.startsWith("bbbb"));
    QVERIFY(after.endsWith("bnext"));
    // Closed before dir is destroyed, because Windows does not delete a file that is still open.
    store->logFile.close();
}

void TestConfigSet::selectAllFollowsStoredSetting_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("selectAll");
    QTest::newRow("one") << "1" << true;
    // Any number other than 0 counts as on, fractions included. Empty text and words count as off.
    QTest::newRow("other number") << "2.5" << true;
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("not a number") << "yes" << false;
}

void TestConfigSet::selectAllFollowsStoredSetting()
{
    QFETCH(QString, stored);
    QFETCH(bool, selectAll);
    // Set to the opposite first, so a match afterwards can only come from start-up.
    LoadedFileListModel::getInstance()->setSelectAll(!selectAll);
    store->setGlobalConfParaS("bSelectAll", stored);
    // reload() reads from disk, so without this save the stored value would be lost.
    store->tryToAutoSave();
    reload();
    QCOMPARE(LoadedFileListModel::getInstance()->getSelectAll(), selectAll);
}

// Runs on a QCoreApplication and needs no display. The .moc include below is required because the
// Q_OBJECT class is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(TestConfigSet)
#include "tst_ConfigSet.moc"

