#include <QDir>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "platform/FileLock.h"
#include "plugin/AddMachinePlugin.h"
#include "plugin/PluginBase.h"
#include "plugin/PluginManager.h"
#include "plugin/PluginManifest.h"
#include "plugin/PluginsModel.h"
#include "settings/ConfigSet.h"
#include "settings/Configuration.h"
#include "settings/MachineListModel.h"
#include "settings/VendorListModel.h"
#include "slicer/LayerPreviewPort.h"
#include "support/PluginFolders.h"
#include "ui/MyMessageDialog.h"

// Installing and removing plug-ins: printers they bring come and go with
// them, and a package that names a program outside itself is refused.
class TestPluginManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void machinePluginAddsAndRemovesItsPrinters();
    void deviceKindBringsOnePrinter();
    void machineTypeAsEditorsWriteIt_data();
    void machineTypeAsEditorsWriteIt();
    void converterOutsideThePackageIsRefused_data();
    void converterOutsideThePackageIsRefused();
    void machineFileOutsideIsRefused_data();
    void machineFileOutsideIsRefused();
    void suffixTablesFollowThePrinter();
    void sameIdentifierAsksBeforeReplacing();
    void refusedPackagesSayWhy_data();
    void refusedPackagesSayWhy();
    void leftoverUnpackFoldersAreRemoved();
    void dataFilesBesideTheManifestStayData();
    void packagesOfOneNameKeepTheirOwnFolders();
    void reinstallWhileTheRemovedOneConverts();
    void packageNamesAsUsersGiveThem_data();
    void packageNamesAsUsersGiveThem();
    void pluginPrinterIsCurrentAfterRestart();

private:
    static bool catalogueHas(const QString& machineType);
    static bool settingsHave(const QString& machineType);
    static QString packed(const QString& folder);
    // The unpack folders and their locks in the temporary folder.
    static QStringList unpackFolders();

    QTemporaryDir home;
    QTemporaryDir work;
};

void TestPluginManager::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8()); // the trash
    // Packages are unpacked in a temporary folder of this test's own.
    QVERIFY(QDir().mkpath(home.filePath("tmp")));
    qputenv("TMPDIR", home.filePath("tmp").toUtf8());
    QDir().mkpath(ConfigSet::getInstance()->getPath(9, QString()));
    // The user's printers follow the plug-ins, as at start-up.
    PluginManager::getInstance()->connectPrinterList(MachineListModel::getInstance());
}

// A test that failed midway leaves no plug-in to the next.
void TestPluginManager::cleanup()
{
    PluginManager* manager = PluginManager::getInstance().data();
    for (PluginBase* p : manager->pluginMap())
        manager->removePlugin(p, true);
}

bool TestPluginManager::catalogueHas(const QString& machineType)
{
    for (const VendorMachineItem& item : VendorListModel::getInstance()->items())
        if (item.machineType == machineType)
            return true;
    return false;
}

bool TestPluginManager::settingsHave(const QString& machineType)
{
    for (Configuration* conf : ConfigSet::getInstance()->factoryMachineConfs)
        if (conf->values.value("machineType") == machineType)
            return true;
    return false;
}

QStringList TestPluginManager::unpackFolders()
{
    return QDir(QDir::tempPath()).entryList({"volmirax-plugin-*"}, QDir::AllEntries | QDir::Hidden);
}

QString TestPluginManager::packed(const QString& folder)
{
    return packPluginFolder(folder) ? folder + ".VXplugin" : QString();
}

