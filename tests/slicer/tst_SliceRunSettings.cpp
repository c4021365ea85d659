/*
 * Fills the machine values, one global setting and the multi-profile rules, captures them, then
 * changes several of the live values and checks that the capture still shows the old ones. The
 * sources are singletons shared by the whole process, so the order matters: set, capture, edit,
 * compare.
 */
#include "app/MultiProfileModel.h"
#include "settings/ConfigSet.h"
#include "settings/Configuration.h"
#include "settings/CurrentMachinePara.h"
#include "slicer/SliceRunSettings.h"
#include "../settings/support/SettingsFixture.h"

#include <QtTest>

// A run reads a copy of the settings taken when it was requested: edits
// made while it runs (printer values, multi-profile rows) never reach it.
class tst_SliceRunSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void captureIsACopy();

private:
    SettingsFixture fixture;
};

void tst_SliceRunSettings::initTestCase()
{
    // A printer has to exist and be the current one before the test can set machine values and
    // pick profiles by name.
    ConfigSet* store = fixture.freshStore();
    Configuration* printer = store->createMachineConfig("Bench", "Default");
    store->changedMachine(printer->values.value("__name"));
}

void tst_SliceRunSettings::captureIsACopy()
{
    CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    machine->machineWidth = 120;
    machine->machineDepth = 68;
    machine->machineHeight = 150;
    machine->resolutionX = 2400;
    machine->bBuildAreaOffsetEnable = true;
    machine->buildAreaOffsetLeft = 2;
    ConfigSet::getInstance()->setGlobalConfParaS("caculateVolumeWhenSlicing", "0");
    MultiProfileModel* rules = MultiProfileModel::getInstance();
    rules->setMode(MultiProfileModel::heightMode);
    rules->setEnabled(true);
    rules->setProfileName(0, "Fine");

    const SliceRunSettings s = SliceRunSettings::capture();
    // These edits hit values compared below, so a capture that merely pointed at the live objects
    // would fail.
    machine->machineWidth = 10;
    machine->buildAreaOffsetLeft = 0;
    rules->setEndHeight(0, 3);
    rules->setProfileName(0, "Coarse");
    rules->setEnabled(false);

    QCOMPARE(s.machineWidth, 120.0f);
    QCOMPARE(s.machineHeight, 150.0f);
    QCOMPARE(s.resolutionX, 2400);
    QVERIFY(!s.volumeWhenSlicing);
    float rect[4];
    s.printableRect(rect);
    // Half the width to the left plus the left offset: -120 / 2 + 2 = -58. The edited values would
    // give -5.
    QCOMPARE(rect[0], -58.0f);
    QVERIFY(s.walk->enabled);
    QCOMPARE(s.walk->rows.size(), 1);
    QCOMPARE(s.walk->rows[0].profileName, QString("Fine"));
    // No end height was set before the capture; the single row reaches up to the machine's height
    // of 150.
    QCOMPARE(s.walk->rows[0].endHeight, 150.0f);
    QVERIFY(s.walk->profiles.contains("Fine"));
    QCOMPARE(s.walk->buildHeight, 150.0f);
}

QTEST_MAIN(tst_SliceRunSettings)
#include "tst_SliceRunSettings.moc"
