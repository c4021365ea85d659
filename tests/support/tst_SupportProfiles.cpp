/*
 * Takes support profiles through adding, renaming, switching and deleting, then covers resets and
 * the export and import of their values. A profile's values are stored in the current machine's
 * map under "&@profile&@name", while the parameter object holds the ones on show, so the tests
 * compare both sides. init gives each test a fresh store and then announces a machine change,
 * which makes the shared parameter object drop the profiles of the test before. File dialogs are
 * answered by a runner that has to be installed before the operation that opens them.
 */
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "../settings/support/SettingsFixture.h"
#include "SupportTestKit.h"
#include "app/CmdRecord.h"
#include "core/ViewStatePort.h"
#include "io/MyFileDialog.h"
#include "settings/ConfigSet.h"
#include "settings/MachineListModel.h"
#include "support/SupportPara.h"
#include "view/WindowOpPara.h"

class TestSupportProfiles : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void addedProfilesGetUniqueNames();
    void listIsSortedByCodeUnits();
    void renamedNamesAreCleaned_data();
    void renamedNamesAreCleaned();
    void renameMovesTheProfileKeys();
    void newProfileStartsFromTheValuesOnShow();
    void deletingTheOnlyProfileFallsBackToDefault();
    void deletingInTheMiddleSelectsTheNextWithoutReload();
    void switchingReloadsOnlyForAnotherProfile();
    void resetsTakeThePrinterTypesValues();
    void resetNamesAPrinterTypesValueThatIsNoNumber();

    void exportedFilesImportBackEveryValue_data();
    void exportedFilesImportBackEveryValue();
    void exportFileHoldsOnlyTheKindsKeysInOrder();
    void allProfilesFileHoldsEveryProfile();
    void nothingToExportIsAFailure();
    void importRefusesUnusableSizes();
    void exportNameIsASafeFileName();

private:
    // Asked for at each use and not kept, because init gives every test a fresh store.
    Configuration* machine() const { return ConfigSet::getInstance()->currentMachineConf; }
    // Answers the next file dialog with the path.
    void answerWith(const QString& path)
    {
        // The path is captured by value, since the runner is called after answerWith has returned.
        MyFileDialog::getInstance()->dialogRunner = [path](const MyFileDialog::Request&) {
            return MyFileDialog::Answer{QStringList{path}, QString("Config files (*.cfg)")};
        };
    }
    SettingsFixture fixture;
    // One folder serves all tests and its files stay until the end, so a test that expects no file
    // needs a name that no other test writes.
    QTemporaryDir folder;
    SupportPara* para = nullptr;
};

void TestSupportProfiles::init()
{
    fixture.freshStore();
    QVERIFY(machine());
    para = SupportPara::getInstance();
    // Every test starts without profiles.
    emit ConfigSet::getInstance()->changeMachineSig();
    QVERIFY(para->supportProfileList.isEmpty());
    // Dialogs start in the last folder used; the test of the proposed file name relies on this
    // one.
    WindowOpPara::getInstance()->lastFolder = folder.path();
    CmdRecord::getInstance()->cancelRecord();
    CmdRecord::getInstance()->startRecord();
}

void TestSupportProfiles::addedProfilesGetUniqueNames()
{
    para->doProfileOperation("addProfile");
    para->doProfileOperation("addProfile");
    para->doProfileOperation("addProfile");
    // A taken name gets "*1" added to the whole candidate until it is free. The third try meets
    // the plain name, then "*1", and ends at "*1*1"; there is no counter that goes to 2.
    QCOMPARE(para->supportProfileList,
             QStringList({"New Support Profile", "New Support Profile*1", "New Support Profile*1*1"}));
    QCOMPARE(para->currSupportProfile, QString("New Support Profile*1*1"));
    QCOMPARE(para->getExpectProfile(), para->currSupportProfile);
    // The current name is also written to the machine's values, where a later read of the store
    // finds it.
    QCOMPARE(machine()->values.value("currSupportProfile"), para->currSupportProfile);
}

