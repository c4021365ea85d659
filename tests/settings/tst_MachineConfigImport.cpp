#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "settings/MachineConfigImport.h"
#include "settings/NameSanitizer.h"
#include "io/UserFileRequests.h"
#include "scene/ModelFileService.h"
#include "support/SettingsFixture.h"
#include "ui/MyMessageDialog.h"
#include "view/WindowOpPara.h"

// Merging exported and foreign ".cfg" files into the current printer.
class TestMachineConfigImport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void exportedFromOnePrinterImportsIntoAnother();
    void plainFileBecomesNamedProfile();
    void collidingProfilesGetUniqueNames();
    void foreignTypeKeepsMachineKeys();
    void filterAndFixedKeysNeverReachThePrinter();
    void namesFromFilesAreCleaned_data();
    void namesFromFilesAreCleaned();
    void missingFileStillReportsMerge();
    void openedSettingsFileIsImportedWhateverItsSuffixCase_data();
    void openedSettingsFileIsImportedWhateverItsSuffixCase();

private:
    QString writeCfg(const QString& name, const QByteArray& content);
    QString machineValue(const QString& key) const;

    SettingsFixture fixture;
    ConfigSet* store = nullptr;
    CurrentMachinePara* para = nullptr;
    QTemporaryDir files;
};

void TestMachineConfigImport::init()
{
    store = fixture.freshStore();
    para = CurrentMachinePara::getInstance();
    Configuration* conf = store->createMachineConfig("Default", "Default");
    store->changedMachine(conf->machineName());
    // The file service takes the imports the dialogs announce.
    ModelFileService::getInstance();
}

QString TestMachineConfigImport::writeCfg(const QString& name, const QByteArray& content)
{
    const QString path = files.filePath(name);
    SettingsFixture::writeFile(path, content);
    return path;
}

QString TestMachineConfigImport::machineValue(const QString& key) const
{
    return store->currentMachineConf->values.value(key, "<absent>");
}

void TestMachineConfigImport::exportedFromOnePrinterImportsIntoAnother()
{
    // Export every profile of an ELEGOO printer, then import into a second one.
    Configuration* source = store->createMachineConfig("Source", "ELEGOO MARS 3");
    store->changedMachine(source->machineName());
    para->addNewProfile("Special");
    para->setLayerHeight("0.08");
    const QString path = files.filePath("_Source_all_profile.cfg");
    QVERIFY(source->save(path, true, &para->profileParaKeys, false));

    Configuration* target = store->createMachineConfig("Target", "ELEGOO MARS 3");
    store->changedMachine(target->machineName());
    QVERIFY(!para->profileModel.contains("Special"));
    UserFileRequests::getInstance()->importMachineConfig(path, &para->profileParaKeys, "add_new_profile");
    QVERIFY(para->profileModel.contains("Special"));
    QCOMPARE(para->currProfile, QString("Special"));
    QCOMPARE(para->layerHeight, 0.08);
}

void TestMachineConfigImport::plainFileBecomesNamedProfile()
{
    const QString path = writeCfg("_Resin_A_profile.cfg", "layerHeight:0.09\nnormalExposureTime:3\n");
    MachineConfigImport::run(path, &para->profileParaKeys, "add_new_profile");
    QCOMPARE(para->currProfile, QString("Resin-A"));
    QCOMPARE(para->layerHeight, 0.09);
    QCOMPARE(machineValue("@@Resin-A@@normalExposureTime"), QString("3"));
    // Importing the same file again overwrites that profile.
    SettingsFixture::writeFile(path, "layerHeight:0.11\n");
    MachineConfigImport::run(path, &para->profileParaKeys, "add_new_profile");
    QCOMPARE(para->profileModel.count("Resin-A"), 1);
    QCOMPARE(para->layerHeight, 0.11);
}

void TestMachineConfigImport::collidingProfilesGetUniqueNames()
{
    para->addNewProfile("Fast");
    para->setLayerHeight("0.01");
    // The file's own "Fast*1" must not be overwritten by its renamed "Fast".
    const QString path = writeCfg("profiles.cfg", "currProfile:Fast\n@@Fast@@layerHeight:0.06\n"
                                                  "@@Fast*1@@layerHeight:0.07\n@@Coarse@@layerHeight:0.02\n");
    MachineConfigImport::run(path, &para->profileParaKeys, "add_new_profile");
    QCOMPARE(machineValue("@@Fast@@layerHeight"), QString("0.01"));
    QCOMPARE(machineValue("@@Fast*2@@layerHeight"), QString("0.06"));
    QCOMPARE(machineValue("@@Fast*1@@layerHeight"), QString("0.07"));
    QCOMPARE(para->currProfile, QString("Fast*2"));
    QCOMPARE(machineValue("@@Coarse@@layerHeight"), QString("0.02"));
}

