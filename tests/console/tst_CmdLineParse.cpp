/*
 * Drives the program's command line in-process: a test hands a line to the CmdLineParse singleton,
 * then checks the settings store, the scene and editor singletons and the messages that a
 * ConsoleLog in scope has collected. Many cases are refusals, and those check both the logged
 * reason and that nothing else moved. The settings store and the singletons live through the whole
 * run, so a test finds what earlier ones left, such as a loaded model or a stored key. Tests that
 * need a certain start therefore set it up themselves. Job waits are provoked with a BlockingJob
 * on the real job queue.
 */
#include "console/CmdLineParse.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "jobs/JobSequence.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "supportmode/SupportSet.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"
#include "support/BlockingJob.h"
#include "support/ConsoleLog.h"
#include "../settings/support/SettingsFixture.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Splits the text by the parser's own rules, so quotes inside a test line count, and calls exec
// directly. The effects can normally be checked as soon as this returns. The exception is a line
// given while another one is waiting for a job: it is only queued, and this returns before its
// commands have run.
void run(const QString& line)
{
    CmdLineParse::getInstance()->exec(CmdOptionParser::splitCommandLine(line));
}

// Uses the parser's own quoting so that the value comes back from splitCommandLine as one
// argument. A script path like "two lines.rcd" would otherwise break at its space.
QString quoted(const QString& text)
{
    return CmdOptionParser::quoteValue(text);
}

// Picks the option lines out of the help output. A QString sent to qDebug is printed in quotes,
// hence the quote before the eight spaces of indentation; headings and other messages lack this
// beginning and are skipped.
int helpLineCount(const QStringList& lines, QString* first = nullptr, QString* last = nullptr)
{
    int count = 0;
    for (const QString& line : lines) {
        if (!line.startsWith("\"        --"))
            continue;
        // Taken only while the count is still 0, so it must come before the increment below. With
        // no match at all, both output strings stay as the caller made them.
        if (first && count == 0)
            *first = line;
        // Overwritten by each match, so the final one remains.
        if (last)
            *last = line;
        ++count;
    }
    return count;
}

} // namespace

// Qt Test runs the private slots in the order they are declared here, not in the order of the
// definitions below, and calls a slot ending in _data before its namesake to fill the table of
// rows. Moving a declaration therefore changes which state a test inherits.
class tst_CmdLineParse : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void everyCommandIsRegisteredWithItsOption();
    void help_data();
    void help();
    void printerParameters();
    void globalSettings_data();
    void globalSettings();
    void readingSettings_data();
    void readingSettings();
    void supportSettings_data();
    void supportSettings();
    void replayedSupportShapeRebuildsThePickedBase();
    void modelCommands();
    void numberFieldsAreChecked_data();
    void numberFieldsAreChecked();
    void argumentCountsAreChecked_data();
    void argumentCountsAreChecked();
    void recordedHoleLineReachesThePlacement();
    void scriptRunsEveryLine();
    void scriptProblems();
    void waitGivesUpAndSkipsTheRestOfTheLine();
    void lineArrivingDuringAWaitRunsAfterIt();
    void logFileOfTheConsole();
    void logFileThatCannotBeWrittenIsRefused_data();
    void logFileThatCannotBeWrittenIsRefused();
    void selectingOrCreatingAPrinter();
    void blankOrUnusableNamesChangeNothing_data();
    void blankOrUnusableNamesChangeNothing();
    void failedSavesAreLogged_data();
    void failedSavesAreLogged();
    // Last: ending the event loop keeps later nested waits from running.
    void runExecutesTheArguments();

private:
    // An absent key and a key stored with empty text both compare equal to QString(), so a test
    // that must tell them apart has to store something else first.
    QString global_(const QString& key) const { return store->getGlobalConfParaS(key); }

    // The store comes from this fixture and is not deleted here. The temporary folder lasts as
    // long as the test object, so files written by one test or data row are still there for the
    // next.
    SettingsFixture fixture;
    ConfigSet* store = nullptr;
    QTemporaryDir dir;
};

// The name is read back from the new configuration instead of repeating "Bench", so the selection
// follows whatever name the store gave it. Later tests rely on this printer being current.
void tst_CmdLineParse::initTestCase()
{
    store = fixture.freshStore();
    Configuration* printer = store->createMachineConfig("Bench", "Default");
    store->changedMachine(printer->values.value("__name"));
}

// Runs after each test and each data row, also after a failed one. The timeout belongs to a
// singleton, and a failing check leaves its test function at once, so a reset at the end of the
// test that shortens it could be skipped.
void tst_CmdLineParse::cleanup()
{
    CmdLineParse::getInstance()->waitTimeoutMs = CmdLineParse::kWaitTimeoutMs;
}

