/*
 * Checks when the update dialog opens by itself and which version is remembered afterwards,
 * without starting the whole program. Each test writes the settings, resets the shared CheckUpdate
 * object, builds a local PcInfo and a ReleaseNotesDecision on top of it, and then either sets the
 * loaded flag or calls the toggle. ConfigSet and CheckUpdate are singletons that carry their state
 * from one row to the next, so every value a check depends on is set again first.
 */
#include <QTest>

#include "common/IsolatedHome.h"
#include "net/CheckUpdate.h"
#include "net/WebServiceSettings.h"
#include "platform/PcInfo.h"
#include "settings/ConfigSet.h"
#include "startup/ReleaseNotesDecision.h"

// The update dialog after the main window has loaded: while the web services
// are on, once with the notes of a version run for the first time (when it
// has notes), not again after that; with them off, never unasked.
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
    // Built together with the test object, and so before initTestCase() first asks for ConfigSet.
    IsolatedHome home;
};

void TestReleaseNotesDecision::initTestCase()
{
    QVERIFY(home.isValid());
    // Makes sure the settings lie in the configuration folder named by the environment before a
    // test writes to them. A failure here makes Qt Test skip the remaining tests.
    QVERIFY(ConfigSet::getInstance()->configDir.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
}

// A null lastVersion stands for a program that has never run, and storedVersion is what the
// settings must hold afterwards. The expected "v1.9.5" has to match the version the decision
// records.
void TestReleaseNotesDecision::loadedWindowDecides_data()
{
    QTest::addColumn<bool>("servicesOn");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("lastVersion");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("storedVersion");
    QTest::newRow("first start") << true << "Faster slicing." << QString() << true << "v1.9.5";
    QTest::newRow("older version") << true << "Faster slicing." << "v1.9.4" << true << "v1.9.5";
    QTest::newRow("this version") << true << "Faster slicing." << "v1.9.5" << false << "v1.9.5";
    // Without notes nothing is shown, yet the version still counts as seen and is stored.
    QTest::newRow("first start without notes") << true << "" << QString() << false << "v1.9.5";
    // With the services off the stored version stays untouched, whether it was empty or an older
    // one.
    QTest::newRow("first start, services off") << false << "Faster slicing." << QString() << false << QString();
    QTest::newRow("older version, services off") << false << "Faster slicing." << "v1.9.4" << false << "v1.9.4";
}

void TestReleaseNotesDecision::loadedWindowDecides()
{
    QFETCH(bool, servicesOn);
    QFETCH(QString, notes);
    QFETCH(QString, lastVersion);
    QFETCH(bool, shown);
    QFETCH(QString, storedVersion);
    ConfigSet* store = ConfigSet::getInstance();
    store->setGlobalConfParaS(QStringLiteral("lastVersion"), lastVersion);
    store->setGlobalConfParaS(QLatin1String(WebServiceSettings::enabledKey), servicesOn ? "1" : "0");
    CheckUpdate* update = CheckUpdate::getInstance();
    update->setReleaseNote(notes);
    // Hides the dialog an earlier row may have left open, which would otherwise look like this
    // row's result.
    update->setUiVisible(false);
    PcInfo machine(QList<GraphicCardInfo>{});
    ReleaseNotesDecision decision(&machine, update, store);
    // Nothing calls the decision directly: it has to react to this flag through the PcInfo it was
    // given. The checks follow without a wait, so the reaction must be complete when the setter
    // returns.
    machine.setSoftMainQmlloadedFlag(true);
    QCOMPARE(update->getUiVisible(), shown);
    QCOMPARE(store->getGlobalConfParaS(QStringLiteral("lastVersion")), storedVersion);
}

void TestReleaseNotesDecision::unloadedWindowChangesNothing()
{
    ConfigSet* store = ConfigSet::getInstance();
    // Starting from an empty version makes any version written by mistake show up in the last
    // check.
    store->setGlobalConfParaS(QStringLiteral("lastVersion"), QString());
    CheckUpdate* update = CheckUpdate::getInstance();
    update->setUiVisible(false);
    PcInfo machine(QList<GraphicCardInfo>{});
    ReleaseNotesDecision decision(&machine, update, store);
    machine.setSoftMainQmlloadedFlag(false);
    QVERIFY(!update->getUiVisible());
    QVERIFY(store->getGlobalConfParaS(QStringLiteral("lastVersion")).isEmpty());
}

// Opened by the user with nothing to show yet, the dialog says why there is
// nothing (the services are off here), never an empty body.
void TestReleaseNotesDecision::commandTogglesTheDialog()
{
    ConfigSet::getInstance()->setGlobalConfParaS(QLatin1String(WebServiceSettings::enabledKey), "0");
    CheckUpdate* update = CheckUpdate::getInstance();
    // Clears the notes left by earlier rows, so the text checked below cannot come from them.
    update->setReleaseNote(QString());
    update->setUiVisible(false);
    PcInfo machine(QList<GraphicCardInfo>{});
    ReleaseNotesDecision decision(&machine, update, ConfigSet::getInstance());
    // The loaded flag is never set here, so the command has to work without it. The first call
    // opens the dialog and the second closes it.
    decision.toggleUpdateDialog();
    QVERIFY(update->getUiVisible());
    QVERIFY(!update->getCurrVersionInfo().isEmpty());
    decision.toggleUpdateDialog();
    QVERIFY(!update->getUiVisible());
}

QTEST_MAIN(TestReleaseNotesDecision)
#include "tst_ReleaseNotesDecision.moc"
