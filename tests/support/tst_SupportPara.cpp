/*
 * Follows support parameters both ways between SupportPara, the current machine's stored texts and
 * the signals the interface listens to. A setter that sees a usable, changed value stores it as
 * text, records a command and announces it; the reading tests put texts into the store and then
 * trigger a reload. Keys come in three forms: plain, with the weight in front, or with the profile
 * name between markers. SupportPara, ConfigSet and CmdRecord are singletons, so init() gives each
 * test a fresh store first, then reloads the parameters and opens a new recording.
 */
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

#include "../settings/support/SettingsFixture.h"
#include "SupportTestKit.h"
#include "app/CmdRecord.h"
#include "settings/ConfigSet.h"
#include "support/SupportPara.h"

namespace {

// Names a setter in a data row. The setters take float, bool or int, so one member pointer type
// could not hold them all; apply() does the mapping.
enum class Setter { density, tipLength, raftGridWidth, crossEnable, middleDiameter, tipUpDiameter, tailPoint };

// Rows carry their value as a double, which is converted here to what the setter takes. A new
// enumerator needs its own case, since there is no default and the call would silently do nothing.
void apply(SupportPara* para, Setter which, double value)
{
    switch (which) {
    case Setter::density:
        para->set_supportDensity(float(value));
        break;
    case Setter::tipLength:
        para->set_supportTipLength(float(value));
        break;
    case Setter::raftGridWidth:
        para->set_raftGridWidth(float(value));
        break;
    case Setter::crossEnable:
        para->set_supportCrossEnable(value != 0.0);
        break;
    case Setter::middleDiameter:
        para->set_supportMiddleDiameter(float(value));
        break;
    case Setter::tipUpDiameter:
        para->set_supportTipUpDiameter(float(value));
        break;
    case Setter::tailPoint:
        para->set_supportTouchTailPoint(int(value));
        break;
    }
}

} // namespace

// Needed so that addColumn and QFETCH can carry the enum in a QVariant. The macro has to stand at
// global scope, hence after the unnamed namespace closes.
Q_DECLARE_METATYPE(Setter)

class TestSupportPara : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void settersStoreRecordAndSignalOnce_data();
    void settersStoreRecordAndSignalOnce();
    void liftAnnouncesItsValue();
    void unusableValuesAreRefused_data();
    void unusableValuesAreRefused();
    void weightSwitchReloadsThePreset();
    void flagsReadAsNumbers_data();
    void flagsReadAsNumbers();
    void missingKeysReadAsFallbacks();
    void shapesAreStoredCanonicalAndShownTranslated();
    void refreshTokenAdvancesWithEveryChange();
    void printerChangeReadsProfilesBack();

private:
    // Asked for anew on each call, so a test does not hold on to a configuration that a fresh
    // store or another printer may have replaced.
    Configuration* machine() const { return ConfigSet::getInstance()->currentMachineConf; }
    SettingsFixture fixture;
    // The shared instance, borrowed and not deleted here.
    SupportPara* para = nullptr;
};

// Runs before each test and each data row. The store must be fresh before updateUI() reads from
// it. The old recording is cancelled before a new one starts, so recordings.last() is the one that
// belongs to this row.
void TestSupportPara::init()
{
    fixture.freshStore();
    QVERIFY(machine());
    para = SupportPara::getInstance();
    para->updateUI();
    CmdRecord::getInstance()->cancelRecord();
    CmdRecord::getInstance()->startRecord();
}