void TestPluginManager::machinePluginAddsAndRemovesItsPrinters()
{
    const QString folder = work.filePath("acme-printers");
    QJsonObject manifest = PluginFolders::printersManifest(
        "acme-printers-1", "Acme printers",
        PluginFolders::machineList("Acme", {"Acme One:cfg/one.cfg", "Acme Two:cfg/two.cfg"}, {"Acme One:one.png"}));
    manifest.insert("pluginVersion", 1);
    QVERIFY(PluginFolders::writeManifest(folder, manifest));
    const QByteArray rest = "__inherit:@default\nresolutionX:2560\nresolutionY:1440\n";
    QVERIFY(PluginFolders::writeFile(folder + "/cfg/one.cfg", "machineType:Acme One\n" + rest));
    QVERIFY(PluginFolders::writeFile(folder + "/cfg/two.cfg", "machineType:Acme Two\n" + rest));
    QVERIFY(PluginFolders::writeFile(folder + "/one.png", "png"));

    PluginManager* manager = PluginManager::getInstance().data();
    PluginsModel* list = PluginsModel::getInstance();
    QSignalSpy removed(manager, &PluginManager::deletePluginMachineListSig);
    QVERIFY(manager->loadPlugin(packed(folder), ExecutablePlugin::ProgressCallback()));
    QVERIFY(manager->pluginMap().contains("acme-printers-1"));
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->data(list->index(0), PluginsModel::NameRole).toString(), QString("Acme printers"));
    QVERIFY(list->isPluginValid(0));
    QVERIFY(catalogueHas("Acme One"));
    QVERIFY(settingsHave("Acme One"));
    // A printer without a picture is not offered.
    QVERIFY(!catalogueHas("Acme Two"));
    const QString installed = manager->pluginMap().value("acme-printers-1")->pluginPath;
    QVERIFY(installed.startsWith(ConfigSet::getInstance()->getPath(9, QString())));

    list->deletePlugin(0);
    QCOMPARE(list->rowCount(), 0);
    QVERIFY(manager->pluginMap().isEmpty());
    QVERIFY(!catalogueHas("Acme One"));
    QVERIFY(!settingsHave("Acme One"));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().first().toStringList(), QStringList({"Acme One", "Acme Two"}));
    QVERIFY(!QFileInfo::exists(installed));
    // The author's folder is not the program's to discard.
    QVERIFY(QFileInfo::exists(folder + "/plugin.json"));
}

// A manifest without a kind whose type is "device": the printer described
// beside it, under the vendor it names.
void TestPluginManager::deviceKindBringsOnePrinter()
{
    const QString folder = work.filePath("device");
    QJsonObject m = PluginFolders::converterManifest("Orbit", "", QString());
    QJsonObject info = m.value("info").toObject();
    info.insert("type", "DEVICE");
    info.insert("vender", "Orbit Labs");
    m.insert("info", info);
    QVERIFY(PluginFolders::writeManifest(folder, m));
    // Written by an editor that starts the file with a byte order mark.
    QVERIFY(PluginFolders::writeFile(folder + "/device.cfg", "\xEF\xBB\xBFmachineType:Orbit X1\r\nresolutionX:2560\n"));
    PluginManager* manager = PluginManager::getInstance().data();

    // Without its picture the package is incomplete.
    QVERIFY(!manager->loadPlugin(packed(folder), ExecutablePlugin::ProgressCallback()));
    QVERIFY(!catalogueHas("Orbit X1"));

    QVERIFY(PluginFolders::writeFile(folder + "/device.png", "png"));
    QVERIFY(manager->loadPlugin(packed(folder), ExecutablePlugin::ProgressCallback()));
    const QString id = producerIdentifier("Orbit Labs");
    QVERIFY(manager->pluginMap().contains(id));
    QCOMPARE(manager->pluginMap().value(id)->type, int(PluginTypeOrdinaryExecAddMachine));
    QVERIFY(catalogueHas("Orbit X1"));
    QVERIFY(settingsHave("Orbit X1"));

    // The user's printer of that type is current when the plug-in goes: it
    // goes too, rather than stay without its definition, and comes back
    // with the plug-in.
    MachineListModel* printers = MachineListModel::getInstance();
    const int before = printers->getCount();
    printers->addNewMachine("My orbit", "Orbit X1");
    QCOMPARE(printers->getCurrentMachineName(), QString("My orbit"));
    manager->removePlugin(manager->pluginMap().value(id), true);
    QVERIFY(!catalogueHas("Orbit X1"));
    QVERIFY(!settingsHave("Orbit X1"));
    QCOMPARE(printers->getCount(), before);
    QVERIFY(printers->getCurrentMachineName() != QString("My orbit"));
    QVERIFY(ConfigSet::getInstance()->currentMachineConf->values.value("machineType") != QString("Orbit X1"));
    QVERIFY(manager->loadPlugin(packed(folder), ExecutablePlugin::ProgressCallback()));
    QCOMPARE(printers->getCount(), before + 1);
    QCOMPARE(printers->getCurrentMachineName(), QString("My orbit"));
    QCOMPARE(ConfigSet::getInstance()->currentMachineConf->values.value("resolutionX"), QString("2560"));
    printers->deleteMachineByUniqueName("My orbit", true);
    manager->removePlugin(manager->pluginMap().value(id), true);
}

