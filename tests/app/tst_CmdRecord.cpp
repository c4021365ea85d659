/*
 * Exercises the command recorder from recording through merging and formatting to saving, and
 * reads written lines back with the command line parser. The recorder is a single shared object,
 * so init clears its recordings and its recording flag before each test; without that, results
 * would depend on the order of the tests. Files go into one temporary folder shared by the tests,
 * so each test uses file names of its own.
 */
#include "../settings/support/SettingsFixture.h"
#include "app/CmdRecord.h"
#include "console/CmdOptionParser.h"
#include "io/MyFileDialog.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Items = QList<QPair<QString, QString>>;

// Reduces a recording to name and argument, so comparisons leave the third field of an item out.
Items itemsOf(const CmdRecording& recording)
{
    Items items;
    for (const CmdRecordItem& item : recording.items)
        items.append({item.name, item.argument});
    return items;
}

} // namespace

class tst_CmdRecord : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void nothingIsRecordedWhileIdle();
    void merging_data();
    void merging();
    void startWhileRecordingBeginsAnother();
    void cancelDropsTheLastRecording();
    void commandLineFormat_data();
    void commandLineFormat();
    void argumentsReadBackUnchanged_data();
    void argumentsReadBackUnchanged();
    void savingWritesOneLinePerRecording();
    void savingWithoutRecordingsWritesNothing();
    void unwritableTargetKeepsTheRecordings();
    void stoppingAsksForTheFileAndSavesThere_data();
    void stoppingAsksForTheFileAndSavesThere();

private:
    // Members are initialised in the order they are declared, so the fixture exists before the
    // recorder is fetched here.
    SettingsFixture fixture;
    CmdRecord* recorder = CmdRecord::getInstance();
    QTemporaryDir dir;
};

void tst_CmdRecord::initTestCase()
{
    fixture.freshStore();
}

void tst_CmdRecord::init()
{
    recorder->recordings.clear();
    recorder->recording = false;
}

void tst_CmdRecord::nothingIsRecordedWhileIdle()
{
    for (int i = 0; i < 5; ++i)
        recorder->record("@openFile", "a.stl");
    QVERIFY(recorder->recordings.isEmpty());
    // Second way to be idle: a recording was started and dropped again. A record call after that
    // must not bring one back.
    recorder->startRecord();
    recorder->cancelRecord();
    recorder->record("undo", QString());
    QVERIFY(recorder->recordings.isEmpty());
}

void tst_CmdRecord::merging_data()
{
    QTest::addColumn<Items>("records");
    QTest::addColumn<Items>("kept");
    // The part before "=" is the key. a=2 replaces a=1 because the key is the same, while b=3 has
    // a new key and is appended.
    QTest::newRow("keys keep their last value")
        << Items{{"@setGlobalCfg", "a=1"}, {"@setGlobalCfg", "a=2"}, {"@setGlobalCfg", "b=3"}}
        << Items{{"@setGlobalCfg", "a=2"}, {"@setGlobalCfg", "b=3"}};
    QTest::newRow("same command keeps the last argument")
        << Items{{"@openFile", "x.stl"}, {"@openFile", "y.stl"}} << Items{{"@openFile", "y.stl"}};
    // The undo between them keeps both file names: merging them would change what a replay does
    // before the undo.
    QTest::newRow("another command between")
        << Items{{"@openFile", "x.stl"}, {"undo", ""}, {"@openFile", "y.stl"}}
        << Items{{"@openFile", "x.stl"}, {"undo", ""}, {"@openFile", "y.stl"}};
    // "b" has no "=" and so no key to compare; it replaces the previous argument as a whole.
    QTest::newRow("argument without key replaces")
        << Items{{"@setGlobalCfg", "a=1"}, {"@setGlobalCfg", "b"}} << Items{{"@setGlobalCfg", "b"}};
    // Merging also applies to commands without argument, so two undos in a row are kept as one.
    QTest::newRow("repeated undo") << Items{{"undo", ""}, {"undo", ""}} << Items{{"undo", ""}};
    // Names that differ only in case are different commands and do not merge.
    QTest::newRow("names compare exactly") << Items{{"Undo", ""}, {"undo", ""}} << Items{{"Undo", ""}, {"undo", ""}};
}