void TestSupportPara::settersStoreRecordAndSignalOnce_data()
{
    QTest::addColumn<Setter>("setter");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("notify");
    // Global values under their own name, preset values under the weight,
    // profile values under the current profile (none: an empty name).
    QTest::newRow("global") << Setter::density << 30.0 << "supportDensity" << "30"
                            << QByteArray(SIGNAL(supportDensity_Notify()));
    QTest::newRow("preset") << Setter::tipLength << 2.75 << "middle_supportTipLength" << "2.75"
                            << QByteArray(SIGNAL(supportTipLength_Notify()));
    // The key is "&@", the profile name, "&@" and the parameter name. With an empty name the two
    // markers meet; for a profile "Fine" it would be "&@Fine&@raftGridWidth".
    QTest::newRow("profile") << Setter::raftGridWidth << 1.5 << "&@&@raftGridWidth" << "1.5"
                             << QByteArray(SIGNAL(raftGridWidth_Notify()));
    QTest::newRow("flag") << Setter::crossEnable << 0.0 << "supportCrossEnable" << "0"
                          << QByteArray(SIGNAL(supportCrossEnable_Notify()));
    // As a float, 0.3 is really 0.300000012. Written with six significant digits it is "0.3"
    // again, while more digits would bring the rounding into the store.
    QTest::newRow("six digits") << Setter::middleDiameter << 0.3 << "middle_supportMiddleDiameter" << "0.3"
                                << QByteArray(SIGNAL(supportMiddleDiameter_Notify()));
    QTest::newRow("integer") << Setter::tailPoint << 3.0 << "middle_supportTouchTailPoint" << "3"
                             << QByteArray(SIGNAL(supportTouchTailPoint_Notify()));
}

void TestSupportPara::settersStoreRecordAndSignalOnce()
{
    QFETCH(Setter, setter);
    QFETCH(double, value);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QByteArray, notify);
    // The preset rows expect keys that start with "middle_", so another weight would make them
    // fail for the wrong reason.
    QCOMPARE(para->supportWeight, QString("middle"));
    QSignalSpy own(para, notify.constData());
    QSignalSpy changed(para, &SupportPara::supportParaChanged_Notify);
    // The setter must add exactly one item to the open recording, so the count is taken before the
    // call.
    const int recordsBefore = CmdRecord::getInstance()->recordings.last().items.size();

    apply(para, setter, value);
    QCOMPARE(machine()->values.value(key), text);
    QCOMPARE(own.count(), 1);
    QCOMPARE(changed.count(), 1);
    const QList<CmdRecordItem>& items = CmdRecord::getInstance()->recordings.last().items;
    QCOMPARE(items.size(), recordsBefore + 1);
    QCOMPARE(items.last().name, QString("@setSupportCfg"));
    // The argument is the stored key and text joined by an equals sign, for example
    // "supportDensity=30".
    QCOMPARE(items.last().argument, key + "=" + text);

    // The value held already: nothing is written, recorded or announced.
    machine()->values.remove(key);
    apply(para, setter, value);
    QVERIFY(!machine()->values.contains(key));
    QCOMPARE(own.count(), 1);
    QCOMPARE(changed.count(), 1);
}

// This setter differs from the others: its own change goes out through the _Sig signal, which
// carries the new value, and the usual _Notify stays silent. The general change signal is still
// sent once.
void TestSupportPara::liftAnnouncesItsValue()
{
    QSignalSpy notify(para, &SupportPara::zLiftHeightInSupportMode_Notify);
    QSignalSpy lift(para, &SupportPara::zLiftHeightInSupportMode_Sig);
    QSignalSpy changed(para, &SupportPara::supportParaChanged_Notify);
    para->set_zLiftHeightInSupportMode(2.5f);
    QCOMPARE(machine()->values.value("zLiftHeightInSupportMode"), QString("2.5"));
    QCOMPARE(lift.count(), 1);
    QCOMPARE(lift.first().first().toFloat(), 2.5f);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(notify.count(), 0);
}

// Covers zero and negative sizes as well as NaN and infinity. NaN needs a row of its own because
// comparisons such as value <= 0 are false for it, so a plain range check lets it through.
void TestSupportPara::unusableValuesAreRefused_data()
{
    QTest::addColumn<Setter>("setter");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("key");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("zero pillar") << Setter::middleDiameter << 0.0 << "middle_supportMiddleDiameter";
    QTest::newRow("negative tip") << Setter::tipUpDiameter << -0.4 << "middle_supportTipUpDiameter";
    QTest::newRow("NaN tip") << Setter::tipUpDiameter << nan << "middle_supportTipUpDiameter";
    QTest::newRow("zero raft grid") << Setter::raftGridWidth << 0.0 << "&@&@raftGridWidth";
    QTest::newRow("infinite density") << Setter::density << inf << "supportDensity";
}