// Compares the two tables of the console: the options the parser knows and the handlers that carry
// them out. Equal sizes together with a handler for each option name mean that no handler is left
// without an option. A new command changes the 49 here and in the first row of help_data.
void tst_CmdLineParse::everyCommandIsRegisteredWithItsOption()
{
    CmdLineParse* console = CmdLineParse::getInstance();
    QCOMPARE(console->parser.optionOrder.size(), 49);
    QCOMPARE(console->handlers.size(), 49);
    QCOMPARE(console->parser.optionOrder.first().name, QString("@help"));
    QCOMPARE(console->parser.optionOrder.last().name, QString("undo"));
    for (const CmdOption& option : console->parser.optionOrder)
        QVERIFY2(console->handlers.value(option.name), qPrintable(option.name));
    // This default makes the option without a value act as a request for the list of keys, which
    // printerParameters uses.
    QCOMPARE(console->parser.options.value("@setMachineCfg").defaultValue, QString("?"));
    QVERIFY(console->parser.options.value("@loadSupportConfig").valueName.isEmpty());
}

// Besides the number of lines, each row names the first and last option expected, which pins the
// order of the output and the borders of a group. The Support group, for example, has 12 options
// from @setSupportWeight to exitSupportUI.
void tst_CmdLineParse::help_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("all") << "--@help" << 49 << "--@help" << "--undo";
    QTest::newRow("support") << "--@help Support" << 12 << "--@setSupportWeight" << "--exitSupportUI";
}

void tst_CmdLineParse::help()
{
    QFETCH(QString, line);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    ConsoleLog log;
    run(line);
    QString firstLine, lastLine;
    QCOMPARE(helpLineCount(log.lines(), &firstLine, &lastLine), count);
    // The space after the name makes the comparison cover the whole option name; without it a
    // longer option with the same beginning would pass.
    QVERIFY2(firstLine.startsWith("\"        " + first + " "), qPrintable(firstLine));
    QVERIFY2(lastLine.startsWith("\"        " + last + " "), qPrintable(lastLine));
}

// Checks a printer value in both places where it can be read: under its plain key and under the
// key that carries the current profile, of the form @@profile@@layerHeight. Both must change
// together, and both must stay when a line is refused.
void tst_CmdLineParse::printerParameters()
{
    const QString profile = CurrentMachinePara::getInstance()->currProfile;
    {
        ConsoleLog log;
        run("--@setMachineCfg");
        QVERIFY(log.contains("available machine parameter key:"));
        QVERIFY(log.contains(QString(17, ' ') + "layerHeight"));
    }
    ConsoleLog log;
    // The key "a" is well formed but unknown. It is passed over without being stored, and the pair
    // after it still takes effect.
    run("--@setMachineCfg a=1,layerHeight=0.05");
    QVERIFY(!log.contains("available machine parameter key:"));
    QCOMPARE(store->getMachineConfParaS("layerHeight", QString()), QString("0.05"));
    QCOMPARE(store->getMachineConfParaS(QString("@@%1@@layerHeight").arg(profile), QString()), QString("0.05"));
    QCOMPARE(store->getMachineConfParaS("a", QString()), QString());

    // A layer height typed with a decimal comma keeps the one there was,
    // rather than becoming 0 and slicing nothing.
    log.clear();
    // The value is split at commas, giving "layerHeight=0" and "1". The second part has no equals
    // sign, so the first is not applied either and 0.05 stays under both keys.
    run("--@setMachineCfg layerHeight=0,1");
    QVERIFY2(log.contains("@setMachineCfg: \"1\" is no key=value pair; nothing changed"),
             qPrintable(log.lines().join('\n')));
    QCOMPARE(store->getMachineConfParaS("layerHeight", QString()), QString("0.05"));
    QCOMPARE(store->getMachineConfParaS(QString("@@%1@@layerHeight").arg(profile), QString()), QString("0.05"));
}

// Keys and values are matched by position and must have the same length. The listed column says
// whether the known keys are printed as help, and an empty logged column means that no error may
// appear.
void tst_CmdLineParse::globalSettings_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QString>("logged");
    QTest::newRow("two keys") << "g1=1,g2=two" << QStringList{"g1", "g2"} << QStringList{"1", "two"} << false
                              << QString();
    // An equals sign with nothing after it is a valid pair that stores empty text.
    QTest::newRow("empty value") << "g3=" << QStringList{"g3"} << QStringList{""} << false << QString();
    // Neither part is a pair: "g4=1=2" has two equals signs and "g5" has none. When no part can be
    // used, the line is answered with the list of keys and not with an error.
    QTest::newRow("no usable part") << "g4=1=2,g5" << QStringList{"g4", "g5"} << QStringList{"", ""} << true
                                    << QString();
    QTest::newRow("a comma at the end") << "g6=6," << QStringList{"g6"} << QStringList{"6"} << false << QString();
    // Typed with a decimal comma: neither "g7=0" nor anything else is kept.
    QTest::newRow("a decimal comma") << "g7=0,05,g8=1" << QStringList{"g7", "g8"} << QStringList{"", ""} << false
                                     << "@setGlobalCfg: \"05\" is no key=value pair; nothing changed";
    // Here one part is a proper pair, so the bad one is an error instead of a request for the
    // list, and g9 is not stored either.
    QTest::newRow("a pair with two signs among pairs") << "g9=1,g10=a=b" << QStringList{"g9", "g10"}
                                                       << QStringList{"", ""} << false << "\"g10=a=b\" is no key=value pair";
}

