/*
 * Sends short ".po" texts through the reader, the table model, the editor and the writer, and
 * compares entries, rows and written bytes. The editor, the model and the dialogs are single
 * shared objects, so init clears the editor before each test, and a test that brings up the
 * message box hides it again. Most tests start with load_, which writes a user file, makes its
 * language the current one and has the editor open it. The last two tests work with the shipped
 * German translation.
 */
#include "../settings/support/SettingsFixture.h"
#include "app/EditPo.h"
#include "app/EditPoModel.h"
#include "app/GlobalPara.h"
#include "app/PoFile.h"
#include "app/TranslationFolders.h"
#include "io/MyFileDialog.h"
#include "settings/ConfigSet.h"
#include "ui/MyMessageDialog.h"

#include <QAbstractItemModelTester>
#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

// The translation editor: reading and writing ".po" files as they stand,
// the table of visible entries, searching, importing and applying.
class tst_EditPo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void contextCarriesOverAndContinuationsJoin();
    void headerFlagsAndObsoleteEntries();
    void hiddenEntriesAreKeptButNotShown();
    void quotedText_data();
    void quotedText();
    void rowAndTranslationWrites();
    void search();
    void import();
    void exportThroughTheDialog();
    void unwritableFileIsReported();
    void unreadableImportIsReported();
    void applyWritesTheUsersCopyAndSwitches();
    void shippedTranslationIsCompiledFromItsSource();

private:
    QString writePo_(const QString& name, const QByteArray& text);
    void load_(const QByteArray& text);
    SettingsFixture fixture;
    QTemporaryDir work;
    EditPo* editor = nullptr;
    EditPoModel* model = nullptr;
};

void tst_EditPo::initTestCase()
{
    fixture.freshStore();
    editor = EditPo::getInstance();
    model = EditPoModel::getInstance();
    // Owned by the test object, so it goes on checking the model through the loads and edits of
    // the later tests.
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, this);
    // No dialog opens in a test: the export kind writes where it is told.
    MyFileDialog::getInstance()->dialogRunner = [this](const MyFileDialog::Request&) {
        return MyFileDialog::Answer{{work.filePath("exported.po")}, QString()};
    };
}

void tst_EditPo::init()
{
    editor->clear();
}

QString tst_EditPo::writePo_(const QString& name, const QByteArray& text)
{
    const QString path = work.filePath(name);
    SettingsFixture::writeFile(path, text);
    return path;
}

// Loads the text as the user's translation of a language of its own.
void tst_EditPo::load_(const QByteArray& text)
{
    static int language = 0;
    // A new code for each call (t0, t1 and so on) is needed because opening the same language
    // again keeps the entries in memory. A second load within one test, as in search, would
    // otherwise show the old text.
    const QString code = QStringLiteral("t%1").arg(language++);
    SettingsFixture::writeFile(TranslationFolders::userFile(code + ".po"), text);
    // The file has to exist before this, since initFromPo looks it up by the stored language.
    GlobalPara::getInstance()->storeLanguageName(code);
    editor->initFromPo();
}

void tst_EditPo::contextCarriesOverAndContinuationsJoin()
{
    // The second entry has no context line and takes "Ctx|" from the first. Its text begins empty
    // and is joined from the lines below; "Zwei" and "Worte" meet without a space because neither
    // quoted part has one.
    load_("#: a.cpp:1\nmsgctxt \"Ctx|\"\nmsgid \"One\"\nmsgstr \"Eins\"\n\n"
          "#: a.cpp:2\nmsgid \"\"\n\"Two \"\n\"words\"\nmsgstr \"Zwei\"\n\"Worte\"\n");
    const QList<PoEntry*>& entries = model->allEntries();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[1]->msgctxt, QStringLiteral("Ctx|"));
    QCOMPARE(entries[1]->msgid, QStringLiteral("Two words"));
    QCOMPARE(entries[1]->msgstr, QStringLiteral("ZweiWorte"));
    QCOMPARE(entries[1]->position, QStringLiteral("#: a.cpp:2"));
    const QString out = work.filePath("joined.po");
    QVERIFY(editor->writePoFile(out));
    // Writing does not restore the input layout: the carried context is written out for each
    // entry, joined texts take one line, and a blank line follows each entry, the last included.
    QCOMPARE(SettingsFixture::readFile(out),
             QByteArray("#: a.cpp:1\nmsgctxt \"Ctx|\"\nmsgid \"One\"\nmsgstr \"Eins\"\n\n"
                        "#: a.cpp:2\nmsgctxt \"Ctx|\"\nmsgid \"Two words\"\nmsgstr \"ZweiWorte\"\n\n"));
}

