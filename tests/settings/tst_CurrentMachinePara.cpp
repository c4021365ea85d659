/*
 * Drives the shared CurrentMachinePara object through setters, profile calls and QML, and compares
 * its fields with the entries of the current printer. A profile parameter is stored twice, under
 * its plain key and under @@profile@@key; setters write both, and updateUI() reads the profile key
 * back into the fields. Values put straight into the Configuration therefore need an updateUI(), a
 * profile switch or changeMachineSlot() before they show. The object outlives each test while the
 * store is renewed, so tests that set its fields directly load them again at their end. The last
 * tests use ProfilePrintPara, which reads the same entries without adding any.
 */
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include "app/MultiProfileModel.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "settings/ProfilePrintPara.h"
#include "support/SettingsFixture.h"
#include "ui/MyMessageDialog.h"

// The current printer's parameters: reading, property edits from QML,
// profiles, capabilities, the motion check and the print-parameter record.
class TestCurrentMachinePara : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void readsProfileListAndSeedsProfileKeys();
    void machineWideKeysStayOutOfProfiles();
    void conversionsOnRead_data();
    void conversionsOnRead();
    void setterFamilies_data();
    void setterFamilies();
    void gcodeIsEscapedForStorage();
    void qmlReadsAndWritesEveryParameter();
    void fillPatternAndVolumeOrMass();

    void uniqueProfileNames_data();
    void uniqueProfileNames();
    void addSwitchRenameDeleteProfiles();
    void oddProfileNamesKeepTheirValues_data();
    void oddProfileNamesKeepTheirValues();
    void deletingTheLastProfileLeavesFactoryProfile();
    void resetTakesFactoryValues();

    void machineChangeAppliesCapabilities();
    void capabilityLookups();
    void twoPartInUse();

    void motionCheck_data();
    void motionCheck();
    void judgeOffersThePrintPage();

    void printRecordReadsProfileWithoutWriting();
    void printRecordNamesValuesThatAreNoNumbers_data();
    void printRecordNamesValuesThatAreNoNumbers();

private:
    void selectPrinter(const QString& type);
    QString machineValue(const QString& key) const;

    SettingsFixture fixture;
    ConfigSet* store = nullptr;
    CurrentMachinePara* para = nullptr;
};

void TestCurrentMachinePara::initTestCase()
{
    store = fixture.freshStore();
    para = CurrentMachinePara::getInstance();
}

// Qt Test calls this before each test function and again before each data row, so every row starts
// from a fresh store with "Default" selected.
void TestCurrentMachinePara::init()
{
    store = fixture.freshStore();
    selectPrinter("Default");
}

// Selects by the name the new configuration reports, which need not be the one asked for. A failed
// comparison here marks the test as failed but returns only from this helper; the calling test
// runs on.
void TestCurrentMachinePara::selectPrinter(const QString& type)
{
    Configuration* conf = store->createMachineConfig(type, type);
    store->changedMachine(conf->machineName());
    QCOMPARE(store->currentMachineConf, conf);
}

// The marker tells a key that is missing from one that is stored empty.
QString TestCurrentMachinePara::machineValue(const QString& key) const
{
    return store->currentMachineConf->values.value(key, "<absent>");
}

void TestCurrentMachinePara::readsProfileListAndSeedsProfileKeys()
{
    Configuration* conf = store->currentMachineConf;
    conf->values.insert("@@A@@layerHeight", "0.1");
    conf->values.insert("@@b@@layerHeight", "0.2");
    conf->values.insert("@@@@layerHeight", "9");        // no profile name
    conf->values.insert("@@x@@y@@layerHeight", "9");    // too many parts
    conf->values.insert("@@c#%@@layerHeight", "0.3");   // marks are dropped from the name
    conf->values.insert("currProfile", "Profile");
    // Takes away the value of the profile about to be read, so that updateUI() has to seed it.
    conf->values.remove("@@Profile@@layerHeight");
    para->updateUI();

    // The list is ascending by character code, capitals first, which puts "Profile" at index 2.
    // "Fine" and "Standard" come from the inherited definition.
    QCOMPARE(para->profileModel, (QStringList{"A", "Fine", "Profile", "Standard", "b", "c"}));
    QCOMPARE(para->currProfileIndex, 2);
    // A new profile is seeded from the inherited value, and plain keys follow it.
    QCOMPARE(machineValue("@@Profile@@layerHeight"), QString("0.05"));
    QCOMPARE(machineValue("@@A@@currProfileName"), QString("A"));
    // Switching copies the profile's values to the plain keys and records the name in currProfile,
    // so the plain keys mirror the current profile.
    para->switchCurrentProfile("A");
    QCOMPARE(para->layerHeight, 0.1);
    QCOMPARE(machineValue("layerHeight"), QString("0.1"));
    QCOMPARE(machineValue("currProfile"), QString("A"));
}