void TestSupportProfiles::listIsSortedByCodeUnits()
{
    for (const char* name : {"b", "B*1", "B", "a"})
        para->addProfile(name, false);
    // Upper case comes before lower case ("B" is 66, "a" is 97) and a name before its longer
    // forms. An order by language rules could put "a" first.
    QCOMPARE(para->supportProfileList, QStringList({"B", "B*1", "a", "b"}));
    QCOMPARE(para->currSupportProfileIndex, 2); // "a", added last
}

void TestSupportProfiles::renamedNamesAreCleaned_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");
    // Blanks and tabs at both ends go, the colon becomes "$", and "#" and "%" are dropped. A colon
    // separates key and value in the exported files.
    QTest::newRow("marks") << " \tFast: 50#%um \t" << "Fast$ 50um";
    // The exported files hold one key to a line, so a name must not contain a line break.
    QTest::newRow("line breaks") << "Two\r\nlines" << "Twolines";
    // "&@" encloses the profile name inside a stored key, so such marks may not appear in the
    // name.
    QTest::newRow("key marks") << "A&@B@@C" << "ABC";
    QTest::newRow("taken") << "Other" << "Other*1";
    // The profile's own name does not count as taken; otherwise it would become "Mine*1".
    QTest::newRow("own name") << "Mine" << "Mine";
}

void TestSupportProfiles::renamedNamesAreCleaned()
{
    QFETCH(QString, name);
    QFETCH(QString, stored);
    // "Mine" is added last and is therefore the current profile, the one that gets renamed.
    para->addProfile("Other", false);
    para->addProfile("Mine", false);
    para->renameCurrentProfile(name);
    QVERIFY(para->supportProfileList.contains(stored));
    QCOMPARE(para->currSupportProfile, stored);
    // The list is sorted, so a new name can move the profile and the index has to follow it.
    QCOMPARE(para->supportProfileList.at(para->currSupportProfileIndex), stored);
}

void TestSupportProfiles::renameMovesTheProfileKeys()
{
    para->addProfile("Old", false);
    // The setters store under the profile current at that moment, here "&@Old&@raftGridWidth".
    para->set_raftGridWidth(2.25f);
    para->set_heightOfBoss(0.75f);
    para->renameCurrentProfile("New");
    // The keys are moved and not copied: a value left under the old name would be picked up by a
    // later profile of that name.
    QVERIFY(!machine()->values.contains("&@Old&@raftGridWidth"));
    QCOMPARE(machine()->values.value("&@New&@raftGridWidth"), QString("2.25"));
    QCOMPARE(machine()->values.value("&@New&@heightOfBoss"), QString("0.75"));
    QCOMPARE(para->supportProfileList, QStringList({"New"}));
}

void TestSupportProfiles::newProfileStartsFromTheValuesOnShow()
{
    para->addProfile("First", true);
    para->set_raftGridWidth(3.5f);
    para->addProfile("Second", true);
    // No setter ran after "Second" was added, so the stored 3.5 was carried over from "First".
    QCOMPARE(machine()->values.value("&@Second&@raftGridWidth"), QString("3.5"));
    QCOMPARE(para->raftGridWidth, 3.5);
}

void TestSupportProfiles::deletingTheOnlyProfileFallsBackToDefault()
{
    para->addProfile("Only", false);
    para->set_raftGridWidth(2.5f);
    QSignalSpy changed(para, &SupportPara::supportParaChanged_Notify);
    para->doProfileOperation("deleteProfile");
    QVERIFY(para->supportProfileList.isEmpty());
    // An empty list is shown by index -1 together with the name "Default", which is not an entry
    // of the list.
    QCOMPARE(para->currSupportProfileIndex, -1);
    QCOMPARE(para->currSupportProfile, QString("Default"));
    QVERIFY(!machine()->values.contains("&@Only&@raftGridWidth"));
    // The fallback has other values to show, so here the change is announced, unlike the deletion
    // in the middle.
    QVERIFY(changed.count() > 0);
}

