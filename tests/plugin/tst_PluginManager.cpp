#include <QDir>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "platform/FileLock.h"
#include "plugin/PluginBase.h"
#include "plugin/PluginManager.h"
#include "plugin/PluginManifest.h"
#include "plugin/PluginsModel.h"
#include "settings/ConfigSet.h"
#include "settings/Configuration.h"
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
    void machinePluginAddsAndRemovesItsPrinters();
    void deviceKindBringsOnePrinter();
    void converterOutsideThePackageIsRefused_data();
    void converterOutsideThePackageIsRefused();
    void machineFileOutsideIsRefused_data();
    void machineFileOutsideIsRefused();
    void suffixTablesFollowThePrinter();
    void sameIdentifierAsksBeforeReplacing();
    void refusedPackagesSayWhy_data();
    void refusedPackagesSayWhy();
    void leftoverUnpackFoldersAreRemoved();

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
    QJsonObject machine{{"producer", "Acme"},
                        {"machineCfg", QJsonArray{"Acme One:cfg/one.cfg", "Acme Two:cfg/two.cfg"}},
                        {"machinePicture", QJsonArray{"Acme One:one.png"}}};
    QVERIFY(PluginFolders::writeManifest(folder, QJsonObject{{"pluginType", "SliceNotExecutable"},
                                                             {"pluginVersion", 1},
                                                             {"uuid", "acme-printers-1"},
                                                             {"info", QJsonObject{{"name", "Acme printers"},
                                                                                  {"requireVersion", "v1.9.0"}}},
                                                             {"machine", machine}}));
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
    QVERIFY(PluginFolders::writeFile(folder + "/device.cfg", "machineType:Orbit X1\r\nresolutionX:2560\n"));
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
    manager->removePlugin(manager->pluginMap().value(id), true);
    QVERIFY(!catalogueHas("Orbit X1"));
    QVERIFY(!settingsHave("Orbit X1"));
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
    QJsonObject machine{{"producer", "Evil"},
                        {"machineCfg", QJsonArray{cfgEntry}},
                        {"machinePicture", QJsonArray{pictureEntry}}};
    QVERIFY(PluginFolders::writeManifest(folder, QJsonObject{{"pluginType", "SliceNotExecutable"},
                                                             {"uuid", "evil-machines"},
                                                             {"info", QJsonObject{{"name", "Evil"},
                                                                                  {"requireVersion", "v1.9.0"}}},
                                                             {"machine", machine}}));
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
        QJsonObject m{{"pluginType", "SliceNotExecutable"},
                      {"uuid", "shared-id"},
                      {"info", QJsonObject{{"name", name}, {"requireVersion", "v1.9.0"}}}};
        QVERIFY(PluginFolders::writeManifest(folder, m));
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
    PluginFolders::writeManifest(folder, QJsonObject{{"pluginType", "SliceNotExecutable"},
                                                     {"uuid", "dots-id"},
                                                     {"info", QJsonObject{{"name", "dots"}, {"requireVersion", "v1.9.0"}}}});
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

QTEST_MAIN(TestPluginManager)
#include "tst_PluginManager.moc"
