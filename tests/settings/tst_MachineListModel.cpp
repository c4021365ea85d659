#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "app/CmdRecord.h"
#include "plugin/PluginBase.h"
#include "plugin/PluginManager.h"
#include "settings/ConfigSet.h"
#include "settings/MachineListModel.h"
#include "support/SettingsFixture.h"

// A machine plug-in as the list sees it: only its machine types matter.
class FakeMachinePlugin : public PluginBase
{
    Q_OBJECT
    Q_PROPERTY(QStringList MachineTypeList MEMBER machineTypes CONSTANT)
public:
    explicit FakeMachinePlugin(QStringList types) : machineTypes(std::move(types)) {}
    bool preInit(const QString&) override { return true; }
    bool packageCheck() override { return true; }
    bool init(const QString&) override { return true; }
    bool uninstall() override { return true; }
    bool canHandle(const QVariantList&) override { return false; }
    bool runCommand(const QString&, QVariantList&) override { return false; }

    QStringList machineTypes;
};

class OtherPlugin : public FakeMachinePlugin
{
    Q_OBJECT
public:
    OtherPlugin() : FakeMachinePlugin({}) {}
};

class TestMachineListModel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void rowsAndProperties();
    void addingMakesThePrinterCurrent();
    void printerWithoutDefinitionIsNotAdded();
    void addingWithProfile_data();
    void addingWithProfile();
    void deletingKeepsTheRowNumber();
    void lastPrinterStaysUnlessEnforced();
    void outOfRangeIndexesAreIgnored();
    void renaming_data();
    void renaming();
    void renameSurvivesRestart();
    void pluginUpdateBringsPrintersBack();
    void backupIsForgottenOnTimerTick();
    void selectingUnknownNameKeepsIndex();

private:
    QString addPrinter(const QString& name, const QString& type = "Default");

    SettingsFixture fixture;
    ConfigSet* store = nullptr;
    MachineListModel* list = nullptr;
    QAbstractItemModelTester* tester = nullptr;
};

void TestMachineListModel::init()
{
    store = fixture.freshStore();
    list = MachineListModel::getInstance();
    tester = new QAbstractItemModelTester(list, QAbstractItemModelTester::FailureReportingMode::QtTest, this);
    CmdRecord::getInstance()->cancelRecord();
    CmdRecord::getInstance()->startRecord();
}

void TestMachineListModel::cleanup()
{
    delete tester;
}

QString TestMachineListModel::addPrinter(const QString& name, const QString& type)
{
    list->addNewMachine(name, type);
    return list->getCurrentMachineName();
}

void TestMachineListModel::rowsAndProperties()
{
    QCOMPARE(list->getCount(), 1);
    QCOMPARE(list->getCurrentIndex(), 0);
    QCOMPARE(list->data(list->index(0), MachineListModel::MachineNameRole).toString(), QString("Default"));
    QVERIFY(!list->data(list->index(0), Qt::DisplayRole).isValid());
    QVERIFY(!list->data(list->index(5), MachineListModel::MachineNameRole).isValid());
    QCOMPARE(list->roleNames().value(MachineListModel::MachineNameRole), QByteArray("machineName"));

    list->clear();
    QCOMPARE(list->getCount(), 0);
    QCOMPARE(list->getCurrentIndex(), 0); // kept, but names no entry
    QCOMPARE(list->getCurrentMachineName(), QString("None"));
}