void TestPluginManager::machineTypeAsEditorsWriteIt_data()
{
    QTest::addColumn<QByteArray>("cfg");
    QTest::addColumn<QString>("machineType");
    QTest::newRow("plain") << QByteArray("machineType:Orbit X1\nresolutionX:2560\n") << "Orbit X1";
    QTest::newRow("CRLF") << QByteArray("resolutionX:2560\r\nmachineType:Orbit X1\r\n") << "Orbit X1";
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBFmachineType:Orbit X1\r\n") << "Orbit X1";
    QTest::newRow("key in other case") << QByteArray("MACHINETYPE:Orbit X1") << "Orbit X1";
    QTest::newRow("none") << QByteArray("resolutionX:2560\n") << "";
}

void TestPluginManager::machineTypeAsEditorsWriteIt()
{
    QFETCH(QByteArray, cfg);
    QFETCH(QString, machineType);
    const QString path = work.filePath("types/device.cfg");
    QVERIFY(PluginFolders::writeFile(path, cfg));
    QCOMPARE(AddMachinePlugin::readMachineType(path), machineType);
}

void TestPluginManager::converterOutsideThePackageIsRefused_data()
{
    QTest::addColumn<QString>("exec");
    QTest::newRow("parent folder") << "../../../../../../bin/sh";
    QTest::newRow("absolute") << "/bin/sh";
    QTest::newRow("missing") << "bin/none";
}

