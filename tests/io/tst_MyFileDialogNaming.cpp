/*
 * Checks how MyFileDialog builds export names, suffixes, filters and default folders. The dialog,
 * the settings and the machine data are singletons that outlive a test, so init() puts the last
 * export suffix and the machine type back to known values. Tests that need an opened file call
 * preview(), which creates a PreviewPaiter with a file name and a filter; the dialog finds it
 * without being handed it, and cleanup() destroys it again. Tests of taken names put real files
 * into one temporary folder.
 */
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "support/IoScene.h"
#include "io/MyFileDialog.h"
#include "picture/PreviewPaiter.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"

using ioscene::touch;


class TestMyFileDialogNaming : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void dateTokens_data();
    void dateTokens();
    void emptyTemplateKeepsTheName();
    void uniqueNameSkipsTakenFiles_data();
    void uniqueNameSkipsTakenFiles();
    void uniqueNameWithoutFolderLooksAtNothing();
    void uniqueNameOfEveryTakenCandidateIsTheInput();
    void defaultSuffixPrefersTheLastExport_data();
    void defaultSuffixPrefersTheLastExport();
    void exportFilterStartsWithTheDefault();
    void baseNameFollowsTheOpenedFile_data();
    void baseNameFollowsTheOpenedFile();
    void withoutPreviewEverythingIsEmpty();
    void validDirectories();
    void defaultFoldersAreStored();

private:
    void preview(const QString& file, const QString& filter);
    // One folder serves the whole run, so files touched for one row are still there in the next. A
    // new row needs candidate names that earlier rows did not take.
    QTemporaryDir folder;
    std::unique_ptr<PreviewPaiter> painter;
};

// Runs before each test function and each data row. Without it a suffix or machine type set by one
// test would decide the names expected in the next.
void TestMyFileDialogNaming::init()
{
    QVERIFY(folder.isValid());
    ConfigSet::getInstance()->setGlobalConfParaS("lastExportSuffix", QString());
    CurrentMachinePara::getInstance()->machineType = "Demo";
}

// Runs even after a failed check. A painter left alive would give
// withoutPreviewEverythingIsEmpty() a file and a filter to find.
void TestMyFileDialogNaming::cleanup()
{
    painter.reset();
}

// The painter stays in the member after the return, because the dialog's getters read its summary
// later in the test.
void TestMyFileDialogNaming::preview(const QString& file, const QString& filter)
{
    painter.reset(new PreviewPaiter);
    painter->editPrintSummary([&](PreviewPaiter::PrintSummary& s) {
        s.currFileName = file;
        s.previewSaveFilter = filter;
    });
}

void TestMyFileDialogNaming::dateTokens_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("padded") << "print_{yyyy}{mm}{dd}_{HH}{MM}-%{f}" << "part" << "print_20240305_0907-part";
    // Single letters drop leading zeros, and {y} keeps just the last digit of 2024.
    QTest::newRow("unpadded") << "{y}/{m}/{d} {H}:{M}:{S}" << "part" << "4/3/5 9:7:2";
    // Shorter year tokens cut from the left: 2024 gives 024 and 24, with the zero of 024 kept.
    QTest::newRow("short years") << "{yyy}-{yy}-{SS}" << "x" << "024-24-02";
    // A name that looks like a token is inserted as it is, so a file's own name cannot turn into a
    // date.
    QTest::newRow("name not expanded") << "%{f}" << "{yyyy}" << "{yyyy}";
}

void TestMyFileDialogNaming::dateTokens()
{
    QFETCH(QString, format);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QDateTime moment(QDate(2024, 3, 5), QTime(9, 7, 2));
    QCOMPARE(MyFileDialog::fillDateTokens(format, name, moment), expected);
}

void TestMyFileDialogNaming::emptyTemplateKeepsTheName()
{
    QCOMPARE(MyFileDialog::getInstance()->generateFormatFileName(QString(), "part"), QString("part"));
    const QString year = QString::number(QDate::currentDate().year());
    QCOMPARE(MyFileDialog::getInstance()->generateFormatFileName("{yyyy}", "part"), year);
}

