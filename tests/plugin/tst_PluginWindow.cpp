#include <QImage>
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

QTEST_MAIN(TestPluginWindow)
#include "tst_PluginWindow.moc"