void TestCurrentMachinePara::machineWideKeysStayOutOfProfiles()
{
    para->updateUI();
    // These keys describe the printer as a whole. A profile copy would let the value change with
    // each switch, so updateUI() must not seed one.
    for (const char* key : {"autoLayoutMinDistance", "bPWMVisible", "gcodeEditable", "enableMultiParaUI",
                            "zipExportFormat", "dentalApplicationIndex"})
        QCOMPARE(machineValue(QString("@@%1@@%2").arg(para->currProfile, key)), QString("<absent>"));
    para->setAutoLayoutMinDistance("7");
    QCOMPARE(machineValue("autoLayoutMinDistance"), QString("7"));
    QCOMPARE(machineValue("@@" + para->currProfile + "@@autoLayoutMinDistance"), QString("<absent>"));
    // The value holds in every profile.
    para->addNewProfile("Other");
    QCOMPARE(para->autoLayoutMinDistance, 7.0);
    // A parameter added to or taken from the profiles changes this number. The resin is listed
    // under its stored key "__resin", not under its property name.
    QCOMPARE(para->profileParaKeys.size(), 110);
    QVERIFY(para->profileParaKeys.contains("__resin"));
    QVERIFY(!para->profileParaKeys.contains("bAntiAliasingVisible"));
}

void TestCurrentMachinePara::conversionsOnRead_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("logged"); // a value that is there but no number
    // Flags are read as whole numbers and anything but 0 is true. That is why the words and
    // decimals in the next rows fail to convert and give false.
    QTest::newRow("negative flag is true") << "bAntiAliasing" << "-3" << "1" << false;
    QTest::newRow("word flag is false") << "bAntiAliasing" << "true" << "0" << true;
    QTest::newRow("decimal flag is false") << "bAntiAliasing" << "1.0" << "0" << true;
    // An empty value also reads as 0, but it counts as not set and is not logged.
    QTest::newRow("empty flag is false") << "bAntiAliasing" << "" << "0" << false;
    QTest::newRow("bad int") << "bottomLayerCount" << "1.5" << "0" << true;
    // Numbers are shown with six significant digits, so the text in the property can be less exact
    // than the one stored.
    QTest::newRow("big double") << "resinPrice" << "1234567" << "1.23457e+06" << false;
    QTest::newRow("small double") << "resinPrice" << "0.00001" << "1e-05" << false;
    QTest::newRow("double with unit") << "machineWidth" << "68mm" << "0" << true;
    // "inf" would pass a plain conversion to double; it is refused here, as no size can be
    // infinite.
    QTest::newRow("infinite double") << "machineWidth" << "inf" << "0" << true;
}

void TestCurrentMachinePara::conversionsOnRead()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(bool, logged);
    // Written to the profile key, because updateUI() takes profile parameters from there and not
    // from the plain key.
    store->currentMachineConf->values.insert("@@" + para->currProfile + "@@" + key, stored);
    if (logged)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QString(R"(settings value read as 0: "%1" is not a number ("%2"))")
                                                          .arg(key, stored)));
    para->updateUI();
    QCOMPARE(para->property(key.toLatin1()).toString(), shown);
}

