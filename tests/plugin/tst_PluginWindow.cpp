#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QQuickItem>
#include <QTest>

#include "common/ProgramUnderTest.h"
#include "plugin/PluginManager.h"
#include "plugin/PluginManifest.h"
#include "plugin/PluginsModel.h"
#include "settings/ConfigSet.h"
#include "support/PluginFolders.h"


// The plug-in list as a user meets it in the running program: opened from
// the printer menu, a package imported through the file dialog after a yes,
// listed, deleted again, and a folder built into a package.
class TestPluginWindow : public QObject
{
    Q_OBJECT
public:
    TestPluginWindow();

private slots:
    void initTestCase();
    void importListAndDelete();
    void refusedPackageSaysWhy_data();
    void refusedPackageSaysWhy();
    void cleanupTestCase();

private:
    // Rows of the list are items of its view only, not its children.
    QQuickItem* row_(int index) const;

    ProgramUnderTest program{ProgramUnderTest::kShownSoon | ProgramUnderTest::Opaque};
};

TestPluginWindow::TestPluginWindow()
{
    // A plug-in installed by an earlier run, loaded again at start.
    PluginFolders::writeManifest(program.homePath("XDG_CONFIG_HOME/Volmirax/plugin/earlier"),
                                 PluginFolders::converterManifest("earlier_plugin", "qer", QString()));
}

void TestPluginWindow::initTestCase()
{
    QVERIFY(program.launch());
    QTRY_COMPARE(PluginManager::getInstance()->pluginMap().size(), 1);
    QVERIFY(program.showWindow());
}

void TestPluginWindow::cleanupTestCase()
{
    program.shutdown();
}

QQuickItem* TestPluginWindow::row_(int index) const
{
    QQuickItem* list = program.item("pluginList");
    QQuickItem* content = list ? list->property("contentItem").value<QQuickItem*>() : nullptr;
    if (!content)
        return nullptr;
    for (QQuickItem* child : content->childItems())
        if (child->objectName() == QLatin1String("pluginRow") && child->property("rowIndex").toInt() == index)
            return child;
    return nullptr;
}

void TestPluginWindow::importListAndDelete()
{
    const QString folder = program.homePath("authoring/kestrano");
    QJsonObject manifest = PluginFolders::converterManifest("kestrano_plugin", "qfs,qf0", "KestranoPlugin");
    QJsonObject info = manifest.value("info").toObject();
    info.insert("detail", "Kestrano slice files");
    manifest.insert("info", info);
    QVERIFY(PluginFolders::writeManifest(folder, manifest));
    QVERIFY(QFile::copy(KESTRANO_PLUGIN_PATH, folder + "/KestranoPlugin"));
    QVERIFY(packPluginFolder(folder));
    const QString package = folder + ".VXplugin";

    program.chooseFromMenu("printerMenu", "pluginsItem");
    QTRY_VERIFY(PluginManager::getInstance()->getPluginUiVisible());
    QQuickItem* list = program.item("pluginList");
    QVERIFY(list);
    QTRY_VERIFY(list->isVisible());

    ProgramUnderTest::answerFileDialogWith(package);
    program.click(program.item("importPluginButton"));
    // Nothing is installed before the user says yes.
    QQuickItem* yes = program.item("messageYes");
    QVERIFY(yes);
    QTRY_VERIFY(yes->isVisible());
    QCOMPARE(PluginManager::getInstance()->pluginMap().size(), 1);
    QTest::qWait(300);
    program.shot(QStringLiteral("plugin-confirm.png"), yes->window());
    program.click(yes);
    QTRY_COMPARE(PluginManager::getInstance()->pluginMap().size(), 2);
    QCOMPARE(PluginsModel::getInstance()->rowCount(), 2);
    QCOMPARE(PluginsModel::getInstance()->data(PluginsModel::getInstance()->index(1), PluginsModel::InputSuffixRole)
                 .toString(),
             QString("qfs,qf0"));
    QTRY_VERIFY(row_(1) && row_(1)->isVisible());
    QTest::qWait(200);
    const QImage listed = program.shot(QStringLiteral("plugin-list.png"));
    QVERIFY(!listed.isNull());

    const QString installed =
        PluginsModel::getInstance()->data(PluginsModel::getInstance()->index(1), PluginsModel::DirPathRole).toString();
    QVERIFY(QFileInfo::exists(installed + "/KestranoPlugin"));
    program.click(row_(1));
    program.click(program.item("deletePluginButton"));
    QTRY_COMPARE(PluginsModel::getInstance()->rowCount(), 1);
    QCOMPARE(PluginManager::getInstance()->pluginMap().size(), 1);
    QVERIFY(!QFileInfo::exists(installed));
    program.click(program.item("pluginCloseButton"));
    QTRY_VERIFY(!PluginManager::getInstance()->getPluginUiVisible());

    // Building packs the author's folder beside itself and closes the list.
    QVERIFY(QFile::remove(package));
    program.chooseFromMenu("printerMenu", "pluginsItem");
    QTRY_VERIFY(PluginManager::getInstance()->getPluginUiVisible());
    ProgramUnderTest::answerFileDialogWith(folder);
    program.click(program.item("buildPluginButton"));
    QTRY_VERIFY(!PluginManager::getInstance()->getPluginUiVisible());
    QVERIFY(QFileInfo(package).size() > 0);
}