void TestPluginManager::converterOutsideThePackageIsRefused()
{
    QFETCH(QString, exec);
    const QString folder = work.filePath("outside-" + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    QVERIFY(PluginFolders::writeManifest(folder, PluginFolders::converterManifest("out_plugin", "qou", exec)));
    PluginManager* manager = PluginManager::getInstance().data();
    QSignalSpy failed(manager, &PluginManager::applyPluginFailureSig);
    QVERIFY(!manager->loadPlugin(packed(folder), ExecutablePlugin::ProgressCallback()));
    QCOMPARE(failed.count(), 1);
    QVERIFY(manager->pluginMap().isEmpty());
    QVERIFY(QDir(ConfigSet::getInstance()->getPath(9, QString())).entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                .isEmpty());
}

void TestPluginManager::machineFileOutsideIsRefused_data()
{
    QTest::addColumn<QString>("cfgEntry");
    QTest::addColumn<QString>("pictureEntry");
    QTest::newRow("absolute settings") << "EvilM:/etc/passwd" << "EvilM:m.png";
    QTest::newRow("climbing settings") << "EvilM:cfg/../../../../../../etc/passwd" << "EvilM:m.png";
    QTest::newRow("absolute picture") << "EvilM:m.cfg" << "EvilM:/etc/hostname";
    QTest::newRow("link out of the folder") << "EvilM:link.cfg" << "EvilM:m.png";
}

// Loaded from the folder itself (a package cannot hold links any more).
void TestPluginManager::machineFileOutsideIsRefused()
{
    QFETCH(QString, cfgEntry);
    QFETCH(QString, pictureEntry);
    static int round = 0;
    const QString folder = work.filePath(QString("evil-%1").arg(++round));
    QVERIFY(PluginFolders::writeManifest(
        folder, PluginFolders::printersManifest("evil-machines", "Evil",
                                                PluginFolders::machineList("Evil", {cfgEntry}, {pictureEntry}))));
    QVERIFY(PluginFolders::writeFile(folder + "/m.cfg", "machineType:EvilM\nresolutionX:2560\n"));
    QVERIFY(PluginFolders::writeFile(folder + "/m.png", "png"));
    QVERIFY(QFile::link("/etc/passwd", folder + "/link.cfg"));
    PluginManager* manager = PluginManager::getInstance().data();
    MyMessageDialog* dialog = MyMessageDialog::getInstance();
    dialog->setVisible(false);
    QSignalSpy failed(manager, &PluginManager::applyPluginFailureSig);
    QVERIFY(!manager->loadPlugin(folder, ExecutablePlugin::ProgressCallback()));
    QCOMPARE(failed.count(), 1);
    QVERIFY(manager->pluginMap().isEmpty());
    QVERIFY(!catalogueHas("EvilM"));
    QVERIFY(!settingsHave("EvilM"));
    QVERIFY(dialog->getVisible());
    QVERIFY(dialog->getMessage().contains("lies outside its folder"));
    dialog->setVisible(false);
}

void TestPluginManager::suffixTablesFollowThePrinter()
{
    PluginManager* manager = PluginManager::getInstance().data();
    const QStringList names{"beta", "alpha"};
    for (const QString& name : names) {
        const QString folder = work.filePath("conv-" + name);
        QJsonObject m = PluginFolders::converterManifest(name + "_plugin", "qfs", QString());
        QJsonObject info = m.value("info").toObject();
        info.insert("bindingDevice", name == "alpha" ? "M1,M2" : "*");
        info.insert("machineSpecificFormat", name == "alpha" ? "M1:qfz" : "");
        m.insert("info", info);
        QVERIFY(PluginFolders::writeManifest(folder, m));
        QVERIFY(manager->loadPlugin(packed(folder), ExecutablePlugin::ProgressCallback()));
    }
    QCOMPARE(manager->pluginMap().size(), 2);
    QVERIFY(manager->hasMachineSpecifyFormat("M1"));
    QVERIFY(!manager->hasMachineSpecifyFormat("M3"));
    manager->updateMachineSuffixSlot("M1");
    // For M1 alpha offers its own format instead of its general one.
    QCOMPARE(manager->suffixFilterList(1).size(), 2);
    QVERIFY(manager->suffixFilter(1).contains("(*.qfz)"));
    manager->updateMachineSuffixSlot("M3");
    QCOMPARE(manager->suffixFilterList(1), QStringList({"beta_plugin files(*.qfs)"}));
    QCOMPARE(manager->suffixFilterList(2), QStringList());
    QCOMPARE(manager->saveFilterForSuffix("qfs"), QString("qfs(*.qfs)"));
    // An opened print offers its own format and the plug-ins' in the save dialog.
    PluginCatalogPort::install(manager);
    QCOMPARE(LayerPreviewPort::saveFilterForFile("/tmp/part.vxr"), QString("vxr(*.vxr);;beta_plugin files(*.qfs)"));
    QVERIFY(!manager->findPlugin(PluginManager::CommandMiddleSuffix, "x.qfs"));
    for (PluginBase* p : manager->pluginMap())
        manager->removePlugin(p, true);
}

void TestPluginManager::sameIdentifierAsksBeforeReplacing()
{
    PluginManager* manager = PluginManager::getInstance().data();
    QStringList installed;
    for (const QString& name : {QString("first"), QString("second")}) {
        const QString folder = work.filePath("same-" + name);
        QVERIFY(PluginFolders::writeManifest(folder, PluginFolders::printersManifest("shared-id", name)));
        QVERIFY(manager->loadPlugin(packed(folder), ExecutablePlugin::ProgressCallback()));
    }
    // The second waits for the user's answer; the first stays meanwhile.
    QCOMPARE(manager->pluginMap().size(), 1);
    PluginBase* first = manager->pluginMap().value("shared-id");
    QCOMPARE(first->name, QString("first"));
    const QString firstFolder = first->pluginPath;
    MyMessageDialog::getInstance()->reject(); // "Use new plugin"
    QCOMPARE(manager->pluginMap().size(), 1);
    QCOMPARE(manager->pluginMap().value("shared-id")->name, QString("second"));
    QVERIFY(!QFileInfo::exists(firstFolder));
    manager->removePlugin(manager->pluginMap().value("shared-id"), true);
}

void TestPluginManager::refusedPackagesSayWhy_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("notSaid");
    const QString notZip = work.filePath("not-a-zip.VXplugin");
    PluginFolders::writeFile(notZip, "plain text, no archive");
    const QString noManifest = work.filePath("no-manifest.VXplugin");
    PluginFolders::writePackage(noManifest, {{"readme.txt"}});
    const QString folder = work.filePath("dots");
    PluginFolders::writeManifest(folder, PluginFolders::printersManifest("dots-id", "dots"));
    packPluginFolder(folder);
    const QString dots = work.filePath("..VXplugin");
    QFile::copy(folder + ".VXplugin", dots);
    QTest::newRow("not an archive") << notZip << "errInfo package unpack error cannot open the package"
                                    << "json";
    QTest::newRow("no manifest") << noManifest << "errInfo json open error no manifest in" << "unpack";
    QTest::newRow("name without a folder name") << dots << "Plugin copy failed" << "json";
}