void TestCurrentMachinePara::setterFamilies_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("notifies");
    QTest::addColumn<int>("changes");
    // 0.050 equals the current 0.05, so the property's own signal stays silent. The new text is
    // stored all the same and the general change signal is sent.
    QTest::newRow("same number") << "layerHeight" << "0.050" << "0.05" << 0 << 1;
    QTest::newRow("new number") << "layerHeight" << "0.1" << "0.1" << 1 << 1;
    // NaN is unequal to everything, itself included, so comparing old and new always finds a
    // difference.
    QTest::newRow("nan always notifies") << "layerHeight" << "nan" << "nan" << 1 << 1;
    QTest::newRow("integer") << "bottomLayerCount" << "1.5" << "0" << 1 << 1;
    QTest::newRow("flag") << "bAntiAliasing" << "true" << "0" << 1 << 1;
    QTest::newRow("text") << "resinUnit" << "kg" << "kg" << 1 << 1;
    // This one is stored like the others but does not send the general change signal.
    QTest::newRow("slice export part") << "sliceExportPart" << "2" << "2" << 1 << 0;
}

void TestCurrentMachinePara::setterFamilies()
{
    QFETCH(QString, property);
    QFETCH(QString, written);
    QFETCH(QString, shown);
    QFETCH(int, notifies);
    QFETCH(int, changes);
    const QByteArray name = property.toLatin1();
    // The signal's name is known only at run time, so the "2" that the SIGNAL() macro would put in
    // front is added by hand.
    QSignalSpy notify(para, QByteArray("2" + name + "_Notify()").constData());
    QSignalSpy changed(para, &CurrentMachinePara::currentMachineParaChange_Notify);
    QVERIFY(para->setProperty(name, written));
    QCOMPARE(para->property(name).toString(), shown);
    QCOMPARE(notify.count(), notifies);
    QCOMPARE(changed.count(), changes);
    // The store keeps the text as written, not the converted value: after "1.5" for
    // bottomLayerCount the property shows 0 and the entry still says 1.5.
    QCOMPARE(machineValue(property), written);
    QCOMPARE(machineValue("@@" + para->currProfile + "@@" + property), written);
}

void TestCurrentMachinePara::gcodeIsEscapedForStorage()
{
    QSignalSpy notify(para, &CurrentMachinePara::startGcode_Notify);
    para->setStartGcode("G28\nM106");
    QCOMPARE(para->startGcode, QString("G28\nM106"));
    // Stored in quotes, with the line feed turned into a backslash and an n, so the G-code stays
    // on one line of the file.
    QCOMPARE(machineValue("startGcode"), QString("\"G28\\nM106\""));
    // A G-code edit sends no signal of its own, so QML bindings are not refreshed by it.
    QCOMPARE(notify.count(), 0);
    // Reading turns the stored form back; quotes and carriage returns vanish.
    store->currentMachineConf->values.insert("@@" + para->currProfile + "@@startGcode", "\"G1\r\\nG2\"");
    para->updateUI();
    QCOMPARE(para->startGcode, QString("G1\nG2"));
}

// Walks the properties by reflection, so a newly added text parameter is tested without being
// named here.
void TestCurrentMachinePara::qmlReadsAndWritesEveryParameter()
{
    QQmlEngine engine;
    qmlRegisterSingletonType<CurrentMachinePara>("Vexil", 1, 0, "CurrentMachinePara",
                                                 [](QQmlEngine*, QJSEngine*) -> QObject* {
                                                     QObject* instance = CurrentMachinePara::getInstance();
                                                     // The engine is local to this test and would delete
                                                     // the shared object on leaving it if it owned it.
                                                     QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
                                                     return instance;
                                                 });
    const QMetaObject* meta = para->metaObject();
    int checked = 0;
    // Starts behind the properties of QObject itself, such as objectName.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.userType() != QMetaType::QString || !property.isWritable())
            continue;
        const QString name = property.name();
        // "7" is no known pattern, so fillPattern would come back empty; it and the profile names
        // have tests of their own or other rules.
        if (name == "fillPattern" || name == "currProfile" || name == "defaultProfileName")
            continue;
        QQmlComponent component(&engine);
        component.setData(QString("import QtQml 2.15\nimport Vexil 1.0\nQtObject {\n"
                                  "  property string before: CurrentMachinePara.%1\n"
                                  "  function write() { CurrentMachinePara.%1 = \"7\" }\n"
                                  "  property string after: CurrentMachinePara.%1\n}")
                              .arg(name)
                              .toUtf8(),
                          QUrl());
        QScopedPointer<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QMetaObject::invokeMethod(object.data(), "write");
        const bool gcode = name.endsWith("Gcode");
        // Flags show as "1"; a G-code edit notifies nothing, so QML keeps its old text.
        const QString after =
            gcode ? para->property(property.name()).toString() : object->property("after").toString();
        QVERIFY2(after == "7" || after == "1", qPrintable(name));
        QCOMPARE(after, para->property(property.name()).toString());
        const QString key = name == "resin" ? QString("__resin") : name;
        const QString stored = gcode ? QString("\"7\"") : QString("7");
        QCOMPARE(machineValue(key), stored);
        const QString profileKey = "@@" + para->currProfile + "@@" + key;
        // Both directions matter: a profile parameter must reach the profile key, and a
        // machine-wide one must not.
        QCOMPARE(machineValue(profileKey), para->profileParaKeys.contains(key) ? stored : QString("<absent>"));
        ++checked;
    }
    // Guards against a loop that passes because its filters skipped nearly everything.
    QVERIFY(checked > 100);
}