void tst_CmdRecord::merging()
{
    QFETCH(Items, records);
    QFETCH(Items, kept);
    recorder->startRecord();
    for (const auto& r : records)
        recorder->record(r.first, r.second);
    QCOMPARE(itemsOf(recorder->recordings.last()), kept);
}

void tst_CmdRecord::startWhileRecordingBeginsAnother()
{
    recorder->startRecord();
    recorder->record("undo", QString());
    // Starting again needs no stop in between. The first recording stays in the list, and later
    // commands go to the new one.
    recorder->startRecord();
    recorder->record("redo", QString());
    QCOMPARE(recorder->recordings.size(), 2);
    QCOMPARE(itemsOf(recorder->recordings.first()), (Items{{"undo", ""}}));
    QCOMPARE(itemsOf(recorder->recordings.last()), (Items{{"redo", ""}}));
    QCOMPARE(recorder->recordings.last().name, QString("record"));
}

void tst_CmdRecord::cancelDropsTheLastRecording()
{
    recorder->startRecord();
    recorder->record("undo", QString());
    recorder->startRecord();
    // Only the second recording, still empty, is dropped; the one holding undo remains and
    // recording ends.
    recorder->cancelRecord();
    QCOMPARE(recorder->recordings.size(), 1);
    QVERIFY(!recorder->recording);
    // Cancelling while idle still drops the last recording. The second call then meets an empty
    // list and must leave it empty.
    recorder->cancelRecord();
    recorder->cancelRecord();
    QVERIFY(recorder->recordings.isEmpty());
}

void tst_CmdRecord::commandLineFormat_data()
{
    QTest::addColumn<Items>("items");
    QTest::addColumn<QString>("line");
    // Shows the rules together: xRotate gets an @ because it has an argument, arguments are
    // quoted, and each item ends in a space, the last one too.
    QTest::newRow("example") << Items{{"@openFile", "C:/m/a b.stl"}, {"xRotate", "45"}, {"enterSupportUI", ""}}
                             << "--@openFile \"C:/m/a b.stl\" --@xRotate \"45\" --enterSupportUI \n";
    // A recording without items still gives its line break, so it takes up a line of its own in a
    // file.
    QTest::newRow("empty recording") << Items{} << "\n";
    // An @ already in the name stays, and an empty argument leaves out the quotes altogether.
    QTest::newRow("@ name without argument") << Items{{"@removeFile", ""}} << "--@removeFile \n";
    QTest::newRow("quote and backslash escaped")
        << Items{{"@openFile", "a\"b\\c.stl"}} << "--@openFile \"a\\\"b\\\\c.stl\" \n";
}

void tst_CmdRecord::commandLineFormat()
{
    QFETCH(Items, items);
    QFETCH(QString, line);
    CmdRecording recording;
    for (const auto& item : items)
        recording.items.append({item.first, item.second, true});
    QCOMPARE(CmdRecord::commandLine(recording), line);
    // The same line is written to a memory device, to check that the stream gets the text in UTF-8
    // with nothing added.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    CmdRecord::writeRecording(&out, recording);
    QCOMPARE(out.data(), line.toUtf8());
}

void tst_CmdRecord::argumentsReadBackUnchanged_data()
{
    QTest::addColumn<QString>("argument");
    QTest::newRow("spaces") << "/m/a b c.stl";
    QTest::newRow("quote") << "say \"hi\".stl";
    // The hardest case is the backslash at the end: left unescaped, it would turn the closing
    // quote into part of the argument, and the --undo that follows would be swallowed.
    QTest::newRow("backslashes") << "C:\\dir\\";
    // The argument is a\"b, so both characters need their own escape, and it is written as a\\\"b.
    QTest::newRow("backslash before quote") << "a\\\"b";
    QTest::newRow("non-ASCII") << "/m/模型 ü.stl";
}