void TestMyFileDialogNaming::uniqueNameSkipsTakenFiles_data()
{
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected");
    // The three # ask for three digits, then come start 1 and step 1. model_001.vxr is taken, so
    // the next candidate wins.
    QTest::newRow("zero filled") << QStringList{"model_001.vxr"} << "{f}_{n###:1:1}" << "model.vxr"
                                 << "model_002.vxr";
    // Tries 7, 12 and 17. The base name ends at the first dot and the suffix starts after the last
    // one, so the b of a.b.zip is dropped.
    QTest::newRow("step") << QStringList{"a7.zip", "a12.zip"} << "{f}{n:7:5}" << "a.b.zip" << "a17.zip";
    QTest::newRow("free at once") << QStringList{} << "{f}_{n##:3:1}" << "m.gf" << "m_03.gf";
    QTest::newRow("no suffix") << QStringList{"m1"} << "{f}{n:1:1}" << "m" << "m2";
    // A start that is no number counts from 0.
    QTest::newRow("not a number") << QStringList{} << "{f}{n:x:1}" << "m.gf" << "m0.gf";
}

void TestMyFileDialogNaming::uniqueNameSkipsTakenFiles()
{
    QFETCH(QStringList, taken);
    QFETCH(QString, format);
    QFETCH(QString, file);
    QFETCH(QString, expected);
    for (const QString& name : taken)
        touch(folder.filePath(name));
    QCOMPARE(MyFileDialog::getInstance()->getUniqueFileName(format, folder.filePath(file)), folder.filePath(expected));
}

void TestMyFileDialogNaming::uniqueNameWithoutFolderLooksAtNothing()
{
    MyFileDialog* files = MyFileDialog::getInstance();
    QCOMPARE(files->getUniqueFileName("{f}_{n###:1:1}", "model.vxr"), QString("model_001.vxr"));
    // A counter needs a start, a step and its closing brace. With one of them missing, with no
    // counter, or with an empty template, the input comes back unchanged.
    QCOMPARE(files->getUniqueFileName("{f}_{n:1}", "model.vxr"), QString("model.vxr"));
    QCOMPARE(files->getUniqueFileName("{f}_{n:1:1", "model.vxr"), QString("model.vxr"));
    QCOMPARE(files->getUniqueFileName("{f}_x", "model.vxr"), QString("model.vxr"));
    QCOMPARE(files->getUniqueFileName(QString(), "model.vxr"), QString("model.vxr"));
}

// A step of 0 repeats the one candidate: the search ends at once. A folder
// of the candidate's name is no file and does not block it.
void TestMyFileDialogNaming::uniqueNameOfEveryTakenCandidateIsTheInput()
{
    touch(folder.filePath("m_5.gf"));
    QVERIFY(QDir(folder.path()).mkdir("m_6.gf"));
    const QString input = folder.filePath("m.gf");
    QCOMPARE(MyFileDialog::getInstance()->getUniqueFileName("{f}_{n:5:0}", input), input);
    QCOMPARE(MyFileDialog::getInstance()->getUniqueFileName("{f}_{n:5:1}", input), folder.filePath("m_6.gf"));
}

void TestMyFileDialogNaming::defaultSuffixPrefersTheLastExport_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("expected");
    const QString filter = "VOLMIRAX slicer(*.vxr);;ZelDlp(*.zeldlp)";
    QTest::newRow("last offered") << filter << "zeldlp" << "zeldlp";
    // A last suffix that the filter does not offer is passed over for the filter's first pattern.
    QTest::newRow("last not offered") << filter << "cws" << "vxr";
    QTest::newRow("no last") << filter << "" << "vxr";
    QTest::newRow("group of patterns") << "All(*.vxr *.zeldlp);;ZelDlp(*.zeldlp)" << "" << "vxr";
    QTest::newRow("last inside group") << "All(*.vxr *.zeldlp)" << "vxr" << "vxr";
    QTest::newRow("no pattern") << "nothing" << "" << "";
}

void TestMyFileDialogNaming::defaultSuffixPrefersTheLastExport()
{
    QFETCH(QString, filter);
    QFETCH(QString, last);
    QFETCH(QString, expected);
    preview("part.vxr", filter);
    ConfigSet::getInstance()->setGlobalConfParaS("lastExportSuffix", last);
    QCOMPARE(MyFileDialog::getInstance()->getDefaultExportFileSuffix(), expected);
}