void TestCurrentMachinePara::fillPatternAndVolumeOrMass()
{
    para->retranslateSlot();
    // Called twice on purpose: a second run has to replace the four entries, not add to them.
    para->retranslateSlot();
    QCOMPARE(para->fillPatternTextHash.size(), 4);
    QCOMPARE(para->fillPatternNameHash.size(), 4);
    QCOMPARE(para->getFillPatternModel(), (QStringList{"None", "Grid3D", "Cross3D", "Cross3D-45"}));
    para->setFillPattern("Grid3D");
    QCOMPARE(machineValue("fillPattern"), QString("Grid3D"));
    // A name without a pattern empties both the field and the stored entry; the previous pattern
    // does not stay.
    para->setFillPattern("Unknown");
    QCOMPARE(para->fillPattern, QString());
    QCOMPARE(machineValue("fillPattern"), QString());

    para->setVolumeOrMass(true);
    // This choice is kept in the global settings, not with the printer, so it holds across
    // printers.
    QCOMPARE(store->getGlobalConfParaS("volumeOrMass"), QString("1"));
    QCOMPARE(machineValue("volumeOrMass"), QString("<absent>"));
    store->setGlobalConfParaS("volumeOrMass", "0");
    para->updateUI();
    QVERIFY(!para->volumeOrMass);
}

void TestCurrentMachinePara::uniqueProfileNames_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("unique");
    // Blanks at both ends, the hash and the percent sign are dropped and the colon becomes a
    // dollar sign, which leaves a$bc.
    QTest::newRow("cleaned") << QStringList{"Fast"} << " a:b#c%\t" << "a$bc";
    // The number counts up until the name is free: "Fast" and "Fast*1" are taken, so the result is
    // "Fast*2".
    QTest::newRow("numbered") << QStringList{"Fast", "Fast*1"} << "Fast" << "Fast*2";
    QTest::newRow("free") << QStringList{"Fast"} << "Fine" << "Fine";
}

void TestCurrentMachinePara::uniqueProfileNames()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, wanted);
    QFETCH(QString, unique);
    // Sets the list directly and not through the store, so updateUI() at the end has to bring the
    // real one back.
    para->profileModel = existing;
    QCOMPARE(para->getUniqueProfileName(wanted), unique);
    // Its own position is ignored, so a profile never collides with itself.
    QCOMPARE(para->getUniqueProfileName(existing.first(), 0), existing.first());
    para->updateUI();
}