void tst_EditPo::headerFlagsAndObsoleteEntries()
{
    QList<PoEntry> entries;
    QStringList header;
    // The header runs up to and including the first blank line. The flag line does not cost the
    // entry, and the "#~" lines are skipped; were they read, "Gone" would show up as a second
    // entry.
    const QString path = writePo_("flags.po", "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n\n"
                                              "#: b.cpp\n#, fuzzy\nmsgid \"Kept\"\nmsgstr \"Da\"\n"
                                              "#~ msgid \"Gone\"\n#~ msgstr \"Weg\"\n");
    QVERIFY(PoFile::read(path, &entries, &header));
    QCOMPARE(header, QStringList({"msgid \"\"", "msgstr \"\"", "\"Language: de\\n\"", ""}));
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].msgid, QStringLiteral("Kept"));
    QVERIFY(!PoFile::read(work.filePath("missing.po"), &entries, &header));
}

void tst_EditPo::hiddenEntriesAreKeptButNotShown()
{
    load_("#: c.cpp\nmsgid \"Debug UI\"\nmsgstr \"X\"\n\n"
          "#: c.cpp\nmsgid \"Please scan later\\n %1\"\nmsgstr \"Y\"\n\n"
          "#: c.cpp\nmsgid \"Shown\"\nmsgstr \"Z\"\n");
    // The escaped line feed stays two characters, so that hidden text never matches.
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->data(model->index(0), EditPoModel::OriginalRole).toString(),
             QStringLiteral("Please scan later\\n %1"));
    // The shown number counts visible rows from 1, so "Shown", the third entry in the file, has
    // number 2.
    QCOMPARE(model->data(model->index(1), EditPoModel::DisplayIndexRole).toInt(), 2);
    const QString out = work.filePath("hidden.po");
    QVERIFY(editor->writePoFile(out));
    // The writer goes through the hidden entries too, otherwise saving would lose their
    // translations.
    QVERIFY(SettingsFixture::readFile(out).contains("msgid \"Debug UI\"\nmsgstr \"X\""));
}

void tst_EditPo::quotedText_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("text");
    // The text runs from the first quote to the last, so escaped quotes inside stay, with their
    // backslashes.
    QTest::newRow("quoted") << "msgid \"a \\\"b\\\" c\"" << "a \\\"b\\\" c";
    // With a single quote, the rest of the line is the text; with none, the text is empty.
    QTest::newRow("single quote") << "msgstr \"open end" << "open end";
    QTest::newRow("none") << "msgstr" << "";
}

void tst_EditPo::quotedText()
{
    QFETCH(QString, line);
    QFETCH(QString, text);
    QCOMPARE(PoFile::quotedText(line), text);
}

void tst_EditPo::rowAndTranslationWrites()
{
    load_("#: d\nmsgid \"A\"\nmsgstr \"a\"\n\n#: d\nmsgid \"B\"\nmsgstr \"b\"\n");
    QSignalSpy original(model, &EditPoModel::original_Notify);
    // With two rows, -1 and 2 lie just outside the range. Both are ignored, so row 0 stays current
    // and no signal comes.
    model->setCurrentRow(-1);
    model->setCurrentRow(2);
    QCOMPARE(model->getCurrentRow(), 0);
    QCOMPARE(original.count(), 0);
    model->setCurrentRow(1);
    QCOMPARE(model->getOriginal(), QStringLiteral("B"));
    QCOMPARE(original.count(), 1);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy translation(model, &EditPoModel::translation_Notify);
    model->setTranslation("bee");
    QCOMPARE(changed.count(), 1);
    // An edit reaches the table through dataChanged only; the notify of the translation property
    // stays silent.
    QCOMPARE(translation.count(), 0);
    QCOMPARE(model->data(model->index(1), EditPoModel::TranslationRole).toString(), QStringLiteral("bee"));
    // Reopening in the same language keeps the edit.
    editor->initFromPo();
    QCOMPARE(model->getTranslation(), QStringLiteral("bee"));
}