void TestMachineConfigImport::foreignTypeKeepsMachineKeys()
{
    store->currentMachineConf->values.insert("bAntiAliasingVisible", "0");
    para->updateUI();
    const QString width = machineValue("machineWidth");
    const QString path = writeCfg("foreign.cfg", "machineType:Other Printer\nmachineWidth:999\n"
                                                 "antiAliasLevel:8\n@@Standard@@antiAliasLevel:8\n"
                                                 "dentalApplicationIndex:3\n");
    MyMessageDialog* dialog = MyMessageDialog::getInstance();
    dialog->setType(QString());
    UserFileRequests::getInstance()->importMachineConfig(path, nullptr, QString());
    QCOMPARE(dialog->getType(), QString("info"));
    QCOMPARE(machineValue("machineWidth"), width);
    QCOMPARE(machineValue("machineType"), QString("Default"));
    QCOMPARE(machineValue("@@Standard@@antiAliasLevel"), QString("4"));
    QCOMPARE(machineValue("dentalApplicationIndex"), QString("3"));

    // A file without a type never counts as foreign.
    const QString untyped = writeCfg("untyped.cfg", "@@Standard@@machineWidth:99\n");
    QCOMPARE(MachineConfigImport::run(untyped, nullptr, QString()), MachineConfigImport::Merged);
    QCOMPARE(machineValue("machineWidth"), QString("99"));
}

void TestMachineConfigImport::filterAndFixedKeysNeverReachThePrinter()
{
    const QString name = machineValue("__name");
    const QString path = writeCfg("mixed.cfg", "__name:Hijack\nresinModel:X\nautoLayoutMinDistance:9\n"
                                               "layerHeight:0.3\n");
    MachineConfigImport::run(path, &para->profileParaKeys, QString());
    QCOMPARE(machineValue("__name"), name);
    QVERIFY(machineValue("resinModel") != "X");
    QVERIFY(machineValue("autoLayoutMinDistance") != "9");
}

void TestMachineConfigImport::namesFromFilesAreCleaned_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("clean");
    QTest::newRow("marks") << "a@@b&@c" << "abc";
    QTest::newRow("joined marks") << "x&@@@y" << "xy";
    QTest::newRow("last at sign") << "x@" << "x";
    QTest::newRow("separators") << "../up\\dir" << "..updir";
    QTest::newRow("control") << QString("t\x01" "ab\x7f") << "tab";
}

void TestMachineConfigImport::namesFromFilesAreCleaned()
{
    QFETCH(QString, raw);
    QFETCH(QString, clean);
    QCOMPARE(NameSanitizer::clean(raw), clean);
}

void TestMachineConfigImport::missingFileStillReportsMerge()
{
    QSignalSpy changed(store, &ConfigSet::changeMachineSig);
    UserFileRequests::getInstance()->importMachineConfig(files.filePath("absent.cfg"), nullptr, "show_on_progress");
    QCOMPARE(changed.count(), 1);
    QCOMPARE(WindowOpPara::getInstance()->progressText, QString("Successful merge configuration!"));
}

namespace {

// Answers yes to every question and notes what it was asked and refused.
class AcceptingMessages : public MessagePort
{
public:
    AcceptingMessages() { MessagePort::install(this); }
    ~AcceptingMessages() override { MessagePort::install(nullptr); }
    bool showQuestion(const QString& title, const QString&, Handler accept, void* userValue) override
    {
        questions << title;
        accept(userValue);
        return true;
    }
    void showUnsupportedSuffix(const QString& suffix) override { refusedSuffixes << suffix; }
    QStringList questions;
    QStringList refusedSuffixes;
};

} // namespace

void TestMachineConfigImport::openedSettingsFileIsImportedWhateverItsSuffixCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("lower case") << "opened.cfg";
    QTest::newRow("upper case") << "OPENED.CFG";
    QTest::newRow("mixed case") << "Opened.Cfg";
    QTest::newRow("blank after the suffix") << "opened.cfg ";
}

// Opening a settings file asks before it imports, as the file dialog and a
// drop open it: the suffix is read as the loader registry reads it, which
// would refuse "cfg" as an unknown model format.
void TestMachineConfigImport::openedSettingsFileIsImportedWhateverItsSuffixCase()
{
    QFETCH(QString, name);
    const QString path = writeCfg(name, "dentalApplicationIndex:3\n");
    AcceptingMessages messages;
    UserFileRequests::getInstance()->open(path);
    QCOMPARE(messages.questions, QStringList{"Import Settings"});
    QVERIFY(messages.refusedSuffixes.isEmpty());
    QCOMPARE(machineValue("dentalApplicationIndex"), QString("3"));
}

QTEST_MAIN(TestMachineConfigImport)
#include "tst_MachineConfigImport.moc"