void tst_CmdRecord::argumentsReadBackUnchanged()
{
    QFETCH(QString, argument);
    CmdRecording recording;
    // The undo after the argument shows that reading stops at the right quote.
    recording.items = {{"@openFile", argument, true}, {"undo", QString(), true}};
    QString line = CmdRecord::commandLine(recording);
    // Removes the line break. It follows a space, so the splitter would otherwise return it as one
    // more token.
    line.chop(1);
    QCOMPARE(CmdOptionParser::splitCommandLine(line), (QStringList{"--@openFile", argument, "--undo"}));
}

void tst_CmdRecord::savingWritesOneLinePerRecording()
{
    recorder->startRecord();
    recorder->record("@openFile", "/m/old.stl");
    recorder->startRecord();
    recorder->record("undo", QString());
    const QString all = dir.filePath("all.rcd");
    const QString last = dir.filePath("last.rcd");
    // One call writes all recordings, oldest first, and the other only the last one. Neither
    // empties the list, which the final check confirms.
    QVERIFY(recorder->saveAllRecordsToFile(all));
    QVERIFY(recorder->saveRecordToFile(last));
    QCOMPARE(SettingsFixture::readFile(all), QByteArray("--@openFile \"/m/old.stl\" \n--undo \n"));
    QCOMPARE(SettingsFixture::readFile(last), QByteArray("--undo \n"));
    QCOMPARE(recorder->recordings.size(), 2);
}

void tst_CmdRecord::savingWithoutRecordingsWritesNothing()
{
    const QString path = dir.filePath("none.rcd");
    // With nothing recorded both calls report failure and do not leave an empty file behind. No
    // other test uses this file name, so the last check is meaningful.
    QVERIFY(!recorder->saveRecordToFile(path));
    QVERIFY(!recorder->saveAllRecordsToFile(path));
    QVERIFY(!QFile::exists(path));
}

void tst_CmdRecord::unwritableTargetKeepsTheRecordings()
{
    recorder->startRecord();
    recorder->record("undo", QString());
    // The folder does not exist and saving does not create it, so the file cannot be opened. The
    // recording must survive, so that it can be saved elsewhere.
    const QString blocked = dir.filePath("no-such-folder/x.rcd");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot write the record file"));
    QVERIFY(!recorder->saveRecordToFile(blocked));
    QVERIFY(!QFile::exists(blocked));
    QCOMPARE(recorder->recordings.size(), 1);
}

void tst_CmdRecord::stoppingAsksForTheFileAndSavesThere_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    // Both rows record undo and then redo as two recordings. Stopping saves the last one only,
    // saving all writes both.
    QTest::newRow("stop") << false << "save_record_cmd" << QByteArray("--redo \n");
    QTest::newRow("save all") << true << "save_all_record_cmd" << QByteArray("--undo \n--redo \n");
}

void tst_CmdRecord::stoppingAsksForTheFileAndSavesThere()
{
    QFETCH(bool, all);
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    MyFileDialog* files = MyFileDialog::getInstance();
    const MyFileDialog::DialogRunner previous = files->dialogRunner;
    const QString target = dir.filePath(kind + ".rcd");
    MyFileDialog::Request asked;
    // Answers the file question in place of a real dialog and keeps the request for the checks
    // below. The lambda refers to local variables, so it must not stay installed after this
    // function returns.
    files->dialogRunner = [&](const MyFileDialog::Request& request) {
        asked = request;
        return MyFileDialog::Answer{{target}, "Record files (*.rcd)"};
    };
    recorder->startRecord();
    recorder->record("undo", QString());
    recorder->startRecord();
    recorder->record("redo", QString());
    if (all)
        recorder->saveAll();
    else
        recorder->stopRecord();
    // Put back before the checks, because a failing QVERIFY or QCOMPARE returns at once and would
    // skip this line.
    files->dialogRunner = previous;
    // Both ways of saving also end the recording.
    QVERIFY(!recorder->recording);
    QCOMPARE(asked.filter, QString("Record files (*.rcd)"));
    QCOMPARE(SettingsFixture::readFile(target), content);
}

QTEST_MAIN(tst_CmdRecord)
#include "tst_CmdRecord.moc"
