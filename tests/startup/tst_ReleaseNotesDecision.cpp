#include <QTest>

#include "common/IsolatedHome.h"
#include "net/CheckUpdate.h"
#include "platform/PcInfo.h"
#include "settings/ConfigSet.h"
#include "startup/ReleaseNotesDecision.h"

// The update dialog after the main window has loaded: once with the notes
// of a version run for the first time, not again after that.
class TestReleaseNotesDecision : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void loadedWindowDecides_data();
    void loadedWindowDecides();
    void unloadedWindowChangesNothing();
    void commandTogglesTheDialog();

private:
    IsolatedHome home;
};

void TestReleaseNotesDecision::initTestCase()
{
    QVERIFY(home.isValid());
    QVERIFY(ConfigSet::getInstance()->configDir.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
}

void TestReleaseNotesDecision::loadedWindowDecides_data()
{
    QTest::addColumn<QString>("lastVersion");
    QTest::addColumn<bool>("shown");
    QTest::newRow("first start") << QString() << true;
    QTest::newRow("older version") << "v1.9.4" << true;
    QTest::newRow("this version") << "v1.9.5" << false;
}

void TestReleaseNotesDecision::loadedWindowDecides()
{
    QFETCH(QString, lastVersion);
    QFETCH(bool, shown);
    ConfigSet* store = ConfigSet::getInstance();
    store->setGlobalConfParaS(QStringLiteral("lastVersion"), lastVersion);
    CheckUpdate* update = CheckUpdate::getInstance();
    update->setUiVisible(!shown);
    PcInfo machine(QList<GraphicCardInfo>{});
    ReleaseNotesDecision decision(&machine, update, store);
    machine.setSoftMainQmlloadedFlag(true);
    QCOMPARE(update->getUiVisible(), shown);
    QCOMPARE(store->getGlobalConfParaS(QStringLiteral("lastVersion")), QStringLiteral("v1.9.5"));
}

void TestReleaseNotesDecision::unloadedWindowChangesNothing()
{
    ConfigSet* store = ConfigSet::getInstance();
    store->setGlobalConfParaS(QStringLiteral("lastVersion"), QString());
    CheckUpdate* update = CheckUpdate::getInstance();
    update->setUiVisible(false);
    PcInfo machine(QList<GraphicCardInfo>{});
    ReleaseNotesDecision decision(&machine, update, store);
    machine.setSoftMainQmlloadedFlag(false);
    QVERIFY(!update->getUiVisible());
    QVERIFY(store->getGlobalConfParaS(QStringLiteral("lastVersion")).isEmpty());
}

void TestReleaseNotesDecision::commandTogglesTheDialog()
{
    CheckUpdate* update = CheckUpdate::getInstance();
    update->setUiVisible(false);
    PcInfo machine(QList<GraphicCardInfo>{});
    ReleaseNotesDecision decision(&machine, update, ConfigSet::getInstance());
    decision.toggleUpdateDialog();
    QVERIFY(update->getUiVisible());
    decision.toggleUpdateDialog();
    QVERIFY(!update->getUiVisible());
}

QTEST_MAIN(TestReleaseNotesDecision)
#include "tst_ReleaseNotesDecision.moc"