void TestMachineListModel::addingMakesThePrinterCurrent()
{
    QSignalSpy count(list, &MachineListModel::count_Notify);
    QSignalSpy index(list, &MachineListModel::currentIndex_Notify);
    QCOMPARE(addPrinter("ELEGOO MARS 3", "ELEGOO MARS 3"), QString("ELEGOO MARS 3"));
    QCOMPARE(addPrinter("ELEGOO MARS 3", "ELEGOO MARS 3"), QString("ELEGOO MARS 3 *1"));
    QCOMPARE(count.count(), 2);
    QVERIFY(index.count() >= 2);
    QCOMPARE(list->getCurrentIndex(), 2);
    QCOMPARE(store->currentMachineConf->machineName(), QString("ELEGOO MARS 3 *1"));
    QCOMPARE(store->getMachineConfParaS("resolutionX"), QString("4098"));
    const auto& items = CmdRecord::getInstance()->recordings.last().items;
    QCOMPARE(items.first().name, QString("@createMachineIfNotExist"));
}

// Nothing could be sliced for it: the current printer stays, and the user
// is told why.
void TestMachineListModel::printerWithoutDefinitionIsNotAdded()
{
    addPrinter("Mars", "ELEGOO MARS 3");
    QSignalSpy count(list, &MachineListModel::count_Notify);
    QSignalSpy index(list, &MachineListModel::currentIndex_Notify);
    QCOMPARE(addPrinter("Ray", "NO SUCH PRINTER"), QString("Mars"));
    QCOMPARE(list->getCount(), 2);
    QCOMPARE(count.count(), 0);
    QCOMPARE(index.count(), 0);
    QCOMPARE(store->currentMachineConf->machineName(), QString("Mars"));
    QVERIFY(!store->findMachineConfig("Ray"));
}

void TestMachineListModel::addingWithProfile_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<double>("thickness");
    QTest::addColumn<QString>("layerHeight"); // of the profile; "<absent>" when not written
    QTest::newRow("profile and thickness") << "Fast" << 0.035 << "0.035";
    // The new current profile is then seeded with the printer's inherited value.
    QTest::newRow("profile without thickness") << "Fast" << 0.0 << "0.05";
    QTest::newRow("no profile") << "" << 0.035 << "<absent>";
}

void TestMachineListModel::addingWithProfile()
{
    QFETCH(QString, profile);
    QFETCH(double, thickness);
    QFETCH(QString, layerHeight);
    list->addNewMachine("P", "Default", profile, thickness);
    const Configuration* conf = store->currentMachineConf;
    QCOMPARE(conf->values.value("@@Fast@@layerHeight", "<absent>"), layerHeight);
    if (!profile.isEmpty())
        QCOMPARE(conf->values.value("currProfile"), profile);
}

void TestMachineListModel::deletingKeepsTheRowNumber()
{
    addPrinter("B");
    addPrinter("C");
    list->setCurrentIndex(1);
    list->deleteMachineByUniqueName("Default");
    QCOMPARE(list->getCurrentIndex(), 1);
    QCOMPARE(list->getCurrentMachineName(), QString("C"));
    QCOMPARE(store->currentMachineConf->machineName(), QString("C"));
    list->deleteCurrentMachine();
    QCOMPARE(list->getCurrentIndex(), 0);
    QCOMPARE(list->getCurrentMachineName(), QString("B"));
    QCOMPARE(store->machineConfs.size(), 1);
}

void TestMachineListModel::lastPrinterStaysUnlessEnforced()
{
    list->deleteCurrentMachine();
    list->deleteMachineByindex(0);
    QCOMPARE(list->getCount(), 1);
    list->deleteMachineByUniqueName("Default", true);
    QCOMPARE(list->getCount(), 0);
    QCOMPARE(list->getCurrentIndex(), -1);
    QCOMPARE(list->getCurrentMachineName(), QString("None"));
    QVERIFY(!store->currentMachineConf);
}

void TestMachineListModel::outOfRangeIndexesAreIgnored()
{
    addPrinter("B");
    QSignalSpy index(list, &MachineListModel::currentIndex_Notify);
    list->setCurrentIndex(-1);
    list->setCurrentIndex(2);
    list->deleteMachineByindex(7);
    QCOMPARE(index.count(), 0);
    QCOMPARE(list->getCount(), 2);
}