// A refused package says why, loadPlugin says it failed, and nothing it
// unpacked stays in the temporary folder.
void TestPluginManager::refusedPackagesSayWhy()
{
    QFETCH(QString, package);
    QFETCH(QString, failure);
    QFETCH(QString, notSaid);
    PluginManager* manager = PluginManager::getInstance().data();
    QSignalSpy failed(manager, &PluginManager::applyPluginFailureSig);
    QVERIFY(!manager->loadPlugin(package, ExecutablePlugin::ProgressCallback()));
    QCOMPARE(failed.count(), 1);
    const QString said = failed.first().first().toString();
    QVERIFY2(said.contains(failure) && !said.contains(notSaid), qPrintable(said));
    QVERIFY(manager->pluginMap().isEmpty());
    QCOMPARE(unpackFolders(), QStringList());
}

// What a killed import left in the temporary folder goes with the next
// import; what a running one holds stays.
void TestPluginManager::leftoverUnpackFoldersAreRemoved()
{
    const QDir temp(QDir::tempPath());
    QVERIFY(PluginFolders::writeFile(temp.filePath("volmirax-plugin-Left01/plugin.json"), "{}"));
    QVERIFY(PluginFolders::writeFile(temp.filePath("volmirax-plugin-Left02.lock"), QByteArray()));
    QVERIFY(PluginFolders::writeFile(temp.filePath("volmirax-plugin-Left02/plugin.json"), "{}"));
    FileLock running;
    QVERIFY(running.create(temp.filePath("volmirax-plugin-Busy01.lock")));
    QVERIFY(temp.mkdir("volmirax-plugin-Busy01"));
    QVERIFY(PluginFolders::writeFile(temp.filePath("unrelated-folder/file"), "kept"));

    const QString folder = work.filePath("after-crash");
    QVERIFY(PluginFolders::writeManifest(folder, PluginFolders::converterManifest("crash_plugin", "qcx", QString())));
    PluginManager* manager = PluginManager::getInstance().data();
    QVERIFY(manager->loadPlugin(packed(folder), ExecutablePlugin::ProgressCallback()));
    QCOMPARE(unpackFolders(), QStringList({"volmirax-plugin-Busy01", "volmirax-plugin-Busy01.lock"}));
    QVERIFY(QFileInfo::exists(temp.filePath("unrelated-folder/file")));
    for (PluginBase* p : manager->pluginMap())
        manager->removePlugin(p, true);
    running.unlock();
    QVERIFY(temp.rmdir("volmirax-plugin-Busy01"));
    QVERIFY(QFile::remove(temp.filePath("volmirax-plugin-Busy01.lock")));
}