void tst_EditPo::search()
{
    load_("#: e\nmsgid \"Only\"\nmsgstr \"\"\n");
    // The row the search starts from is not looked at, so a single entry is found in neither
    // direction.
    QCOMPARE(editor->searchLast("Only"), -1);
    QCOMPARE(editor->searchNext("Only"), -1);
    load_("#: e\nmsgid \"Model\"\nmsgstr \"\"\n\n#: e\nmsgid \"model\"\nmsgstr \"\"\n");
    editor->setSearchPos(1);
    QCOMPARE(editor->getSearchedRow(), -1);
    QSignalSpy found(editor, &EditPo::searchedRow_Notify);
    // Going back from position 1 finds "Model" for "model", so case does not count.
    QCOMPARE(editor->searchLast("model"), 0);
    // The match at row 0 did not move the search position. The search goes on from 1, finds
    // nothing after it and does not start again at the top.
    QCOMPARE(editor->searchNext("model"), -1);
    QCOMPARE(editor->getSearchedRow(), -1);
    // One signal for the match at row 0 and one for the return to -1.
    QCOMPARE(found.count(), 2);
}

void tst_EditPo::import()
{
    load_("#: f\nmsgid \"Debug UI\"\nmsgstr \"old\"\n\n#: f\nmsgid \"Open\"\nmsgstr \"old\"\n");
    // The import changes only entries whose text is already loaded; "Other" is not among them.
    editor->importPoFile(writePo_("none.po", "#: g\nmsgid \"Other\"\nmsgstr \"new\"\n"));
    QCOMPARE(model->allEntries()[1]->msgstr, QStringLiteral("old"));
    // Entries are matched although the position lines differ ("#: f" and "#: g"). When a text
    // comes twice the later one wins, and hidden entries are updated as well.
    editor->importPoFile(writePo_("some.po", "#: g\nmsgid \"Open\"\nmsgstr \"first\"\n\n"
                                             "#: g\nmsgid \"Open\"\nmsgstr \"last\"\n\n"
                                             "#: g\nmsgid \"Debug UI\"\nmsgstr \"hidden too\"\n"));
    QCOMPARE(model->allEntries()[1]->msgstr, QStringLiteral("last"));
    // The index counts hidden entries: 0 is "Debug UI", which has no row in the table.
    QCOMPARE(model->allEntries()[0]->msgstr, QStringLiteral("hidden too"));
}

void tst_EditPo::exportThroughTheDialog()
{
    load_("#: h\nmsgid \"Saved\"\nmsgstr \"gesichert\"\n");
    // The runner set in initTestCase answers with a path in the temporary folder, and the editor
    // then writes its entries there.
    QVERIFY(MyFileDialog::getInstance()->show("export_po"));
    QVERIFY(SettingsFixture::readFile(work.filePath("exported.po")).contains("msgstr \"gesichert\""));
}

void tst_EditPo::unwritableFileIsReported()
{
    load_("#: i\nmsgid \"A\"\nmsgstr \"a\"\n");
    MyMessageDialog* box = MyMessageDialog::getInstance();
    // The folder does not exist and is not created, so opening the file for writing fails.
    QVERIFY(!editor->writePoFile(work.filePath("no/such/folder/x.po")));
    QVERIFY(box->getVisible());
    QCOMPARE(box->getTitle(), QStringLiteral("Information"));
    box->setVisible(false);
}