void TestSupportProfiles::deletingInTheMiddleSelectsTheNextWithoutReload()
{
    for (const char* name : {"p0", "p1", "p2", "p3"})
        para->addProfile(name, false);
    // Adding leaves "p3" current, so the switch by index moves to "p2". The spy is made after it
    // and does not count its signals.
    para->switchCurrentProfile(2);
    QCOMPARE(para->currSupportProfile, QString("p2"));
    QSignalSpy changed(para, &SupportPara::supportParaChanged_Notify);
    para->deleteCurrentProfile();
    QCOMPARE(para->supportProfileList, QStringList({"p0", "p1", "p3"}));
    // The index stays at 2 and the list closes up behind it, so the same index now means "p3".
    QCOMPARE(para->currSupportProfileIndex, 2);
    QCOMPARE(para->currSupportProfile, QString("p3"));
    QCOMPARE(changed.count(), 0);
}

void TestSupportProfiles::switchingReloadsOnlyForAnotherProfile()
{
    para->addProfile("A", false);
    para->set_raftGridWidth(1.25f);
    para->addProfile("B", false);
    para->set_raftGridWidth(2.75f);
    QSignalSpy changed(para, &SupportPara::supportParaChanged_Notify);
    QSignalSpy redraw(ViewStatePort::instance(), &ViewStatePort::updateRequestSig);
    // With two profiles the valid indices are 0 and 1, and "B" at 1 is current. -1 and 2 are out
    // of range, 1 changes nothing and "missing" is unknown, so none of the four may signal.
    para->switchCurrentProfile(-1);
    para->switchCurrentProfile(2);
    para->switchCurrentProfile(1);
    para->switchCurrentProfile("missing");
    QCOMPARE(changed.count(), 0);
    para->switchCurrentProfile("A");
    QCOMPARE(para->currSupportProfile, QString("A"));
    QCOMPARE(para->raftGridWidth, 1.25);
    QVERIFY(changed.count() > 0);
    // One redraw for the whole sequence: the four ignored calls must not ask for one either.
    QCOMPARE(redraw.count(), 1);
}

void TestSupportProfiles::resetsTakeThePrinterTypesValues()
{
    // The machine's inherit entry names its printer type, whose configuration holds the values
    // that a reset goes back to.
    Configuration* type = ConfigSet::getInstance()->findMachineConfByType(machine()->getInherit());
    QVERIFY(type);
    // The weight is set first, because the tip length after it is stored under the current weight
    // as "light_supportTipLength".
    para->set_supportWeight("light");
    para->set_supportTipLength(7.0f);
    para->set_supportMiddleDiameter2(2.5f);
    para->set_supportDensity(77.0f);
    para->set_supportCrossEnable(!para->supportCrossEnable);
    para->resetCurrWeightConf();
    QCOMPARE(para->supportTipLength, type->values.value("light_supportTipLength").toDouble());
    QCOMPARE(machine()->values.value("light_supportTipShape"), type->values.value("light_supportTipShape"));
    // The second middle diameter is outside the weight's set, so a weight reset must leave the 2.5
    // alone.
    QCOMPARE(para->supportMiddleDiameter2, 2.5);

    QSignalSpy changed(para, &SupportPara::supportParaChanged_Notify);
    para->resetAutoSupportConf();
    QCOMPARE(para->supportDensity, type->values.value("supportDensity").toDouble());
    QCOMPARE(para->supportCrossEnable, type->values.value("supportCrossEnable").toInt() != 0);
    // The automatic reset changes its values without the general change signal.
    QCOMPARE(changed.count(), 0);
}