// A plug-in that carries JSON data of its own beside its manifest installs
// from the manifest, in the unpacked package and in its installed copy.
void TestPluginManager::dataFilesBesideTheManifestStayData()
{
    const QString folder = work.filePath("with-data");
    QVERIFY(PluginFolders::writeManifest(folder, PluginFolders::converterManifest("data_plugin", "qdj", QString())));
    for (const char* name : {"a", "printers", "resin", "settings", "zz"})
        QVERIFY(PluginFolders::writeFile(folder + "/" + name + ".json", R"({"data":[1,2,3]})"));
    PluginManager* manager = PluginManager::getInstance().data();
    QSignalSpy failed(manager, &PluginManager::applyPluginFailureSig);
    QVERIFY(manager->loadPlugin(packed(folder), ExecutablePlugin::ProgressCallback()));
    QCOMPARE(failed.count(), 0);
    const QString id = producerIdentifier("data");
    QVERIFY(manager->pluginMap().contains(id));
    QCOMPARE(manager->pluginMap().value(id)->name, QString("data_plugin"));
    QCOMPARE(locateManifest(manager->pluginMap().value(id)->pluginPath),
             manager->pluginMap().value(id)->pluginPath + "/plugin.json");
    manager->removePlugin(manager->pluginMap().value(id), true);
}

// Two vendors' packages of one file name: both plug-ins stay installed, each
// in a folder of its own, also after a restart.
void TestPluginManager::packagesOfOneNameKeepTheirOwnFolders()
{
    PluginManager* manager = PluginManager::getInstance().data();
    const QStringList vendors{"north", "south"};
    for (const QString& vendor : vendors) {
        const QString folder = work.filePath("download-" + vendor + "/printers");
        QVERIFY(PluginFolders::writeManifest(folder, PluginFolders::printersManifest(vendor + "-printers", vendor)));
        QVERIFY(PluginFolders::writeFile(folder + "/" + vendor + ".txt", vendor.toUtf8()));
        QVERIFY(manager->loadPlugin(packed(folder), ExecutablePlugin::ProgressCallback()));
    }
    const auto checkBoth = [&]() {
        QCOMPARE(manager->pluginMap().keys(), QStringList({"north-printers", "south-printers"}));
        QStringList folders;
        for (const QString& vendor : vendors) {
            const PluginBase* plugin = manager->pluginMap().value(vendor + "-printers");
            QVERIFY(plugin);
            QCOMPARE(plugin->name, vendor);
            QCOMPARE(readManifest(locateManifest(plugin->pluginPath)).value("uuid").toString(), vendor + "-printers");
            QVERIFY(QFileInfo::exists(plugin->pluginPath + "/" + vendor + ".txt"));
            folders << plugin->pluginPath;
        }
        QVERIFY(folders.first() != folders.last());
    };
    checkBoth();
    if (QTest::currentTestFailed())
        return;
    manager->scanPluginFolders({ConfigSet::getInstance()->getPath(8, QString()),
                                ConfigSet::getInstance()->getPath(9, QString())});
    checkBoth();
    if (QTest::currentTestFailed())
        return;
    // Deleting one leaves the other's folder.
    const QString south = manager->pluginMap().value("south-printers")->pluginPath;
    manager->removePlugin(manager->pluginMap().value("north-printers"), true);
    QVERIFY(QFileInfo::exists(south + "/plugin.json"));
    manager->removePlugin(manager->pluginMap().value("south-printers"), true);
}

// The user removes a plug-in while a file is being converted through it and
// installs it again: the new one does not move into the folder that goes to
// the trash when that conversion ends.
void TestPluginManager::reinstallWhileTheRemovedOneConverts()
{
    const QString folder = work.filePath("reinstall/lively");
    QVERIFY(PluginFolders::writeManifest(folder, PluginFolders::converterManifest("lively_plugin", "qlv", QString())));
    PluginManager* manager = PluginManager::getInstance().data();
    QVERIFY(manager->loadPlugin(packed(folder), ExecutablePlugin::ProgressCallback()));
    QSharedPointer<PluginBase> converting = manager->findPlugin(PluginManager::CommandSave, "/out/part.qlv");
    QVERIFY(converting);
    manager->removePlugin(converting.data(), true);
    QVERIFY(manager->loadPlugin(packed(folder), ExecutablePlugin::ProgressCallback()));
    const QString id = producerIdentifier("lively");
    const QString installed = manager->pluginMap().value(id)->pluginPath;
    QVERIFY(installed != converting->pluginPath);
    converting.reset(); // the conversion ends
    QVERIFY(QFileInfo::exists(installed + "/plugin.json"));
    manager->scanPluginFolders({ConfigSet::getInstance()->getPath(8, QString()),
                                ConfigSet::getInstance()->getPath(9, QString())});
    QVERIFY(manager->pluginMap().contains(id));
    QVERIFY(manager->findPlugin(PluginManager::CommandSave, "/out/part.qlv"));
}