void tst_CmdLineParse::globalSettings()
{
    QFETCH(QString, value);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, values);
    QFETCH(bool, listed);
    QFETCH(QString, logged);
    // Gives the empty value row something to overwrite; otherwise an ignored "g3=" would look the
    // same as a stored empty text.
    store->setGlobalConfParaS("g3", "before");
    ConsoleLog log;
    run("--@setGlobalCfg " + quoted(value));
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(global_(keys[i]), values[i]);
    QCOMPARE(log.contains("global parameter key:"), listed);
    if (logged.isEmpty())
        QVERIFY2(!log.contains("Error"), qPrintable(log.lines().join('\n')));
    else
        QVERIFY2(log.contains(logged), qPrintable(log.lines().join('\n')));
}

// Each row expects the heading of the section in which the key is found, leading spaces included.
// The question mark asks for all values of both sections.
void tst_CmdLineParse::readingSettings_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("logged");
    QTest::newRow("printer value") << "layerHeight" << "   device configuration:";
    QTest::newRow("global value") << "readKey" << "   global configuration:";
    QTest::newRow("everything") << "?" << "  ==========all global configuration:";
}

void tst_CmdLineParse::readingSettings()
{
    QFETCH(QString, key);
    QFETCH(QString, logged);
    // The global row needs a key with a known value, and the same key shows in the complete
    // listing that values are printed under the headings.
    store->setGlobalConfParaS("readKey", "read value");
    ConsoleLog log;
    run("--@getCfg " + key);
    QVERIFY(log.contains(logged));
    if (key == "?") {
        QVERIFY(log.contains("  ==========all device configuration:"));
        QVERIFY(log.contains("      readKey:read value"));
    }
}

// The rows cover the accepted key forms (plain, with a weight in front, with a profile in front)
// and the reasons for a refusal. Keys and stored are matched by position.
void tst_CmdLineParse::supportSettings_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("logged");
    QTest::newRow("global value") << "supportDensity=40" << QStringList{"supportDensity"} << QStringList{"40"}
                                  << QString();
    QTest::newRow("weight preset") << "heavy_supportTipUpDiameter=0.5"
                                   << QStringList{"heavy_supportTipUpDiameter"} << QStringList{"0.5"} << QString();
    QTest::newRow("profile value") << "&@Fine&@raftGridWidth=1.5" << QStringList{"&@Fine&@raftGridWidth"}
                                   << QStringList{"1.5"} << QString();
    QTest::newRow("shape") << "light_supportBottomShape=Cube" << QStringList{"light_supportBottomShape"}
                           << QStringList{"Cube"} << QString();
    QTest::newRow("printer key") << "layerHeight=0.2" << QStringList{"layerHeight"} << QStringList{""}
                                 << "layerHeight\" is not a support parameter key";
    // The text contains a known key, so this row fails if keys are looked up by part of the name
    // instead of as a whole.
    QTest::newRow("name inside another key") << "mysupportDensity=1" << QStringList{"mysupportDensity"}
                                             << QStringList{""} << "is not a support parameter key";
    QTest::newRow("not a number") << "supportLengthMin=long" << QStringList{"supportLengthMin"} << QStringList{""}
                                  << "not a number";
    QTest::newRow("zero diameter") << "middle_supportMiddleDiameter=0"
                                   << QStringList{"middle_supportMiddleDiameter"} << QStringList{""}
                                   << "must be greater than 0";
    QTest::newRow("unknown shape") << "middle_supportTipShape=Star" << QStringList{"middle_supportTipShape"}
                                   << QStringList{""} << "no such shape";
    // Split at the comma, this leaves "5" without an equals sign, and the whole line is dropped.
    QTest::newRow("a decimal comma") << "supportCrossWidth=2,5" << QStringList{"supportCrossWidth"} << QStringList{""}
                                     << "@setSupportCfg: \"5\" is no key=value pair; nothing changed";
    // Unlike a malformed part, an unknown key in a well-formed pair is refused alone: the width
    // becomes 3 although "foo" is reported.
    QTest::newRow("one good, one refused") << "supportCrossWidth=3,foo=1" << QStringList{"supportCrossWidth", "foo"}
                                           << QStringList{"3", ""} << "\"foo\" is not a support parameter key";
}