// A printer type's size that is no number is named with its file, not taken silently as 0.
void TestSupportProfiles::resetNamesAPrinterTypesValueThatIsNoNumber()
{
    Configuration* type = ConfigSet::getInstance()->findMachineConfByType(machine()->getInherit());
    QVERIFY(type);
    para->set_supportWeight("light");
    const QString key = "light_supportTipLength";
    // The type's configuration is changed directly, so its own text is kept and put back at the
    // end for whoever reads it next.
    const QString kept = type->values.value(key);
    type->values.insert(key, "long");
    // Announced before the reset, with the full text. The test fails if the warning does not come
    // or names another key, value or file.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QString(R"(settings value read as 0: "%1" is not a number ("long") in "%2")")
                                                      .arg(key, type->filePath)));
    para->resetCurrWeightConf();
    type->values.insert(key, kept);
}

void TestSupportProfiles::exportedFilesImportBackEveryValue_data()
{
    QTest::addColumn<QString>("exportKind");
    QTest::addColumn<QString>("importKind");
    QTest::addColumn<bool>("weights");
    QTest::newRow("weight presets") << "export_weight_support_cfg" << "import_weight_support_cfg" << true;
    QTest::newRow("automatic supports") << "export_auto_support_cfg" << "import_auto_support_cfg" << false;
}

// Every key of the file's set goes out and comes back in, and the
// parameters read back the values that were exported.
void TestSupportProfiles::exportedFilesImportBackEveryValue()
{
    QFETCH(QString, exportKind);
    QFETCH(QString, importKind);
    QFETCH(bool, weights);
    const QHash<QString, int>& keys = weights ? para->weightConfKeys : para->autoSupportConfKeys;
    // The counts guard the key sets: a key added or lost fails here, and the new number is also
    // needed in the test of the file's order.
    QCOMPARE(keys.size(), weights ? 82 : 16);
    // Distinct values: numbers by position, shapes and the weight as texts.
    int n = 0;
    QMap<QString, QString> exported;
    // The hash has no fixed order, so a key's value can differ from run to run. All checks
    // therefore compare with the exported map and not with fixed numbers.
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it, ++n) {
        const QString& key = it.key();
        // 0.25, 0.5, 0.75 and so on: never 0, which an import can refuse, and exact in the six
        // digits written.
        QString value = QString::number(0.25 * (n + 1));
        if (key.endsWith("Shape"))
            value = n % 2 ? "Cube" : "Sphere";
        else if (key == "supportWeight")
            value = "heavy";
        else if (key.endsWith("Enable"))
            value = QString::number(n % 2);
        else if (key.endsWith("TouchTailPoint"))
            value = QString::number(1 + n % 3);
        // Written straight to the store, so the parameters know nothing of it until the import
        // makes them read it again.
        machine()->values.insert(key, value);
        exported.insert(key, value);
    }
    const QString path = folder.filePath(exportKind + ".cfg");
    answerWith(path);
    QVERIFY(MyFileDialog::getInstance()->show(exportKind));
    QVERIFY(QFile::exists(path));

    // The store is overwritten between export and import, so that the values compared below come
    // from the file.
    for (auto it = exported.constBegin(); it != exported.constEnd(); ++it)
        machine()->values.insert(it.key(), it.key().endsWith("Shape") ? "Cone" : "9");
    answerWith(path);
    QVERIFY(MyFileDialog::getInstance()->show(importKind));
    for (auto it = exported.constBegin(); it != exported.constEnd(); ++it)
        QCOMPARE(machine()->values.value(it.key()), it.value());
    // The import also brings the weight "heavy", so the parameters now show the values under the
    // "heavy_" keys.
    if (weights) {
        QCOMPARE(para->supportWeight, QString("heavy"));
        QCOMPARE(para->supportTipLength, exported.value("heavy_supportTipLength").toDouble());
        QCOMPARE(para->raftShape, exported.value("heavy_raftShape"));
    } else {
        QCOMPARE(para->supportDensity, exported.value("supportDensity").toDouble());
        QCOMPARE(para->supportMaxOffsetFromContact, exported.value("supportMaxOffsetFromContact").toDouble());
        QCOMPARE(para->supportInShellEnable, exported.value("supportInShellEnable") == "1");
    }
}