void TestMachineListModel::renaming_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free name") << "Mine" << "Mine";
    QTest::newRow("name of another printer") << "Default" << "Default *1";
    QTest::newRow("own name") << "B" << "B";
    QTest::newRow("hash removed") << "My#Printer" << "MyPrinter";
}

void TestMachineListModel::renaming()
{
    QFETCH(QString, newName);
    QFETCH(QString, expected);
    addPrinter("B");
    QSignalSpy type(store, &ConfigSet::changeMachineTypeSig);
    list->setCurrentMachineName(newName);
    QCOMPARE(list->getCurrentMachineName(), expected);
    QCOMPARE(store->currentMachineConf->machineName(), expected);
    QCOMPARE(store->getGlobalConfParaS("currMachine"), expected);
    QCOMPARE(type.count(), 1);
}

void TestMachineListModel::renameSurvivesRestart()
{
    addPrinter("B");
    store->tryToAutoSave();
    list->setCurrentMachineName("Renamed");
    store->tryToAutoSave();
    store->clearAll();
    store->init();
    QCOMPARE(store->currentMachineConf->machineName(), QString("Renamed"));
    QCOMPARE(list->getCurrentMachineName(), QString("Renamed"));
}

void TestMachineListModel::pluginUpdateBringsPrintersBack()
{
    addPrinter("Mars", "ELEGOO MARS 3");
    addPrinter("Mars", "ELEGOO MARS 3");
    addPrinter("Saturn", "ELEGOO SATURN 2");
    PluginManager* manager = PluginManager::getInstance().data();
    emit manager->deletePluginMachineListSig({"ELEGOO MARS 3", "ELEGOO SATURN 2"});
    QCOMPARE(list->getCount(), 1);
    QCOMPARE(list->getCurrentMachineName(), QString("Default"));

    OtherPlugin unrelated;
    emit manager->applyPluginNotifyOutSideSig(&unrelated);
    QCOMPARE(list->getCount(), 1);

    FakeMachinePlugin plugin({"ELEGOO MARS 3", "ELEGOO SATURN 2"});
    emit manager->applyPluginNotifyOutSideSig(&plugin);
    QStringList names;
    for (const MachineListItem& item : list->items())
        names << item.machineName;
    QCOMPARE(names, QStringList({"Default", "Mars", "Mars *1", "Saturn"}));
    QCOMPARE(list->getCurrentMachineName(), QString("Saturn"));
    QCOMPARE(store->currentMachineConf->values.value("machineType"), QString("ELEGOO SATURN 2"));

    // Applied a second time, nothing is left to restore.
    emit manager->applyPluginNotifyOutSideSig(&plugin);
    QCOMPARE(list->getCount(), 4);
}

void TestMachineListModel::backupIsForgottenOnTimerTick()
{
    addPrinter("Mars", "ELEGOO MARS 3");
    PluginManager* manager = PluginManager::getInstance().data();
    emit manager->deletePluginMachineListSig({"ELEGOO MARS 3"});
    QTest::qWait(BackupMachineList::kKeepMs + 500);
    FakeMachinePlugin plugin({"ELEGOO MARS 3"});
    emit manager->applyPluginNotifyOutSideSig(&plugin);
    QCOMPARE(list->getCount(), 1);
}

void TestMachineListModel::selectingUnknownNameKeepsIndex()
{
    addPrinter("B");
    QSignalSpy changed(list, &QAbstractItemModel::dataChanged);
    list->selectMachineByName("Nobody");
    QCOMPARE(list->getCurrentIndex(), 1);
    QCOMPARE(changed.count(), 1);
    list->selectMachineByName("Default");
    QCOMPARE(list->getCurrentIndex(), 0);
    QCOMPARE(store->currentMachineConf->machineName(), QString("B")); // the store is not changed
}

QTEST_GUILESS_MAIN(TestMachineListModel)
#include "tst_MachineListModel.moc"