void tst_CmdLineParse::supportSettings()
{
    QFETCH(QString, value);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, stored);
    QFETCH(QString, logged);
    // Gives the printer key row a known value to protect: its attempt to store 0.2 must leave
    // 0.05. It has to come before the values are noted below.
    store->setMachineConfParaS("layerHeight", "0.05");
    QStringList before;
    for (const QString& key : keys)
        before << store->getMachineConfParaS(key, QString());
    ConsoleLog log;
    run("--@setSupportCfg " + quoted(value));
    // An empty expectation: the stored text stays as it was.
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(store->getMachineConfParaS(keys[i], QString()), stored[i].isEmpty() ? before[i] : stored[i]);
    if (logged.isEmpty())
        QVERIFY2(!log.contains("Error"), qPrintable(log.lines().join('\n')));
    else
        QVERIFY2(log.contains(logged), qPrintable(log.lines().join('\n')));
    // The parameters follow what was stored.
    if (value.startsWith("supportDensity"))
        QCOMPARE(SupportPara::getInstance()->supportDensity, 40.0);
}

// The replay stores the value and reloads the parameters before the editor
// hears of it, so that the rebuilt base has the replayed shape.
void tst_CmdLineParse::replayedSupportShapeRebuildsThePickedBase()
{
    // Made by the test and not loaded, so the test also has to take it out of the scene and delete
    // it at the end.
    auto* model = new Model("picked.stl");
    model->_m_selected = true;
    model->_m_visible = true;
    ModelSet::getInstance()->addModel(model);
    SupportSet* editor = SupportSet::getInstance();
    editor->state = QStringLiteral("edit");
    SupportGroup* group = editor->getSupportGroup(model->_m_id);
    // The base is put last in the selection because the loop below finds it with last().
    group->selection = {group->addPart(Pillar, {0, 0, 8}, {0, 0, 1}, true, 0.5f, 0.5f),
                        group->addPart(Base, {0, 0, 1}, {0, 0, 0}, true, 2.0f, 2.0f)};
    // Shape, thickness and diameter are stored per weight, so the keys have to carry the weight in
    // use for the picked base to follow them.
    const QString weight = SupportPara::getInstance()->supportWeight;
    // The diameter of 4 fits the sizeEnd of 2 that is checked in the loop, half of it, so a change
    // of shape has to keep the foot of the base.
    run("--@setSupportCfg " + quoted(weight + "_supportBottomThickness=1," + weight + "_supportBottomDiameter=4"));
    // The cube first, so that the cone is a change whatever was stored.
    run("--@setSupportCfg " + quoted(weight + "_supportBottomShape=Cube"));
    for (const QString& shape : {QStringLiteral("Cone"), QStringLiteral("Cylinder")}) {
        run("--@setSupportCfg " + quoted(weight + "_supportBottomShape=" + shape));
        // Read again in each round, because a rebuild may replace the part. The check against the
        // group's parts then shows that the selection does not hold one that the group has given
        // up.
        const SupportPart* base = group->selection.last();
        QCOMPARE(base->type, int(Base));
        QVERIFY(group->parts.contains(const_cast<SupportPart*>(base)));
        QCOMPARE(base->sizeEnd, 2.0f);
        // A cone narrows towards its top, a cylinder does not.
        QCOMPARE(base->sizeStart < 1.0f, shape == QLatin1String("Cone"));
    }
    // The editor and the scene outlive this test. Undo steps, selection and support groups are
    // emptied first, and the model is deleted only when the scene no longer lists it.
    editor->clearUndoRedoList();
    editor->state = QStringLiteral("add");
    editor->clearEditSelection();
    editor->deleteSupportGroupsOf(model->_m_id);
    ModelSet::getInstance()->removeModel(model);
    delete model;
}

// Walks one scene through opening, listing, removing and selecting, so the order of the steps
// matters. It ends with one loaded model, which the number checks that follow use again.
void tst_CmdLineParse::modelCommands()
{
    run("--@openFile " + quoted(VOLMIRAX_FIXTURES "/sample.stl"));
    QCOMPARE(ModelSet::getInstance()->count(), 1);
    Model* model = ModelSet::getInstance()->modelAt(0);
    {
        ConsoleLog log;
        // Four options in one line, run one after the other. With one model only index 0 exists,
        // so 3 and -1 are reported, and -1 must be read as a value although it begins with a dash.
        run("--@showOpendFileName all --@showOpendFileName 0 --@showOpendFileName 3 --@showOpendFileName -1");
        QVERIFY(log.contains("=======loaded file name"));
        QVERIFY(log.contains("model name: \"" + model->_m_name + "\""));
        QVERIFY(log.contains("invalid index 3   current model number 1"));
        QVERIFY(log.contains("invalid index -1   current model number 1"));
    }
    // Named relative to the program's folder, a model keeps the whole path.
    const QString home = QDir::currentPath();
    // The working folder belongs to the whole process, so it is put back straight after the
    // command, before any check on the result can end the test.
    QVERIFY(QDir::setCurrent(VOLMIRAX_FIXTURES));
    run("--@openFile sample.stl");
    QVERIFY(QDir::setCurrent(home));
    QCOMPARE(ModelSet::getInstance()->count(), 2);
    QCOMPARE(ModelSet::getInstance()->modelAt(1)->_m_name, QFileInfo(VOLMIRAX_FIXTURES "/sample.stl").absoluteFilePath());
    // Removes the second model, so the first keeps index 0 and the pointer taken above stays
    // valid.
    run("--@removeFile 1");
    QCOMPARE(ModelSet::getInstance()->count(), 1);
    WindowOpPara* view = WindowOpPara::getInstance();
    // Starting from null makes a wrong selection visible: with one model left, both 1 and -1 are
    // out of range and must not pick it.
    view->currentModel = nullptr;
    run("--@selectModel 1 --@selectModel -1");
    QCOMPARE(view->currentModel, nullptr);
    run("--@selectModel 0");
    QCOMPARE(view->currentModel, model);
    ConsoleLog log;
    run("--getTransform");
    QVERIFY(log.contains("current Model transform:"));
}