void tst_EditPo::unreadableImportIsReported()
{
    load_("#: i\nmsgid \"A\"\nmsgstr \"a\"\n");
    MyMessageDialog* box = MyMessageDialog::getInstance();
    // Hidden first, so that the visible box below can only come from this import.
    box->setVisible(false);
    const QString missing = work.filePath("no/such/folder/x.po");
    editor->importPoFile(missing);
    QVERIFY(box->getVisible());
    QCOMPARE(box->getTitle(), QStringLiteral("Information"));
    QVERIFY2(box->getMessage().contains(missing), qPrintable(box->getMessage()));
    // A failed import leaves the loaded entries as they were.
    QCOMPARE(model->allEntries()[0]->msgstr, QStringLiteral("a"));
    box->setVisible(false);
}

// Applying never touches the shipped translations: the edited file and its
// compiled form go to the user's folder, which the language switch reads first.
void tst_EditPo::applyWritesTheUsersCopyAndSwitches()
{
    const QString shipped = ConfigSet::getInstance()->getPath(12, "de.po");
    const QByteArray before = SettingsFixture::readFile(shipped);
    // Without a user's copy the editor falls back to the shipped file, so the test starts from
    // that text whatever was there before.
    QFile::remove(TranslationFolders::userFile("de.po"));
    QFile::remove(TranslationFolders::userFile("de.qm"));
    GlobalPara::getInstance()->storeLanguageName("de");
    editor->initFromPo();
    // Stays -1 if no row has the text, which the check after the loop catches before the value is
    // used as a row.
    int confirm = -1;
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->data(model->index(row), EditPoModel::OriginalRole).toString() == "Confirm")
            confirm = row;
    QVERIFY(confirm >= 0);
    model->setCurrentRow(confirm);
    model->setTranslation("Jawohl");
    editor->applyChange();
    QCOMPARE(SettingsFixture::readFile(shipped), before);
    QVERIFY(QFileInfo::exists(TranslationFolders::userFile("de.qm")));
    // The lookup goes through the installed translators, so it shows that the new file is already
    // in use in the running program.
    QCOMPARE(QCoreApplication::translate("LoadedFileListModel", "Confirm"), QStringLiteral("Jawohl"));
    // Opened again, the editor shows the user's copy.
    editor->clear();
    editor->initFromPo();
    model->setCurrentRow(confirm);
    QCOMPARE(model->getTranslation(), QStringLiteral("Jawohl"));
}

// A text of the ".po" as the compiler reads it: the editor keeps the
// escapes as they stand, the compiled file holds what they stand for.
static QString unescaped(const QString& text)
{
    QString plain;
    for (int i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is copied as it stands.
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
            // The index moves past the escaped character, so it is not looked at twice: a doubled
            // backslash followed by n gives one backslash and an n, not a line feed.
            const QChar next = text[++i];
            plain += next == QLatin1Char('n') ? QChar('\n') : (next == QLatin1Char('t') ? QChar('\t') : next);
        } else {
            plain += text[i];
        }
    }
    return plain;
}

// The shipped ".qm" is the compiled form of the shipped ".po" beside it.
void tst_EditPo::shippedTranslationIsCompiledFromItsSource()
{
    ConfigSet* store = ConfigSet::getInstance();
    QList<PoEntry> entries;
    QStringList header;
    QVERIFY(PoFile::read(store->getPath(12, "de.po"), &entries, &header));
    // With no entries the loop below would pass without comparing anything.
    QVERIFY(!entries.isEmpty());
    QTranslator compiled;
    QVERIFY(compiled.load(store->getPath(12, "de.qm")));
    for (const PoEntry& entry : qAsConst(entries)) {
        // Only the part before the first bar is the context the compiled file knows: "Ctx|" is
        // looked up as "Ctx".
        const QString context = entry.msgctxt.section('|', 0, 0);
        // Both sides are unescaped: the source text to find the entry, the translation to compare
        // the result.
        QCOMPARE(compiled.translate(qPrintable(context), unescaped(entry.msgid).toUtf8().constData()),
                 unescaped(entry.msgstr));
    }
}

QTEST_MAIN(tst_EditPo)
#include "tst_EditPo.moc"
