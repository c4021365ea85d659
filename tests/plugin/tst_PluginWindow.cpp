#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "io/MyFileDialog.h"
#include "plugin/PluginManager.h"
#include "plugin/PluginManifest.h"
#include "plugin/PluginsModel.h"
#include "settings/ConfigSet.h"
#include "startup/ProgramStart.h"
#include "support/PluginFolders.h"

#include <memory>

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
    void click_(QQuickItem* item);
    QQuickItem* item_(const char* name) const;
    // Rows of the list are items of its view only, not its children.
    QQuickItem* row_(int index) const;
    QImage shot_(const QString& name);

    QTemporaryDir home;
    std::unique_ptr<ProgramStart> program;
    QQuickWindow* window = nullptr;
};

TestPluginWindow::TestPluginWindow()
{
    for (const char* kind : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(kind, home.filePath(kind).toUtf8());
    // A plug-in installed by an earlier run, loaded again at start.
    PluginFolders::writeManifest(home.filePath("XDG_CONFIG_HOME/Volmirax/plugin/earlier"),
                                 PluginFolders::converterManifest("earlier_plugin", "qer", QString()));
}

void TestPluginWindow::initTestCase()
{
    QVERIFY(home.isValid());
    static QByteArray programPath("VOLMIRAX");
    static char* argv[] = {programPath.data(), nullptr};
    program = std::make_unique<ProgramStart>();
    QVERIFY(program->start(1, argv, 1.0f));
    QTRY_COMPARE(PluginManager::getInstance()->pluginMap().size(), 1);
    window = program->window();
    QVERIFY(window);
    window->resize(1400, 860);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void TestPluginWindow::cleanupTestCase()
{
    program->shutdown();
}

QQuickItem* TestPluginWindow::item_(const char* name) const
{
    return window->findChild<QQuickItem*>(QString::fromLatin1(name));
}

void TestPluginWindow::click_(QQuickItem* item)
{
    QVERIFY(item);
    QTRY_VERIFY(item->isVisible() && item->width() > 0 && item->opacity() == 1.0);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    // The message box is a window of its own.
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

QQuickItem* TestPluginWindow::row_(int index) const
{
    QQuickItem* list = item_("pluginList");
    QQuickItem* content = list ? list->property("contentItem").value<QQuickItem*>() : nullptr;
    if (!content)
        return nullptr;
    for (QQuickItem* child : content->childItems())
        if (child->objectName() == QLatin1String("pluginRow") && child->property("rowIndex").toInt() == index)
            return child;
    return nullptr;
}

QImage TestPluginWindow::shot_(const QString& name)
{
    const QImage image = window->grabWindow();
    const QString folder = qEnvironmentVariable("VOLMIRAX_TEST_SNAPSHOT_DIR");
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(name));
    return image;
}

void TestPluginWindow::importListAndDelete()
{
    const QString folder = home.filePath("authoring/kestrano");
    QJsonObject manifest = PluginFolders::converterManifest("kestrano_plugin", "qfs,qf0", "KestranoPlugin");
    QJsonObject info = manifest.value("info").toObject();
    info.insert("detail", "Kestrano slice files");
    manifest.insert("info", info);
    QVERIFY(PluginFolders::writeManifest(folder, manifest));
    QVERIFY(QFile::copy(KESTRANO_PLUGIN_PATH, folder + "/KestranoPlugin"));
    QVERIFY(packPluginFolder(folder));
    const QString package = folder + ".VXplugin";

    click_(item_("printerMenu"));
    click_(item_("pluginsItem"));
    QTRY_VERIFY(PluginManager::getInstance()->getPluginUiVisible());
    QQuickItem* list = item_("pluginList");
    QVERIFY(list);
    QTRY_VERIFY(list->isVisible());

    MyFileDialog::getInstance()->dialogRunner = [package](const MyFileDialog::Request&) {
        return MyFileDialog::Answer{{package}, QString()};
    };
    click_(item_("importPluginButton"));
    // Nothing is installed before the user says yes.
    QQuickItem* yes = item_("messageYes");
    QVERIFY(yes);
    QTRY_VERIFY(yes->isVisible());
    QCOMPARE(PluginManager::getInstance()->pluginMap().size(), 1);
    QTest::qWait(300);
    const QImage question = yes->window()->grabWindow();
    if (!qEnvironmentVariable("VOLMIRAX_TEST_SNAPSHOT_DIR").isEmpty())
        question.save(QDir(qEnvironmentVariable("VOLMIRAX_TEST_SNAPSHOT_DIR")).filePath("plugin-confirm.png"));
    click_(yes);
    QTRY_COMPARE(PluginManager::getInstance()->pluginMap().size(), 2);
    QCOMPARE(PluginsModel::getInstance()->rowCount(), 2);
    QCOMPARE(PluginsModel::getInstance()->data(PluginsModel::getInstance()->index(1), PluginsModel::InputSuffixRole)
                 .toString(),
             QString("qfs,qf0"));
    QTRY_VERIFY(row_(1) && row_(1)->isVisible());
    QTest::qWait(200);
    const QImage listed = shot_(QStringLiteral("plugin-list.png"));
    QVERIFY(!listed.isNull());

    const QString installed =
        PluginsModel::getInstance()->data(PluginsModel::getInstance()->index(1), PluginsModel::DirPathRole).toString();
    QVERIFY(QFileInfo::exists(installed + "/KestranoPlugin"));
    click_(row_(1));
    click_(item_("deletePluginButton"));
    QTRY_COMPARE(PluginsModel::getInstance()->rowCount(), 1);
    QCOMPARE(PluginManager::getInstance()->pluginMap().size(), 1);
    QVERIFY(!QFileInfo::exists(installed));
    click_(item_("pluginCloseButton"));
    QTRY_VERIFY(!PluginManager::getInstance()->getPluginUiVisible());

    // Building packs the author's folder beside itself and closes the list.
    QVERIFY(QFile::remove(package));
    click_(item_("printerMenu"));
    click_(item_("pluginsItem"));
    QTRY_VERIFY(PluginManager::getInstance()->getPluginUiVisible());
    MyFileDialog::getInstance()->dialogRunner = [folder](const MyFileDialog::Request&) {
        return MyFileDialog::Answer{{folder}, QString()};
    };
    click_(item_("buildPluginButton"));
    QTRY_VERIFY(!PluginManager::getInstance()->getPluginUiVisible());
    QVERIFY(QFileInfo(package).size() > 0);
}

QTEST_MAIN(TestPluginWindow)
#include "tst_PluginWindow.moc"