// The expected message names the field and repeats the text found there. A @digHole line has 15
// fields: eight hole parameters, the model index, then x, y and z of the point and of the
// direction.
void tst_CmdLineParse::numberFieldsAreChecked_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("message");
    QTest::newRow("remove by a word") << "--@removeFile first" << "@removeFile: \"model index\" is not a number (\"first\")";
    QTest::newRow("select by a word") << "--@selectModel first" << "@selectModel: \"model index\" is not a number (\"first\")";
    QTest::newRow("name of a model given by a word")
        << "--@showOpendFileName first" << "@showOpendFileName: \"model index\" is not a number (\"first\")";
    // A number, but not a whole one; it must not be cut down to index 0.
    QTest::newRow("remove by a fraction") << "--@removeFile 0.5" << "@removeFile: \"model index\" is not a number (\"0.5\")";
    QTest::newRow("hole in a model named by a word")
        << "--@digHole 2,0,5,0,1,0,0,0,zero,1.5,2.5,3.5,0,0,1" << "@digHole: \"model index\" is not a number (\"zero\")";
    // Hole parameters are counted from 1 in the message, so "big" in the second field is reported
    // as hole parameter 2.
    QTest::newRow("hole size a word")
        << "--@digHole 2,big,5,0,1,0,0,0,0,1.5,2.5,3.5,0,0,1" << "@digHole: \"hole parameter 2\" is not a number (\"big\")";
    QTest::newRow("hole kept as a fraction")
        << "--@digHole 2,1,5,0,1,0.5,0,0,0,1.5,2.5,3.5,0,0,1" << "@digHole: \"hole parameter 6\" is not a number (\"0.5\")";
    // Two commas in a row keep an empty field between them. The number of fields is still right,
    // and the gap is reported as the y of the point instead of moving 3.5 into its place.
    QTest::newRow("hole point without y")
        << "--@digHole 2,0,5,0,1,0,0,0,0,1.5,,3.5,0,0,1" << "@digHole: \"point y\" is not a number (\"\")";
    QTest::newRow("hole direction as text")
        << "--@digHole 2,0,5,0,1,0,0,0,0,1.5,2.5,3.5,0,0,up" << "@digHole: \"direction z\" is not a number (\"up\")";
}

// Text that is no number must not be read as 0, the first model.
void tst_CmdLineParse::numberFieldsAreChecked()
{
    QFETCH(QString, line);
    QFETCH(QString, message);
    // In a full run the model left by modelCommands is used; when this test is run alone, it loads
    // its own.
    if (ModelSet::getInstance()->count() == 0)
        run("--@openFile " + quoted(VOLMIRAX_FIXTURES "/sample.stl"));
    QCOMPARE(ModelSet::getInstance()->count(), 1);
    Model* model = ModelSet::getInstance()->modelAt(0);
    WindowOpPara* view = WindowOpPara::getInstance();
    view->currentModel = nullptr;
    // The cursor of the undo history moves when an operation is carried out, so an unchanged value
    // shows that the refused line left no step behind.
    const int undoSteps = ToolsProxy::getInstance()->historyCursor();
    ConsoleLog log;
    run(line);
    QVERIFY2(log.contains(message), qPrintable(log.lines().join('\n')));
    QCOMPARE(ModelSet::getInstance()->count(), 1);
    QCOMPARE(ModelSet::getInstance()->modelAt(0), model);
    QCOMPARE(view->currentModel, nullptr);
    QCOMPARE(ToolsProxy::getInstance()->historyCursor(), undoSteps);
}

// Each message gives the number of values the command wants. The 13 numbers of the hole row miss
// the minimum of 14 by one, and the quoted empty text of the scale row does not count as a value.
void tst_CmdLineParse::argumentCountsAreChecked_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("message");
    QTest::newRow("move with two numbers") << "--@transform 1,2" << "@transform expects 3 comma-separated";
    QTest::newRow("rotation with two numbers") << "--@xRotate 10,20" << "@xRotate expects 1 comma-separated";
    QTest::newRow("scale without number") << "--@zScale \"\"" << "@zScale expects 1 comma-separated";
    QTest::newRow("hole with the old 13 numbers")
        << "--@digHole 1,2,3,4,5,6,0,1,2,3,0,0,1" << "@digHole expects at least 14 comma-separated";
}