void TestSupportProfiles::exportFileHoldsOnlyTheKindsKeysInOrder()
{
    const QString path = folder.filePath("weights.cfg");
    answerWith(path);
    QVERIFY(MyFileDialog::getInstance()->show("export_weight_support_cfg"));
    // Trimming takes off the last line break, which would otherwise give an empty extra line and a
    // count of 83.
    const QList<QByteArray> lines = SettingsFixture::readFile(path).trimmed().split('\n');
    QCOMPARE(lines.size(), 82);
    // The keys are written in sorted order, not in the order of the hash, so the same settings
    // give the same file.
    QVERIFY(lines.first().startsWith("heavy_raftAngle:"));
    QVERIFY(lines.last().startsWith("supportWeight:"));
    QVERIFY(WindowOpPara::getInstance()->progressText.contains(folder.path()));
}

void TestSupportProfiles::allProfilesFileHoldsEveryProfile()
{
    para->addProfile("One", false);
    para->set_raftGridWidth(1.75f);
    para->addProfile("Two", false);
    para->set_raftGridWidth(2.75f);
    const QString path = folder.filePath("all.cfg");
    answerWith(path);
    para->doProfileOperation("exportAllProfiles");
    const QByteArray content = SettingsFixture::readFile(path);
    QVERIFY(content.contains("&@One&@raftGridWidth:1.75\n"));
    QVERIFY(content.contains("&@Two&@raftGridWidth:2.75\n"));
    // The file also records which profile was current: "Two", the one added last.
    QVERIFY(content.contains("currSupportProfile:Two\n"));
    // The density belongs to no profile, so it stays out of the file.
    QVERIFY(!content.contains("supportDensity"));
}

void TestSupportProfiles::nothingToExportIsAFailure()
{
    // Has to exist before the export, since it collects the error messages that follow.
    SupportTestKit::RecordedMessages messages;
    // Emptied first, because the text of an earlier export would look like a report of success.
    WindowOpPara::getInstance()->setProgressText(QString());
    const QString path = folder.filePath("empty.cfg");
    answerWith(path);
    para->doProfileOperation("exportAllProfiles");
    QVERIFY(!QFile::exists(path));
    QCOMPARE(messages.errors.size(), 1);
    QVERIFY(WindowOpPara::getInstance()->progressText.isEmpty());
}

void TestSupportProfiles::importRefusesUnusableSizes()
{
    SupportTestKit::RecordedMessages messages;
    const QString path = folder.filePath("bad.cfg");
    // One usable value and one of 0: the file has to be refused as a whole.
    SettingsFixture::writeFile(path, "middle_supportTipLength:5\nmiddle_supportMiddleDiameter:0\n");
    const QString before = machine()->values.value("middle_supportTipLength");
    answerWith(path);
    para->importWeightSupportConf();
    // The usable length of 5 stands first in the file and still may not reach the store, so the
    // sizes are checked before anything is written.
    QCOMPARE(machine()->values.value("middle_supportTipLength"), before);
    QVERIFY(machine()->values.value("middle_supportMiddleDiameter").toDouble() > 0);
    QCOMPARE(messages.errors.size(), 1);
    // The message names the key at fault, so the user can find the line in the file.
    QVERIFY(messages.errors.first().contains("middle_supportMiddleDiameter"));
}

void TestSupportProfiles::exportNameIsASafeFileName()
{
    MachineListModel::getInstance()->setCurrentMachineName("Lab/2: bench*1");
    MyFileDialog::Request request;
    // Fills in the request without opening a dialog, so no answer is needed.
    QVERIFY(MyFileDialog::getInstance()->requestForKind("export_weight_support_cfg", &request));
    // Slash, colon and blank each become "_" and the star becomes "#": "Lab/2: bench*1" turns into
    // "Lab_2__bench#1", between a leading "_" and the kind's ending.
    QCOMPARE(request.start, folder.path() + "/_Lab_2__bench#1_support.cfg");
}

QTEST_MAIN(TestSupportProfiles)
#include "tst_SupportProfiles.moc"