void TestMyFileDialogNaming::exportFilterStartsWithTheDefault()
{
    preview("part.vxr", "VOLMIRAX slicer(*.vxr);;ZelDlp(*.zeldlp);;Other(*.cws)");
    ConfigSet::getInstance()->setGlobalConfParaS("lastExportSuffix", "zeldlp");
    MyFileDialog* files = MyFileDialog::getInstance();
    // The entry of the last export moves to the front and the others keep their order.
    QCOMPARE(files->exportFilter(), QString("ZelDlp(*.zeldlp);;VOLMIRAX slicer(*.vxr);;Other(*.cws)"));
    QSignalSpy changed(files, &MyFileDialog::defaultExportFileSuffixList_Notify);
    files->updateDefaultExportFileSuffixList();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(files->defaultExportFileSuffixList.size(), 3);
    // Two entries hold *.y and the last of them, c, is the one moved. A pattern that no entry
    // holds leaves the filter as it was.
    QCOMPARE(MyFileDialog::moveFilterToFront_("a(*.x);;b(*.y);;c(*.y)", "*.y"), QString("c(*.y);;a(*.x);;b(*.y)"));
    QCOMPARE(MyFileDialog::moveFilterToFront_("a(*.x)", "*.z"), QString("a(*.x)"));
}

void TestMyFileDialogNaming::baseNameFollowsTheOpenedFile_data()
{
    QTest::addColumn<QString>("machineType");
    QTest::addColumn<QString>("expected");
    // The folder goes, the name is cut at its first dot, the space becomes an underscore and one
    // more underscore is put in front.
    QTest::newRow("file name") << "Demo" << "_my_part";
    QTest::newRow("printer that wants print") << "SparkMaker SE" << "print";
}

void TestMyFileDialogNaming::baseNameFollowsTheOpenedFile()
{
    QFETCH(QString, machineType);
    QFETCH(QString, expected);
    CurrentMachinePara::getInstance()->machineType = machineType;
    preview("/tmp/out/my part.v2.vxr", "VOLMIRAX slicer(*.vxr)");
    QCOMPARE(MyFileDialog::getInstance()->getDefaultExportFileBaseName(), expected);
}

void TestMyFileDialogNaming::withoutPreviewEverythingIsEmpty()
{
    MyFileDialog* files = MyFileDialog::getInstance();
    QVERIFY(files->getDefaultExportFileBaseName().isEmpty());
    QVERIFY(files->getDefaultExportFileSuffix().isEmpty());
    QVERIFY(files->exportFilter().isEmpty());
    files->updateDefaultExportFileSuffixList();
    // Without a preview the list holds one empty string; it is not an empty list.
    QCOMPARE(files->defaultExportFileSuffixList, QStringList{QString()});
}

void TestMyFileDialogNaming::validDirectories()
{
    MyFileDialog* files = MyFileDialog::getInstance();
    touch(folder.filePath("file"));
    // An empty path counts as valid, unlike a path that names a file or nothing at all.
    QVERIFY(files->isValidDir(QString()));
    QVERIFY(files->isValidDir(folder.path()));
    QVERIFY(!files->isValidDir(folder.filePath("file")));
    QVERIFY(!files->isValidDir(folder.filePath("missing")));
}

void TestMyFileDialogNaming::defaultFoldersAreStored()
{
    MyFileDialog* files = MyFileDialog::getInstance();
    files->setDefaultExportDir(folder.filePath("export"));
    files->setDefaultSaveAsDir(folder.filePath("copies"));
    QCOMPARE(files->getDefaultExportDir(), folder.filePath("export"));
    QCOMPARE(files->getDefaultSaveAsDir(), folder.filePath("copies"));
    // The export folder must also reach the settings under this key, not just the dialog's own
    // getter.
    QCOMPARE(ConfigSet::getInstance()->getGlobalConfParaS("defaultExportPath"), folder.filePath("export"));
}

QTEST_MAIN(TestMyFileDialogNaming)
#include "tst_MyFileDialogNaming.moc"