void tst_CmdLineParse::argumentCountsAreChecked()
{
    QFETCH(QString, line);
    QFETCH(QString, message);
    const int undoSteps = ToolsProxy::getInstance()->historyCursor();
    ConsoleLog log;
    run(line);
    QVERIFY2(log.contains(message), qPrintable(log.lines().join('\n')));
    QCOMPARE(ToolsProxy::getInstance()->historyCursor(), undoSteps);
}

// The recorder writes the hole parameters (eight), the model index and the
// six numbers of point and direction: the index is found at its place.
void tst_CmdLineParse::recordedHoleLineReachesThePlacement()
{
    // The ninth field is 9, an index no model has here. With one model loaded, the 0 just before
    // it would have been a valid index, so the error about an invalid index shows that the right
    // field was read and that the line got past the checks of count and numbers.
    ConsoleLog log;
    run("--@digHole 2,0,5,0,1,0,0,0,9,1.5,2.5,3.5,0,0,1");
    QVERIFY(!log.contains("expects at least"));
    QVERIFY2(log.contains("Error!   digHole,invalid index"), qPrintable(log.lines().join('\n')));
}

// Fills the stored arguments, already split, and calls _run directly. The setting is in place when
// _run returns, and the list is emptied so that the singleton does not keep it.
void tst_CmdLineParse::runExecutesTheArguments()
{
    CmdLineParse* console = CmdLineParse::getInstance();
    console->arguments = QStringList{"--@setGlobalCfg", "fromArguments=1"};
    console->_run();
    QCOMPARE(global_("fromArguments"), QString("1"));
    console->arguments.clear();
}

void tst_CmdLineParse::scriptRunsEveryLine()
{
    const QString script = dir.filePath("two lines.rcd");
    // Mixes the line ends a script can have: a space before the break, an empty line, a carriage
    // return before the line feed, and a last line without any break. The message about an
    // expected option would show that one of these was taken for text to parse.
    SettingsFixture::writeFile(script, "--@setGlobalCfg \"s1=1\" \n\n--@setGlobalCfg \"s2=2\" \r\n--@setGlobalCfg \"s3=3\" ");
    ConsoleLog log;
    run("--@runScriptFile " + quoted(script));
    QCOMPARE(global_("s1"), QString("1"));
    QCOMPARE(global_("s2"), QString("2"));
    QCOMPARE(global_("s3"), QString("3"));
    QVERIFY(!log.contains("Expect option here"));
}

void tst_CmdLineParse::scriptProblems()
{
    {
        ConsoleLog log;
        run("--@runScriptFile /no/such/script.rcd");
        QVERIFY(log.contains("Error:/no/such/script.rcd file is not existed!"));
    }
    const QString script = dir.filePath("itself.rcd");
    // The first line of the script starts the script itself. The inner start is refused, which
    // ends the recursion, and the outer run still goes on to its second line, which sets s4.
    SettingsFixture::writeFile(script, ("--@runScriptFile " + quoted(script) + " \n--@setGlobalCfg \"s4=4\" \n").toUtf8());
    ConsoleLog log;
    run("--@runScriptFile " + quoted(script));
    QVERIFY(log.contains("is already running"));
    QCOMPARE(global_("s4"), QString("4"));
}

// Keeps the queue busy for longer than the console is willing to wait. The command that waited
// reports it, the remaining options of its line are dropped, and later lines run as usual.
void tst_CmdLineParse::waitGivesUpAndSkipsTheRestOfTheLine()
{
    CmdLineParse* console = CmdLineParse::getInstance();
    // Short enough for a test; the message gives it in seconds, so 300 becomes 0.3 s.
    console->waitTimeoutMs = 300;
    BlockingJob busy;
    JobSequence::getInstance()->addJob(&busy);
    // The job must really be running before the line is given; otherwise the queue might not yet
    // be occupied when the console begins to wait.
    QVERIFY(busy.waitStarted());
    {
        ConsoleLog log;
        run("--@openFile /no/such/model.stl --@setGlobalCfg afterWait=1");
        QVERIFY2(log.contains("openFile did not finish within 0.3 s"), qPrintable(log.lines().join('\n')));
        QCOMPARE(global_("afterWait"), QString());
        // The next line is not affected.
        run("--@setGlobalCfg nextLine=1");
        QCOMPARE(global_("nextLine"), QString("1"));
    }
    // The load that timed out may still be queued behind the blocker. Waiting for an idle queue
    // keeps it from reaching into the next test.
    busy.release();
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
}