void TestPluginWindow::refusedPackageSaysWhy_data()
{
    QTest::addColumn<QString>("trick");
    QTest::addColumn<QString>("reason");
    QTest::newRow("parent") << "parent" << "leaves the plug-in folder";
    QTest::newRow("absolute") << "absolute" << "leaves the plug-in folder";
    QTest::newRow("symlink") << "symlink" << "is a symbolic link";
    QTest::newRow("bomb") << "bomb" << "unpacks to more than 256 MB";
    QTest::newRow("machine file outside") << "machine" << "plugin package check failure";
}

// Each refused package is named in a notice with the reason, and a
// package that names printer files outside itself also says so in a box.
void TestPluginWindow::refusedPackageSaysWhy()
{
    QFETCH(QString, trick);
    QFETCH(QString, reason);
    const QString package = program.homePath("hostile/" + trick + ".VXplugin");
    QDir().mkpath(QFileInfo(package).absolutePath());
    if (trick == QLatin1String("machine")) {
        const QString folder = program.homePath("hostile/evil-machines");
        QVERIFY(PluginFolders::writeManifest(
            folder, PluginFolders::printersManifest(
                        "evil-machines", "Evil", PluginFolders::machineList("Evil", {"EvilM:/etc/passwd"}, {"EvilM:m.png"}))));
        QVERIFY(PluginFolders::writeFile(folder + "/m.png", "png"));
        QVERIFY(packFolderInto(folder, package));
    } else {
        QVERIFY(PluginFolders::writePackage(package, PluginFolders::hostileEntries(trick)));
    }
    const int installed = PluginManager::getInstance()->pluginMap().size();

    if (!PluginManager::getInstance()->getPluginUiVisible())
        program.chooseFromMenu("printerMenu", "pluginsItem");
    QTRY_VERIFY(PluginManager::getInstance()->getPluginUiVisible());
    ProgramUnderTest::answerFileDialogWith(package);
    program.click(program.item("importPluginButton"));
    QQuickItem* yes = program.item("messageYes");
    QVERIFY(yes);
    QTRY_VERIFY(yes->isVisible());
    program.click(yes);

    QObject* notice = program.object("pluginFailureNotice");
    QVERIFY(notice);
    QTRY_VERIFY(notice->property("visible").toBool());
    const QString reasons = notice->property("reasonText").toString();
    QVERIFY2(reasons.contains(reason) && !reasons.contains('\n'), qPrintable(reasons));
    QCOMPARE(PluginManager::getInstance()->pluginMap().size(), installed);
    if (trick == QLatin1String("machine")) {
        QTRY_VERIFY(program.item("messageText") && program.item("messageText")->isVisible());
        QVERIFY(program.item("messageText")->property("text").toString().contains("lies outside its folder"));
        program.click(program.item("messageYes"));
    }
    QTest::qWait(200);
    program.shot(QStringLiteral("plugin-refused-%1.png").arg(trick));
    program.click(program.item("pluginFailureClose"));
    QTRY_VERIFY(!notice->property("visible").toBool());
    QVERIFY(notice->property("reasonText").toString().isEmpty());
}

QTEST_MAIN(TestPluginWindow)
#include "tst_PluginWindow.moc"
