#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "settings/IgnoreInfo.h"
#include "settings/IgnorePluginInfo.h"
#include "support/SettingsFixture.h"

// The store of "ignore.json" is one per process; each test loads its own file.
class TestIgnorePluginInfo : public QObject
{
    Q_OBJECT
private slots:
    void firstLoadCreatesTheFile();
    void addedFoldersAreListedExactly();
    void loadingAnotherFileRefreshesTheView();
    void removeChangesOnlyWhatIsPresent();
    void unreadableFileKeepsTheContent();

private:
    QString file(const QString& name, const QByteArray& content = QByteArray());
    QTemporaryDir dir;
};

QString TestIgnorePluginInfo::file(const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    if (!content.isNull())
        SettingsFixture::writeFile(path, content);
    return path;
}

void TestIgnorePluginInfo::firstLoadCreatesTheFile()
{
    QSharedPointer<IgnoreInfo> store = IgnoreInfo::getInstance();
    QSignalSpy changed(store.data(), &IgnoreInfo::rootObjIsChangeSig);
    const QString path = file("first.json");
    store->load(path);
    QVERIFY(QFile::exists(path));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(store->objectAtPath("ignorePlugin"), QJsonObject());
}

void TestIgnorePluginInfo::addedFoldersAreListedExactly()
{
    QSharedPointer<IgnoreInfo> store = IgnoreInfo::getInstance();
    store->load(file("add.json", "{\"ignorePlugin\": {}, \"other\": 3}"));
    IgnorePluginInfo view;
    view.add({{"a", "/opt/plugins/A"}, {"b", "/opt/plugins/B"}, {"a", "/opt/plugins/A2"}});
    QVERIFY(view.contains("/opt/plugins/A2"));
    QVERIFY(view.contains("/opt/plugins/B"));
    QVERIFY(!view.contains("/opt/plugins/A"));
    QVERIFY(!view.contains("/OPT/plugins/B"));
    QVERIFY(!view.contains("/opt/plugins/B/"));
    QCOMPARE(store->objectAtPath("ignorePlugin").size(), 2);
    QCOMPARE(store->objectAtPath("").value("other").toInt(), 3);
}

void TestIgnorePluginInfo::loadingAnotherFileRefreshesTheView()
{
    QSharedPointer<IgnoreInfo> store = IgnoreInfo::getInstance();
    IgnorePluginInfo view;
    store->load(file("one.json", "{\"ignorePlugin\": {\"x\": \"/p/one\"}}"));
    QVERIFY(view.contains("/p/one"));
    QSignalSpy changed(store.data(), &IgnoreInfo::rootObjIsChangeSig);
    store->load(file("two.json", "{\"ignorePlugin\": {\"y\": \"/p/two\"}}"));
    QCOMPARE(changed.count(), 1);
    QVERIFY(view.contains("/p/two"));
    QVERIFY(!view.contains("/p/one"));
}

void TestIgnorePluginInfo::removeChangesOnlyWhatIsPresent()
{
    QSharedPointer<IgnoreInfo> store = IgnoreInfo::getInstance();
    IgnorePluginInfo view;
    store->load(file("remove.json", "{\"ignorePlugin\": {\"x\": \"/p/x\"}}"));
    view.remove({"missing"});
    QCOMPARE(store->objectAtPath("ignorePlugin").size(), 1);
    view.remove({"x"});
    QVERIFY(!view.contains("/p/x"));
    QCOMPARE(store->objectAtPath("").value("ignorePlugin"), QJsonValue(QJsonObject()));
}

void TestIgnorePluginInfo::unreadableFileKeepsTheContent()
{
    QSharedPointer<IgnoreInfo> store = IgnoreInfo::getInstance();
    store->load(file("good.json", "{\"ignorePlugin\": {\"x\": \"/p/x\"}}"));
    QSignalSpy changed(store.data(), &IgnoreInfo::rootObjIsChangeSig);
    store->load(file("broken.json", "not json"));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(store->objectAtPath("ignorePlugin").value("x").toString(), QString("/p/x"));
}

QTEST_GUILESS_MAIN(TestIgnorePluginInfo)
#include "tst_IgnorePluginInfo.moc"