void tst_CmdLineParse::lineArrivingDuringAWaitRunsAfterIt()
{
    BlockingJob busy;
    JobSequence::getInstance()->addJob(&busy);
    QVERIFY(busy.waitStarted());
    // Starts as true so that the test also fails if the timer never fires.
    bool setDuringWait = true;
    // Fires from the event loop that runs while the line below waits for its load. The nested run
    // only queues its line, so the key is still empty when it is read, and the release then lets
    // the outer wait end.
    QTimer::singleShot(50, [&] {
        run("--@setGlobalCfg queued=1");
        setDuringWait = !global_("queued").isEmpty();
        busy.release();
    });
    run("--@openFile /no/such/model.stl --@setGlobalCfg first=1");
    // Once the outer call has returned, the rest of its own line and the queued line have both
    // been carried out.
    QVERIFY(!setDuringWait);
    QCOMPARE(global_("first"), QString("1"));
    QCOMPARE(global_("queued"), QString("1"));
}

void tst_CmdLineParse::logFileOfTheConsole()
{
    const QString path = dir.filePath("console.log");
    // Must exist before the command installs the handler that writes to the file; its destructor
    // then puts back the handler from before the test.
    ConsoleLog restoresTheHandler;
    run("--@setLogFile " + quoted(path));
    QCOMPARE(CmdLineParse::consoleLogPath(), path);
    qDebug() << "hello console";
    // Without this the message could still sit in the stream's buffer when the file is read.
    store->logStream.flush();
    const QByteArray content = SettingsFixture::readFile(path);
    QVERIFY2(content.contains(":  hello console\n"), content.constData());
    QVERIFY(QRegularExpression("\\d{4}/\\d\\d/\\d\\d-\\d\\d:\\d\\d:\\d\\d:  hello console\n")
                .match(QString::fromUtf8(content))
                .hasMatch());
}

// Both paths are inside the temporary folder: one names a folder that the test creates, the other
// lies in a folder that is never made.
void tst_CmdLineParse::logFileThatCannotBeWrittenIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a folder") << "log folder";
    QTest::newRow("in a folder not there") << "gone/console.log";
}

// The log keeps going to the file it went to, and nothing is lost.
void tst_CmdLineParse::logFileThatCannotBeWrittenIsRefused()
{
    QFETCH(QString, name);
    QVERIFY(QDir(dir.path()).mkpath("log folder"));
    const QString kept = dir.filePath("kept.log");
    {
        // Sets a usable log file first. Leaving the block puts the message handler back, but the
        // path the console remembers stays, and it is the value that must survive the refused
        // command.
        ConsoleLog restoresTheHandler;
        run("--@setLogFile " + quoted(kept));
    }
    QCOMPARE(CmdLineParse::consoleLogPath(), kept);
    ConsoleLog log;
    run("--@setLogFile " + quoted(dir.filePath(name)));
    QVERIFY2(log.contains("Error: @setLogFile: " + dir.filePath(name) + " cannot be written"),
             qPrintable(log.lines().join('\n')));
    QCOMPARE(CmdLineParse::consoleLogPath(), kept);
    // A refused path must not leave a newly made folder behind either.
    QVERIFY(!QFileInfo(dir.filePath("gone")).exists());
}

// The command makes the named printer the current one whether or not it had to create it. The
// second call goes back to the printer the test started with, so later tests find it current, and
// shows that the stored currMachine follows.
void tst_CmdLineParse::selectingOrCreatingAPrinter()
{
    const QString bench = store->currentMachineConf->values.value("__name");
    run("--@createMachineIfNotExist Default");
    QVERIFY(store->findMachineConfig("Default"));
    QCOMPARE(store->currentMachineConf->values.value("__name"), QString("Default"));
    run("--@createMachineIfNotExist " + quoted(bench));
    QCOMPARE(store->currentMachineConf->values.value("__name"), bench);
    QCOMPARE(store->getGlobalConfParaS("currMachine"), bench);
}

void tst_CmdLineParse::blankOrUnusableNamesChangeNothing_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("message");
    QTest::newRow("no folder") << "--@setConfigDir" << "a folder is expected";
    QTest::newRow("empty folder") << "--@setConfigDir \"\"" << "a folder is expected";
    QTest::newRow("blank folder") << "--@setConfigDir \"   \"" << "a folder is expected";
    // The test writes "a file" as an ordinary file, so no folder can be made below it.
    QTest::newRow("folder inside a file") << "--@setConfigDir " + quoted(dir.filePath("a file/sub folder"))
                                          << "config directory";
    QTest::newRow("export without a file") << "--@exportMachinePara" << "a file name is expected";
    QTest::newRow("export to a blank file") << "--@exportMachinePara \" \"" << "a file name is expected";
    // These two take no value on the command line.
    QTest::newRow("support settings") << "--@loadSupportConfig" << "@loadSupportConfig: a settings file is expected";
    // The path after the option is not taken as its value, so the answer is the same as with no
    // path at all.
    QTest::newRow("automatic support settings")
        << "--@loadAutoSupportConfig " + quoted(dir.filePath("a file")) << "a settings file is expected";
    QTest::newRow("printer settings not there") << "--@loadMachinePara " + quoted(dir.filePath("gone.cfg"))
                                                << "gone.cfg does not exist; nothing changed";
    QTest::newRow("printer settings in a folder") << "--@loadMachinePara " + quoted(dir.path())
                                                  << " is a folder; nothing changed";
}