void TestCurrentMachinePara::addSwitchRenameDeleteProfiles()
{
    QCOMPARE(para->currProfile, QString("Standard"));
    para->setLayerHeight("0.07");
    // Adding copies the current values, makes the copy current and numbers its name if taken. The
    // copy's own currProfile entry still names the profile it was made from.
    para->addNewProfile("Standard");
    QCOMPARE(para->currProfile, QString("Standard*1"));
    QCOMPARE(para->getExpectProfile(), QString("Standard*1"));
    QCOMPARE(para->layerHeight, 0.07);
    QCOMPARE(machineValue("@@Standard*1@@currProfile"), QString("Standard"));

    para->switchCurrentProfile("Fine");
    QCOMPARE(para->layerHeight, 0.03);
    // The expected profile remains the one added last, even after switching away from it.
    QCOMPARE(para->getExpectProfile(), QString("Standard*1"));

    // "FineX" begins with "Fine". Renaming must match the whole name in the key, or this value
    // would be moved as well.
    store->currentMachineConf->values.insert("@@FineX@@layerHeight", "0.04");
    para->updateUI();
    para->renameCurrentProfile("Coarse");
    QCOMPARE(para->profileModel, (QStringList{"Coarse", "FineX", "Standard", "Standard*1"}));
    QCOMPARE(machineValue("@@Coarse@@layerHeight"), QString("0.03"));
    QCOMPARE(machineValue("@@Fine@@layerHeight"), QString("<absent>"));
    QCOMPARE(machineValue("@@FineX@@layerHeight"), QString("0.04"));

    // Deleting in the middle makes the next profile current, at the end the new last.
    para->switchCurrentProfile("FineX");
    // Deletes at index 1 of Coarse, FineX, Standard, Standard*1; "Standard" moves up to that index
    // and becomes current.
    para->deleteCurrentProfile();
    QCOMPARE(para->currProfile, QString("Standard"));
    para->switchCurrentProfile("Standard*1");
    para->deleteCurrentProfile();
    QCOMPARE(para->currProfile, QString("Standard"));
    QCOMPARE(para->profileModel, (QStringList{"Coarse", "Standard"}));
    QVERIFY(store->currentMachineConf->modified);

    // Indexes just outside the list, on either side, are ignored and the current profile stays.
    para->switchCurrentProfile(-1);
    para->switchCurrentProfile(para->profileModel.size());
    QCOMPARE(para->currProfile, QString("Standard"));
}

void TestCurrentMachinePara::oddProfileNamesKeepTheirValues_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("listed");
    QTest::newRow("spaces") << "my resin 2" << "my resin 2";
    QTest::newRow("slash") << "a/b" << "ab";
    QTest::newRow("dots") << "v1.2.3" << "v1.2.3";
    QTest::newRow("unicode") << QString::fromUtf8("Harz ünï 樹脂") << QString::fromUtf8("Harz ünï 樹脂");
    QTest::newRow("long") << QString(300, 'L') << QString(300, 'L');
    QTest::newRow("at sign inside") << "resin@2" << "resin@2";
    // What would break the keys the name is part of, or a file name, is dropped.
    QTest::newRow("at sign last") << "x@" << "x";
    // Kept as typed, the key @@a@@b@@layerHeight would have too many parts, and the profile would
    // be passed over when the list is read.
    QTest::newRow("double at") << "a@@b" << "ab";
    // A name with nothing left gets a stock name, since an empty one gives a key that is not
    // listed.
    QTest::newRow("empty") << "" << "New Profile";
    QTest::newRow("blank") << " \t " << "New Profile";
    QTest::newRow("name taken") << "Fine" << "Fine*1";
}

// A profile made under an odd name, then left for another one and the
// printer read again (as at the next start): it is still listed under the
// same name, with its own values.
void TestCurrentMachinePara::oddProfileNamesKeepTheirValues()
{
    QFETCH(QString, typed);
    QFETCH(QString, listed);
    para->setLayerHeight("0.07");
    para->addNewProfile(typed);
    QCOMPARE(para->currProfile, listed);
    // Leaves the profile before reading again, so its values have to come from the store and not
    // from fields still set.
    para->switchCurrentProfile("Fine");
    para->updateUI();
    QVERIFY2(para->profileModel.contains(listed), qPrintable(para->profileModel.join('|')));
    para->switchCurrentProfile(listed);
    QCOMPARE(para->currProfile, listed);
    QCOMPARE(para->layerHeight, 0.07);
    // Renamed to nothing, it keeps its name.
    para->renameCurrentProfile(QStringLiteral(" "));
    QCOMPARE(para->currProfile, listed);
    // The new name is built from the listed one, so the renaming is tried with the same odd
    // characters.
    para->renameCurrentProfile(listed + "_r");
    para->switchCurrentProfile("Fine");
    para->updateUI();
    QVERIFY2(para->profileModel.contains(listed + "_r"), qPrintable(para->profileModel.join('|')));
    para->switchCurrentProfile(listed + "_r");
    QCOMPARE(para->layerHeight, 0.07);
    para->deleteCurrentProfile();
    para->updateUI();
    QVERIFY(!para->profileModel.contains(listed + "_r"));
}