void TestSupportPara::unusableValuesAreRefused()
{
    QFETCH(Setter, setter);
    QFETCH(double, value);
    QFETCH(QString, key);
    SupportTestKit::RecordedMessages messages;
    // The default "absent" tells a missing key from a stored text. A refused value must neither
    // change an entry nor create one.
    const QString stored = machine()->values.value(key, "absent");
    QSignalSpy changed(para, &SupportPara::supportParaChanged_Notify);
    apply(para, setter, value);
    QCOMPARE(machine()->values.value(key, "absent"), stored);
    QCOMPARE(changed.count(), 0);
    // A refusal is reported to the user exactly once, while the change signal stays silent.
    QCOMPARE(messages.errors.size(), 1);
    // The store may be untouched although the member already took the bad value, so the values in
    // memory are checked too.
    QVERIFY(std::isfinite(para->supportDensity) && para->supportMiddleDiameter > 0 && para->supportTipUpDiameter > 0
            && para->raftGridWidth > 0);
}

void TestSupportPara::weightSwitchReloadsThePreset()
{
    // The heavy preset has to be in the store before the switch, because set_supportWeight() reads
    // it during the call.
    machine()->values.insert("heavy_supportTipLength", "4.5");
    machine()->values.insert("heavy_raftShape", "Cross grid");
    machine()->values.insert("heavy_supportTouchTailPoint", "2.9");
    QSignalSpy weight(para, &SupportPara::supportWeight_Notify);
    QSignalSpy changed(para, &SupportPara::supportParaChanged_Notify);
    QSignalSpy tipLength(para, &SupportPara::supportTipLength_Notify);
    QSignalSpy raft(para, &SupportPara::raftShape_Notify);
    para->set_supportWeight("heavy");
    QCOMPARE(machine()->values.value("supportWeight"), QString("heavy"));
    QCOMPARE(para->supportTipLength, 4.5);
    QCOMPARE(para->raftShape, QString("Cross grid"));
    // The stored "2.9" is cut to 2 for this whole-number parameter; rounding would give 3.
    QCOMPARE(para->supportTouchTailPoint, 2);
    // One switch announces the weight and the general change twice each, whereas the reloaded tip
    // length and raft shape are announced once.
    QCOMPARE(weight.count(), 2);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(tipLength.count(), 1);
    QCOMPARE(raft.count(), 1);
    // A weight switch is recorded under its own command with the bare weight as argument, not as a
    // key and text pair. It has to be the last item, so the reload may not record anything after
    // it.
    const CmdRecordItem& last = CmdRecord::getInstance()->recordings.last().items.last();
    QCOMPARE(last.name, QString("@setSupportWeight"));
    QCOMPARE(last.argument, QString("heavy"));
}

// A flag is on when its text is a number other than zero. "1.0" is therefore on and "0.0" off,
// which a comparison with "1" or a test for non-empty text would get wrong; "yes" is no number and
// reads as off.
void TestSupportPara::flagsReadAsNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("on");
    QTest::newRow("1") << "1" << true;
    QTest::newRow("1.0") << "1.0" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("0.0") << "0.0" << false;
    QTest::newRow("no number") << "yes" << false;
}

void TestSupportPara::flagsReadAsNumbers()
{
    QFETCH(QString, text);
    QFETCH(bool, on);
    machine()->values.insert("supportCrossEnable", text);
    machine()->values.insert("supportEnhancedAutomaticEnable", text);
    para->updateUI();
    QCOMPARE(para->supportCrossEnable, on);
    QCOMPARE(para->supportEnhancedAutomaticEnable, on);
}