// A change not yet saved stays, and so do the folder, the current printer
// and its settings file.
void tst_CmdLineParse::blankOrUnusableNamesChangeNothing()
{
    QFETCH(QString, line);
    QFETCH(QString, message);
    SettingsFixture::writeFile(dir.filePath("a file"), "not a folder");
    const QString folder = store->configDir;
    Configuration* printer = store->currentMachineConf;
    // Brings the settings file to a known state first, so that its bytes can be compared after the
    // command. The unsaved change is made after this, or it would be on disk already.
    store->saveAllCfg();
    const QByteArray printerFile = SettingsFixture::readFile(printer->filePath);
    // Makes sure the file has real content; two empty reads would be equal as well.
    QVERIFY(printerFile.contains("__inherit"));
    // The value is the command line of the row, so a value left by an earlier row cannot pass for
    // this one.
    store->setGlobalConfParaS("unsavedChange", line);
    WindowOpPara::getInstance()->setProgressText(QString());
    ConsoleLog log;
    run(line);
    QVERIFY2(log.contains(message), qPrintable(log.lines().join('\n')));
    // Nor does the window claim that settings were merged.
    QCOMPARE(WindowOpPara::getInstance()->getProgressText(), QString());
    QCOMPARE(store->configDir, folder);
    // Compares the object itself: even a reload with the same contents would show as a new
    // configuration.
    QCOMPARE(store->currentMachineConf, printer);
    QCOMPARE(store->getGlobalConfParaS("unsavedChange"), line);
    QCOMPARE(SettingsFixture::readFile(printer->filePath), printerFile);
}

// An empty reason marks the row that must succeed; its suffix in capitals has to be recognised
// too. The other rows each have one cause of failure, and the message must name it.
void tst_CmdLineParse::failedSavesAreLogged_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("emptyPlate");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder") << "a folder.stl" << false << "is a folder";
    QTest::newRow("in a folder not there") << "gone/part.stl" << false << "does not exist";
    QTest::newRow("a slice file before slicing") << "job.vxr" << false << "no sliced layers";
    QTest::newRow("the empty plate over an earlier file") << "earlier.stl" << true << "no visible model on the plate";
    QTest::newRow("a suffix no format has") << "part.xyz" << false
                                            << "no format this program writes has the suffix .xyz";
    QTest::newRow("no suffix") << "part" << false << "has no suffix";
    QTest::newRow("written") << "part.STL" << false << QString();
}

// A script or a client of the port learns from the log whether its save
// was written; the message box is only for the window.
void tst_CmdLineParse::failedSavesAreLogged()
{
    QFETCH(QString, target);
    QFETCH(bool, emptyPlate);
    QFETCH(QString, reason);
    // The folder carries a suffix that can be written, so being a folder is the only reason left
    // to refuse it.
    QVERIFY(QDir(dir.path()).mkpath("a folder.stl"));
    const QByteArray earlier = "the model saved before";
    SettingsFixture::writeFile(dir.filePath("earlier.stl"), earlier);
    // Each row starts from an empty plate, whatever the row before or an earlier test left loaded.
    run("--@removeFile all");
    if (!emptyPlate) {
        run("--@openFile " + quoted(VOLMIRAX_FIXTURES "/sample.stl"));
        QTRY_COMPARE(ModelSet::getInstance()->count(), 1);
    }
    ConsoleLog log;
    run("--@saveFile " + quoted(dir.filePath(target)));
    const QString text = log.lines().join('\n');
    if (reason.isEmpty()) {
        QVERIFY2(!log.contains("Error"), qPrintable(text));
        // A binary STL file has an 80-byte header and a 4-byte triangle count, so more than 84
        // bytes means that triangles were written.
        QVERIFY(QFileInfo(dir.filePath(target)).size() > 84);
    } else {
        QVERIFY2(log.contains("Error: @saveFile: " + dir.filePath(target) + " was not saved:"), qPrintable(text));
        QVERIFY2(log.contains(reason), qPrintable(text));
    }
    // Checked in each row, but meant for the empty plate: a save that is refused must not have
    // emptied the file already there.
    QCOMPARE(SettingsFixture::readFile(dir.filePath("earlier.stl")), earlier);
    run("--@removeFile all");
}

// Defines main with an application object, which the event loops in these tests need. The moc
// include below is required because the class with Q_OBJECT is defined in a source file.
QTEST_MAIN(tst_CmdLineParse)
#include "tst_CmdLineParse.moc"