void TestCurrentMachinePara::deletingTheLastProfileLeavesFactoryProfile()
{
    // Each deletion shortens the list by one, which ends the loop with a single profile.
    while (para->profileModel.size() > 1)
        para->deleteCurrentProfile();
    // A value unlike the factory's 0.05, so that one left over from the deleted profile would be
    // noticed.
    para->setLayerHeight("0.2");
    para->deleteCurrentProfile();
    // The list never becomes empty: a profile named "Profile" is put in place, with inherited
    // values.
    QCOMPARE(para->profileModel, QStringList{"Profile"});
    QCOMPARE(para->currProfile, QString("Profile"));
    QCOMPARE(para->layerHeight, 0.05);
}

void TestCurrentMachinePara::resetTakesFactoryValues()
{
    // "Fine" exists in the factory definition: its factory profile value returns.
    para->switchCurrentProfile("Fine");
    para->setLayerHeight("0.5");
    para->resetCurrentProfile();
    QCOMPARE(para->layerHeight, 0.03);
    // A profile of the user's own falls back to the factory's plain value.
    para->addNewProfile("Mine");
    para->setLayerHeight("0.5");
    para->resetCurrentProfile();
    QCOMPARE(para->layerHeight, 0.05);
}

void TestCurrentMachinePara::machineChangeAppliesCapabilities()
{
    Configuration* conf = store->currentMachineConf;
    conf->values.insert("machineType", "Longer 3D Orange10");
    // The type is set in the profile as well, because the profile's entry is the one that decides,
    // as the second half of the test shows.
    conf->values.insert("@@" + para->currProfile + "@@machineType", "Longer 3D Orange10");
    conf->values.insert("@@" + para->currProfile + "@@normalRestTimeAfterLift", "3");
    conf->values.insert("@@" + para->currProfile + "@@bottomLayerLiftHeight2", "2");
    para->changeMachineSlot();
    QVERIFY(!para->isTwoPartEnable);
    // This printer lacks the parameter, so the field reads 0, while the stored 3 is kept for a
    // printer that has it.
    QCOMPARE(para->normalRestTimeAfterLift, 0.0);
    QCOMPARE(para->bottomLayerLiftHeight2, 0.0);
    QCOMPARE(machineValue("normalRestTimeAfterLift"), QString("3"));

    // The lower-case letter makes the type unknown to the table, and an unknown printer gets the
    // additional parameters. The two-part ones come from the isSupportTSMC flag in the next line.
    conf->values.insert("@@" + para->currProfile + "@@machineType", "longer 3D Orange10");
    conf->values.insert("@@" + para->currProfile + "@@isSupportTSMC", "1");
    para->changeMachineSlot();
    QVERIFY(para->isTwoPartEnable);
    QCOMPARE(para->normalRestTimeAfterLift, 3.0);
    QCOMPARE(para->bottomLayerLiftHeight2, 2.0);
}

void TestCurrentMachinePara::capabilityLookups()
{
    // The number of printers in the table; it changes with each one added or removed.
    QCOMPARE(para->machineSupportHash.size(), 85);
    // A printer missing from the table has the additional parameters but not the two-part ones.
    // Names are compared with case, so "elegoo mars" is just as unknown.
    QVERIFY(para->isSupportMorePara("No Such Printer"));
    QVERIFY(!para->isSupportTwoPartPara("No Such Printer"));
    QVERIFY(para->isSupportTwoPartPara("ELEGOO MARS"));
    QVERIFY(!para->isSupportTwoPartPara("elegoo mars"));
    QVERIFY(!para->isSupportMorePara("Phrozen Shuffle"));
    // The flag overrides the table for two-part motion. It is set on the field only, so updateUI()
    // below takes it back.
    para->isSupportTSMC = true;
    QVERIFY(para->isSupportTwoPartPara("Phrozen Shuffle"));
    para->updateUI();
}