void TestPluginManager::packageNamesAsUsersGiveThem_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("blanks") << "acme printers v2";
    QTest::newRow("hash") << "acme #2";
    QTest::newRow("percent") << "acme 100%25 ok";
    QTest::newRow("question mark") << "acme?";
    QTest::newRow("non-ASCII") << QStringLiteral("Drucker für \u6a21\u578b");
}

// A package named as a user saved it installs under that name, and the
// printer it brings shows its picture.
void TestPluginManager::packageNamesAsUsersGiveThem()
{
    QFETCH(QString, name);
    const QString folder = work.filePath("named/" + name);
    QVERIFY(PluginFolders::writePrinterPlugin(folder, "acme-named", "Acme Named", "one.cfg", "pictures/one.png",
                                              "resolutionX:2560\n"));
    PluginManager* manager = PluginManager::getInstance().data();
    QVERIFY(manager->loadPlugin(packed(folder), ExecutablePlugin::ProgressCallback()));
    const PluginBase* plugin = manager->pluginMap().value("acme-named");
    QVERIFY(plugin);
    QCOMPARE(plugin->pluginPath, QDir(ConfigSet::getInstance()->getPath(9, QString())).absoluteFilePath(name));
    QVERIFY(settingsHave("Acme Named"));
    const QUrl picture(VendorListModel::getInstance()->machineImageUrl("Acme Named"));
    QCOMPARE(QFileInfo(picture.toLocalFile()).canonicalFilePath(),
             QFileInfo(plugin->pluginPath + "/pictures/one.png").canonicalFilePath());
    manager->removePlugin(manager->pluginMap().value("acme-named"), true);
    QVERIFY(!QFileInfo::exists(QDir(ConfigSet::getInstance()->getPath(9, QString())).absoluteFilePath(name)));
}

// The user's printer of a plug-in's type, current when the program ends, is
// current again at the next start, with the plug-in's settings under it.
void TestPluginManager::pluginPrinterIsCurrentAfterRestart()
{
    const QString folder = work.filePath("restart-printers");
    QVERIFY(PluginFolders::writePrinterPlugin(folder, "restart-printers", "Restart R1", "r1.cfg", "r1.png",
                                              "resolutionX:3840\n"));
    PluginManager* manager = PluginManager::getInstance().data();
    PluginCatalogPort::install(manager);
    QVERIFY(manager->loadPlugin(packed(folder), ExecutablePlugin::ProgressCallback()));
    MachineListModel* printers = MachineListModel::getInstance();
    printers->addNewMachine("My R1", "Restart R1");
    ConfigSet* store = ConfigSet::getInstance();
    QCOMPARE(store->getMachineConfParaS("resolutionX"), QString("3840"));
    store->tryToAutoSave();

    store->clearAll();
    store->init();
    QVERIFY(manager->pluginMap().contains("restart-printers"));
    QCOMPARE(printers->getCurrentMachineName(), QString("My R1"));
    QCOMPARE(store->currentMachineConf->machineName(), QString("My R1"));
    QCOMPARE(store->getMachineConfParaS("machineType"), QString("Restart R1"));
    QCOMPARE(store->getMachineConfParaS("resolutionX"), QString("3840"));
    QVERIFY(catalogueHas("Restart R1"));
    printers->deleteMachineByUniqueName("My R1", true);
}

QTEST_MAIN(TestPluginManager)
#include "tst_PluginManager.moc"