void TestSupportPara::missingKeysReadAsFallbacks()
{
    machine()->values.remove("supportDensity");
    machine()->values.remove("middle_supportTipShape");
    // This key exists but holds no number. It reads as 0, unlike the density, whose key is missing
    // and which falls back to 10.
    machine()->values.insert("middle_supportBottomDiameter", "wide");
    para->updateUI();
    QCOMPARE(para->supportDensity, 10.0);
    QCOMPARE(para->supportTipShape, QString("undefined"));
    // "undefined" is the inner mark for a missing shape and must not be shown, so the getter
    // returns an empty string.
    QCOMPARE(para->getSupportTipShape(), QString());
    QCOMPARE(para->supportBottomDiameter, 0.0);
}

void TestSupportPara::shapesAreStoredCanonicalAndShownTranslated()
{
    // Starts from the regular tables, then alters one entry in both directions so that the shown
    // and the stored name differ.
    para->initShapeTrHash();
    // As in a language that shows "Cross grid" as "Gitter".
    para->shapeUnTrHash.remove("Cross grid");
    para->shapeTrHash.insert("Cross grid", "Gitter");
    para->shapeUnTrHash.insert("Gitter", "Cross grid");
    QSignalSpy raft(para, &SupportPara::raftShape_Notify);
    // The setter takes the shown name, looks up the canonical one and stores that, so the saved
    // text does not depend on the language. The getter translates it back.
    para->set_raftShape("Gitter");
    QCOMPARE(machine()->values.value("middle_raftShape"), QString("Cross grid"));
    QCOMPARE(para->getRaftShape(), QString("Gitter"));
    QCOMPARE(raft.count(), 1);
    // Neither the canonical name, an unknown name nor a change while the
    // interface is translated again is taken.
    para->set_raftShape("Cross grid");
    para->set_raftShape("Blob");
    para->retranslating = true;
    para->set_raftShape("Skate");
    para->retranslating = false;
    QCOMPARE(para->raftShape, QString("Cross grid"));
    QCOMPARE(raft.count(), 1);
    // The parameter object outlives this test, so the altered tables are rebuilt.
    para->initShapeTrHash();
}

// The object name holds a running number as text. It goes up by one for an explicit display update
// and again for a changed parameter, so a binding to it is evaluated anew each time.
void TestSupportPara::refreshTokenAdvancesWithEveryChange()
{
    const unsigned before = para->objectNameText.toUInt();
    QSignalSpy token(para, &SupportPara::objectName_Notify);
    para->qmlSupportDisplayUpdate();
    QCOMPARE(para->getObjectName(), QString::number(before + 1));
    // One more than the present density, because setting the value already held would be ignored
    // and the number would stay at before + 1.
    para->set_supportDensity(float(para->supportDensity + 1));
    QCOMPARE(para->getObjectName(), QString::number(before + 2));
    QCOMPARE(token.count(), 2);
}

// The profiles and their values are read from what the printer stores.
void TestSupportPara::printerChangeReadsProfilesBack()
{
    // There is no separate list of profiles: their names are taken from the keys, here "Fine" and
    // "Coarse".
    machine()->values.insert("&@Fine&@raftGridWidth", "2.5");
    machine()->values.insert("&@Coarse&@raftGridWidth", "4");
    machine()->values.insert("&@Coarse&@supportCrossDiameter", "0");
    machine()->values.insert("currSupportProfile", "Fine");
    machine()->values.insert("middle_supportTipLength", "3.25");
    // Sent by hand, as the reload hangs on this signal and the test needs no second printer.
    emit ConfigSet::getInstance()->changeMachineSig();
    QCOMPARE(para->supportProfileList, QStringList({"Coarse", "Fine"}));
    QCOMPARE(para->currSupportProfile, QString("Fine"));
    // The list is sorted by name, not by the order of insertion, so "Fine" is at index 1 behind
    // "Coarse".
    QCOMPARE(para->currSupportProfileIndex, 1);
    QCOMPARE(para->raftGridWidth, 2.5);
    QCOMPARE(para->supportTipLength, 3.25);
    // A stored value no builder could use leaves the printer's own.
    para->switchCurrentProfile("Coarse");
    QCOMPARE(para->raftGridWidth, 4.0);
    QCOMPARE(para->supportCrossDiameter, machine()->values.value("supportCrossDiameter").toDouble());
}

QTEST_MAIN(TestSupportPara)
#include "tst_SupportPara.moc"