void TestCurrentMachinePara::twoPartInUse()
{
    para->isTwoPartEnable = true;
    para->isSupportTSMC = false;
    para->bottomLayerLiftHeight2 = 0;
    para->normalLayerLiftHeight2 = 0;
    QVERIFY(!para->isTwoPartParaInUse());
    // With two-part motion enabled, multiple profiles alone count as use, even when both second
    // heights are 0.
    MultiProfileModel::getInstance()->bMultiProfileEnable = true;
    QVERIFY(para->isTwoPartParaInUse());
    // Another shared object that init() does not reset, so it is switched off again here.
    MultiProfileModel::getInstance()->bMultiProfileEnable = false;
    // Any height other than 0 counts as use, a negative one too.
    para->normalLayerLiftHeight2 = -1;
    QVERIFY(para->isTwoPartParaInUse());
    // With this flag set the answer is no, whatever the heights are.
    para->isSupportTSMC = true;
    QVERIFY(!para->isTwoPartParaInUse());
    para->changeMachineSlot();
}

void TestCurrentMachinePara::motionCheck_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("twoPart");
    QTest::addColumn<QString>("problem");
    // Start: lifts 5 at speed 60, drops at 150, second stage all zero.
    QTest::newRow("fine") << "bottomLayerLiftSpeed" << 60.0 << true << "";
    // The values behind the colon are those that clash: here a lift of 5 at speed 0, a movement
    // that would never end.
    QTest::newRow("no bottom lift speed") << "bottomLayerLiftSpeed" << 0.0 << true
                                          << "parameter error 897 : 5 - 0";
    // Drop speed, lift height and second drop height. The second drop must stay below the lift, or
    // nothing is left for the first one; this is checked for single-stage printers too.
    QTest::newRow("drop equals lift") << "bottomLayerDropHeight2" << 5.0 << false
                                      << "parameter error 910 : 150 - 5 - 5";
    // 5 - 4.9996 is 0.0004, below the tolerance of a thousandth, so the two count as equal. The
    // next row, with a difference of 0.001, passes.
    QTest::newRow("drop within a thousandth") << "bottomLayerDropHeight2" << 4.9996 << false
                                              << "parameter error 910 : 150 - 5 - 4.9996";
    QTest::newRow("drop below lift") << "bottomLayerDropHeight2" << 4.999 << false << "";
    QTest::newRow("normal drop above lift") << "normalLayerDropHeight2" << 5.0004 << false
                                            << "parameter error 934 : 150 - 5 - 5.0004";
    // A second lift of 2 needs a speed. The last row has the same values with two-part motion off
    // and is accepted, as the second lift is then not used.
    QTest::newRow("second lift without speed") << "bottomLayerLiftHeight2" << 2.0 << true
                                               << "parameter error 957 : 2 - 0";
    QTest::newRow("tiny height counts as zero") << "normalLayerLiftHeight2" << 0.0004 << true << "";
    QTest::newRow("off when single stage") << "bottomLayerLiftHeight2" << 2.0 << false << "";
}

void TestCurrentMachinePara::motionCheck()
{
    QFETCH(QString, field);
    QFETCH(double, value);
    QFETCH(bool, twoPart);
    QFETCH(QString, problem);
    for (const char* name : {"bottomLayerLiftHeight", "normalLayerLiftHeight"})
        para->setProperty(name, "5");
    for (const char* name : {"bottomLayerLiftSpeed", "normalLayerLiftSpeed"})
        para->setProperty(name, "60");
    for (const char* name : {"bottomLayerDropSpeed", "normalLayerDropSpeed"})
        para->setProperty(name, "150");
    for (const char* name : {"bottomLayerLiftHeight2", "normalLayerLiftHeight2", "bottomLayerDropHeight2",
                             "normalLayerDropHeight2", "bottomLayerLiftSpeed2", "normalLayerLiftSpeed2",
                             "bottomLayerDropSpeed2", "normalLayerDropSpeed2"})
        para->setProperty(name, "0");
    // Comes after the common start values, so that it replaces one of them.
    para->setProperty(field.toLatin1(), QString::number(value));
    // Set on the field directly, so the case does not depend on what the table says about the
    // selected printer.
    para->isTwoPartEnable = twoPart;
    QCOMPARE(para->checkMotionParameters(), problem);
}

void TestCurrentMachinePara::judgeOffersThePrintPage()
{
    para->setBottomLayerLiftSpeed("0");
    MyMessageDialog* dialog = MyMessageDialog::getInstance();
    QVERIFY(!para->parameterRationalityJudge());
    QCOMPARE(dialog->getType(), QString("yesNo"));
    QCOMPARE(dialog->getBtn1Text(), QString("correcting"));
    // Hidden first, so that the visibility checked below can only come from accepting the message.
    para->setDialogVisible(false);
    dialog->accept();
    // Accepting leads the user to page 2 of the parameter dialog, where the values can be
    // corrected.
    QCOMPARE(para->dialogShowIndex, 2);
    QVERIFY(para->dialogVisible);
    para->setBottomLayerLiftSpeed("60");
    QVERIFY(para->parameterRationalityJudge());
}

void TestCurrentMachinePara::printRecordReadsProfileWithoutWriting()
{
    Configuration* conf = store->currentMachineConf;
    conf->values.insert("@@Fine@@isZIDUV", "1.0");
    // The same text gives false here and true for isZIDUV above: bImageMask is read as a whole
    // number, isZIDUV is not.
    conf->values.insert("@@Fine@@bImageMask", "1.0");
    conf->values.insert("@@Fine@@startGcode", "G1\\nG2");
    // A machine-wide key, stored without a prefix; the record has to find it although it is loaded
    // for "Fine".
    conf->values.insert("bAntiAliasingVisible", "0");
    const int keys = conf->values.size();
    ProfilePrintPara record;
    record.loadFromConfig("Fine");
    QVERIFY(record.isZIDUV);
    QVERIFY(!record.bImageMask);
    // The record keeps the stored form, a backslash and an n, where CurrentMachinePara would turn
    // it into a line feed.
    QCOMPARE(record.startGcode, QString("G1\\nG2"));
    QCOMPARE(record.layerHeight, 0.03);
    QVERIFY(!record.bAntiAliasingVisible);
    // A profile that never stored a value reads the factory values.
    record.loadFromConfig("Unknown");
    QCOMPARE(record.layerHeight, 0.05);
    // No keys were added, not even for the unknown profile, whereas updateUI() would have seeded
    // them.
    QCOMPARE(conf->values.size(), keys);
}

void TestCurrentMachinePara::printRecordNamesValuesThatAreNoNumbers_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::newRow("float with unit") << "normalExposureTime" << "2.5s";
    QTest::newRow("int as fraction") << "bottomLayerCount" << "4.5";
    // The decimal sign is a point whatever the system's language, so a comma makes the whole value
    // unreadable instead of cutting it to 0.
    QTest::newRow("double with comma") << "layerHeight" << "0,03";
    QTest::newRow("infinite") << "layerHeight" << "inf";
    QTest::newRow("flag as word") << "bImageMask" << "yes";
}

// The value reads as 0, as the store reads it, and the log names it.
void TestCurrentMachinePara::printRecordNamesValuesThatAreNoNumbers()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    store->currentMachineConf->values.insert("@@Fine@@" + key, stored);
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QString(R"(settings value read as 0: "%1" is not a number ("%2"))")
                                        .arg(key, stored)));
    ProfilePrintPara record;
    record.loadFromConfig("Fine");
    // Each line checks both ways: the field of the damaged key must be 0 and the other fields must
    // not. In the bImageMask row all three stay above or below 0.
    QCOMPARE(record.normalExposureTime == 0, key == "normalExposureTime");
    QCOMPARE(record.bottomLayerCount == 0, key == "bottomLayerCount");
    QCOMPARE(record.layerHeight == 0, key == "layerHeight");
}

QTEST_MAIN(TestCurrentMachinePara)
#include "tst_CurrentMachinePara.moc"
