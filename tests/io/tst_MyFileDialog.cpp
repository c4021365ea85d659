/*
 * Drives MyFileDialog without a widget: a scripted runner stands in for the dialog, keeps each
 * Request and hands back prepared paths. A typical test sets the answer, calls show(kind) and then
 * looks at the request, the paths a kind action received, the message box or the shared settings.
 * MyFileDialog, WindowOpPara, CurrentMachinePara and MyMessageDialog are singletons that outlive a
 * test, so init() puts much of their state back before every test and data row. Tests that install
 * a port of their own put the former one back before they check results.
 */
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "common/PatientWaits.h"
#include "io/MyFileDialog.h"
#include "io/UserFileRequests.h"
#include "jobs/JobSequence.h"
#include "settings/ModelListPort.h"
#include "settings/CurrentMachinePara.h"
#include "settings/MachineListModel.h"
#include "settings/PluginCatalogPort.h"
#include "slicer/SlicerJob.h"
#include "support/SupportPara.h"
#include "support/IoScene.h"
#include "ui/MyMessageDialog.h"
#include "view/WindowOpPara.h"

using ioscene::touch;

namespace {
using Form = MyFileDialog::Form;

// Stands in for the widget dialog: records what it was asked and answers
// with prepared paths.
struct ScriptedDialog
{
    // Empty after init(), which stands for a dialog the user cancelled.
    QStringList answer;
    QString selectedFilter;
    QList<MyFileDialog::Request> asked;

    // The lambda holds this, not a copy of the answer, so a test can fill in answer after init()
    // has handed the runner over. The struct must stay at the same address as long as the runner
    // is in use.
    MyFileDialog::DialogRunner runner()
    {
        return [this](const MyFileDialog::Request& request) {
            asked.append(request);
            return MyFileDialog::Answer{answer, selectedFilter};
        };
    }
};

// Installed plug-ins that open one format of their own.
class OpenFormatCatalog : public PluginCatalogPort
{
public:
    QStringList loadFilterList(int) const override { return {QStringLiteral("Conv(*.qfs)")}; }
    // The leading blank lets the pattern be put straight behind the last suffix of an existing
    // group, inside its parentheses.
    QString loadSuffixPattern(int) const override { return QStringLiteral(" *.qfs"); }
};

} // namespace

// Takes down what follows a project save instead of emptying the scene.
class RecordingModelList : public ModelListPort
{
public:
    void projectSaved() override { ++saved; }
    void resetProject() override { ++resets; }
    int saved = 0;
    int resets = 0;
};

class TestMyFileDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void kindsProposeTheirDialog_data();
    void kindsProposeTheirDialog();
    void unknownKindShowsNothing();
    void cancelDoesNothingButClearsRequests();
    void saveNameTakesTheFilterSuffix_data();
    void saveNameTakesTheFilterSuffix();
    void nameThatIsOnlyASuffixIsRefused_data();
    void nameThatIsOnlyASuffixIsRefused();
    void hiddenNameWithASuffixIsAName();
    void existingFileIsReplacedOnlyAfterAYes_data();
    void existingFileIsReplacedOnlyAfterAYes();
    void folderOfTheNameIsNotOfferedForReplacing();
    void modelLoadStopsAfterSliceFile_data();
    void modelLoadStopsAfterSliceFile();
    void openDialogOffersPluginFormats();
    void pluginPackageIsAskedAboutOnce();
    void commandLineFiles_data();
    void commandLineFiles();
    void unopenedArgumentsAreTold_data();
    void unopenedArgumentsAreTold();
    void pluginFiltersJoinTheFirstGroup();
    void lastRecordSaveNameShowsUnsaved();
    void patternFileGoesToTheSlicer_data();
    void patternFileGoesToTheSlicer();
    void projectSaveFollowsOnlyAWrittenProject_data();
    void projectSaveFollowsOnlyAWrittenProject();
    void settingsImportsAreAnnounced_data();
    void settingsImportsAreAnnounced();

private:
    // One folder serves the whole run, so files made by one test are still there for the next. A
    // test that counts on a missing file needs a name that no other test creates.
    QTemporaryDir folder;
    ScriptedDialog dialog;
};

void TestMyFileDialog::init()
{
    QVERIFY(folder.isValid());
    MyFileDialog* files = MyFileDialog::getInstance();
    // Assigning to the member empties it but keeps its address, which the runner taken on the next
    // line points to.
    dialog = ScriptedDialog();
    files->dialogRunner = dialog.runner();
    files->setLastRecordSaveName(QString());
    files->saveSelectedOnly = false;
    files->argumentFiles.clear();
    files->argumentFileGiven = false;
    files->unopenedArguments.clear();
    // This is the folder the proposed paths are expected to start in, the %1 of the start column
    // below.
    WindowOpPara::getInstance()->lastFolder = folder.path();
    CurrentMachinePara::getInstance()->currProfile.clear();
}

void TestMyFileDialog::kindsProposeTheirDialog_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    // In start, %1 is the folder and %2 the printer name as it appears in file names. An empty
    // filter column means the filter is not compared.
    QTest::addColumn<QString>("start");

    const QString config = "Config files (*.cfg)";
    const QString project = "Project files (*.volmirax)";
    const QString image = "Image files (*.png *.bmp *.gif  *.jpg *.jpeg);; All files (*)";
    // The last name is cleaned for the proposal: the blank becomes an underscore and .old gives
    // way to the project suffix, so "my part.old" is proposed as my_part.volmirax.
    QTest::newRow("save") << "save" << "my part.old" << "" << int(Form::SaveFile) << "Save Project" << project
                          << "%1/my_part.volmirax";
    // Without a last name only the suffix is proposed, and the user has to type the name in front
    // of it.
    QTest::newRow("save_proj") << "save_proj" << "" << "" << int(Form::SaveFile) << "Save Project" << project
                               << "%1/.volmirax";
    QTest::newRow("save_as") << "save_as" << "cube" << "" << int(Form::SaveFile) << "Save All As" << ""
                             << "%1/_cube.stl";
    QTest::newRow("load_proj") << "load_proj" << "" << "" << int(Form::OpenFile) << "Open Project" << project << "%1";
    QTest::newRow("load_mesh") << "load_mesh" << "" << "" << int(Form::OpenFiles) << "Open File" << "" << "%1";
    QTest::newRow("screenshot") << "save_screenShot" << "cube" << "" << int(Form::SaveFile) << "Save Screenshot"
                                << image << "%1/screenShot_cube.png";
    QTest::newRow("gif") << "save_gif" << "cube" << "" << int(Form::SaveFile) << "Save Animation"
                         << "Image files ( *.gif  )" << "%1/animation_cube.gif";
    // A star is not allowed in file names on Windows, so it becomes # and the blank an underscore:
    // "Fast *2" turns into Fast_#2.
    QTest::newRow("single profile") << "export_single_profile_cfg" << "" << "Fast *2" << int(Form::SaveFile)
                                    << "Export Configuration" << config << "%1/_%2_Fast_#2_profile.cfg";
    QTest::newRow("all profiles") << "export_all_profile_cfg" << "" << "" << int(Form::SaveFile)
                                  << "Export Configuration" << config << "%1/_%2_all_profile.cfg";
    QTest::newRow("auto support") << "export_auto_support_cfg" << "" << "" << int(Form::SaveFile)
                                  << "Export Auto Support Configuration" << config << "%1/_%2_autoSupport.cfg";
    QTest::newRow("import machine") << "import_machine_cfg" << "" << "" << int(Form::OpenFiles)
                                    << "Import Configuration" << config << "%1";
    QTest::newRow("build plugin") << "build_plugin" << "" << "" << int(Form::Directory) << "Build Plugin"
                                  << "*(*.*)" << "%1";
    QTest::newRow("record") << "save_all_record_cmd" << "job" << "" << int(Form::SaveFile)
                            << "Export All Record Command" << "Record files (*.rcd)" << "%1/_job_allRecordCmd.rcd";
    QTest::newRow("preview image") << "save_preview_img" << "" << "" << int(Form::SaveFile) << "Save Preview Image"
                                   << "Images (*.bmp *.png)" << "%1/ImageLayer";
    QTest::newRow("pattern") << "load_pattern_file" << "" << "" << int(Form::OpenFile) << "Import Pattern File"
                             << "grey/length,grey/length,... (*.txt);;Image files (*.png *.bmp )" << "%1";
}

void TestMyFileDialog::kindsProposeTheirDialog()
{
    QFETCH(QString, kind);
    QFETCH(QString, lastName);
    QFETCH(QString, profile);
    QFETCH(int, form);
    QFETCH(QString, title);
    QFETCH(QString, filter);
    QFETCH(QString, start);
    MyFileDialog::getInstance()->setLastRecordSaveName(lastName);
    CurrentMachinePara::getInstance()->currProfile = profile;

    // The answer is empty, so show() reports false, yet the request has been recorded by then and
    // can be checked.
    QVERIFY(!MyFileDialog::getInstance()->show(kind));
    QCOMPARE(dialog.asked.size(), 1);
    const MyFileDialog::Request& request = dialog.asked.first();
    QCOMPARE(int(request.form), form);
    QCOMPARE(request.title, title);
    if (!filter.isEmpty())
        QCOMPARE(request.filter, filter);
    // Repeats on the current printer name the replacements expected in the proposal, so the test
    // does not depend on which machine is selected.
    const QString printer = MachineListModel::getInstance()->getCurrentMachineName().replace(' ', '_').replace('*', '#');
    // The two-argument arg() fills both places in one pass, so a percent sign in the folder path
    // is not expanded again. Rows without %2 take the one-argument form, because arg() warns about
    // an argument that has no place.
    QCOMPARE(request.start, start.contains("%2") ? start.arg(folder.path(), printer) : start.arg(folder.path()));
}

void TestMyFileDialog::unknownKindShowsNothing()
{
    MyFileDialog* files = MyFileDialog::getInstance();
    // Set beforehand to show that the request to save only the selection is dropped even when no
    // dialog comes up; otherwise it would leak into the next save.
    files->saveSelectedOnly = true;
    // Kinds are matched with case: "save" is known, "Save" is not.
    QVERIFY(!files->show("Save"));
    QVERIFY(dialog.asked.isEmpty());
    QVERIFY(!files->saveSelectedOnly);
}

void TestMyFileDialog::cancelDoesNothingButClearsRequests()
{
    MyFileDialog* files = MyFileDialog::getInstance();
    // A leftover path from an earlier save, so that finding it empty afterwards proves the
    // cancelled save cleared it.
    WindowOpPara::getInstance()->saveProjPath = "old.volmirax";
    files->saveSelectedOnly = true;
    QSignalSpy named(files, &MyFileDialog::lastRecordSaveName_Notify);
    QVERIFY(!files->show("save"));
    QVERIFY(!files->saveSelectedOnly);
    QVERIFY(WindowOpPara::getInstance()->saveProjPath.isEmpty());
    // Cancelling must leave the record name alone, so no notification may come.
    QCOMPARE(named.count(), 0);
}

void TestMyFileDialog::saveNameTakesTheFilterSuffix_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("selectedFilter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("foreign suffix") << "model.txt" << "Name(*.vxr)" << "model.vxr";
    QTest::newRow("no suffix") << "model" << "Name(*.vxr)" << "model.vxr";
    QTest::newRow("trailing blanks") << "model.vxr  " << "Name(*.vxr)" << "model.vxr";
    // Only the last suffix is exchanged: .txt goes and .rcd stays as part of the name.
    QTest::newRow("inner suffix kept") << "model.rcd.txt" << "Name(*.vxr)" << "model.rcd.vxr";
    // Text after the last dot counts as a suffix only if it is taken for a file type. Here v2 is
    // not, so .vxr is added and the name does not shrink to my.part.vxr; the date in the next row
    // is kept in the same way.
    QTest::newRow("dotted name") << "my.part.v2" << "Name(*.vxr)" << "my.part.v2.vxr";
    QTest::newRow("date in the name") << "scan 2024.05.01" << "Name(*.vxr)" << "scan 2024.05.01.vxr";
    QTest::newRow("foreign format suffix") << "model.stl" << "Name(*.vxr)" << "model.vxr";
    // This filter names no suffix, so the typed one stays and only the blank at the end goes.
    QTest::newRow("all files") << "model.txt " << "All files (*)" << "model.txt";
    // The typed dot parts the name from the suffix that follows it.
    QTest::newRow("trailing dot") << QString::fromUtf8("Kiesel 石 .") << "Name(*.vxr)"
                                  << QString::fromUtf8("Kiesel 石.vxr");
    QTest::newRow("trailing dots after the suffix") << "model.vxr.." << "Name(*.vxr)" << "model.vxr";
    QTest::newRow("dots inside and one after") << "plate v1.2." << "Name(*.vxr)" << "plate v1.2.vxr";
    QTest::newRow("trailing dot, all files") << "notes." << "All files (*)" << "notes";
    // The suffix is compared without case, so the name is kept as typed and does not become
    // PLATE.VXR.vxr or PLATE.vxr.
    QTest::newRow("upper-case suffix") << "PLATE.VXR" << "Name(*.vxr)" << "PLATE.VXR";
    QTest::newRow("blanks at both ends") << "  model.vxr  " << "Name(*.vxr)" << "model.vxr";
    QTest::newRow("blanks at both ends, no suffix") << "\tmodel " << "Name(*.vxr)" << "model.vxr";
    QTest::newRow("folder typed") << "sub/model" << "Name(*.vxr)" << "sub/model.vxr";
    // Only the part after the last slash may lose its dot; the one in v2.0 belongs to the folder.
    QTest::newRow("dotted folder typed") << "v2.0/model." << "Name(*.vxr)" << "v2.0/model.vxr";
}

void TestMyFileDialog::saveNameTakesTheFilterSuffix()
{
    QFETCH(QString, chosen);
    QFETCH(QString, selectedFilter);
    QFETCH(QString, expected);
    QStringList received;
    MyFileDialog* files = MyFileDialog::getInstance();
    // The action is given the final paths, after the suffix has been settled, so the result can be
    // compared without reading a file back.
    files->setKindAction("save_record_cmd", [&received](const QStringList& paths) { received = paths; });
    // The folder is put in front of the typed text, so leading blanks sit behind the last slash.
    // Trimming the whole path would miss them; the file name itself has to be trimmed.
    dialog.answer = QStringList{folder.filePath(chosen)};
    dialog.selectedFilter = selectedFilter;
    QVERIFY(files->show("save_record_cmd"));
    QCOMPARE(received, QStringList{folder.filePath(expected)});
}

void TestMyFileDialog::nameThatIsOnlyASuffixIsRefused_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::newRow("the suffix") << ".rcd";
    QTest::newRow("the suffix in capitals") << ".RCD";
    QTest::newRow("the suffix between blanks") << " .rcd ";
    // The dot at the end is dropped first, which leaves .rcd and so again no name.
    QTest::newRow("the suffix and a dot") << ".rcd.";
    // Refused although the chosen filter is for .rcd: exchanging the suffix would leave nothing in
    // front of it.
    QTest::newRow("another type's suffix") << ".png";
}

// A name that is only a suffix would be written as a hidden file without a
// name: the box asks for a name, and nothing is written.
void TestMyFileDialog::nameThatIsOnlyASuffixIsRefused()
{
    QFETCH(QString, chosen);
    QStringList received;
    MyFileDialog* files = MyFileDialog::getInstance();
    files->setKindAction("save_record_cmd", [&received](const QStringList& paths) { received = paths; });
    dialog.answer = QStringList{folder.filePath(chosen)};
    dialog.selectedFilter = "Record files (*.rcd)";
    MyMessageDialog* box = MyMessageDialog::getInstance();
    // The box is shared and may still be showing from an earlier test. Hidden first, its being
    // visible later means that this call raised it.
    box->setVisible(false);
    QVERIFY(!files->show("save_record_cmd"));
    QVERIFY(box->getVisible());
    QVERIFY2(box->getMessage().contains(QStringLiteral("Type a name for the file")), qPrintable(box->getMessage()));
    box->accept();
    QVERIFY(received.isEmpty());
}

// A dotted name with a suffix is a name: ".hidden.rcd" is what was asked.
void TestMyFileDialog::hiddenNameWithASuffixIsAName()
{
    QStringList received;
    MyFileDialog* files = MyFileDialog::getInstance();
    files->setKindAction("save_record_cmd", [&received](const QStringList& paths) { received = paths; });
    // Taking off .rcd leaves .hidden, which is not empty, so this name passes where a bare .rcd is
    // refused.
    dialog.answer = QStringList{folder.filePath(".hidden.rcd")};
    dialog.selectedFilter = "Record files (*.rcd)";
    QVERIFY(files->show("save_record_cmd"));
    QCOMPARE(received, QStringList{folder.filePath(".hidden.rcd")});
}

void TestMyFileDialog::existingFileIsReplacedOnlyAfterAYes_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

// The name gets its suffix after the dialog closed, so the dialog could
// not ask about the file that is there: the program asks.
void TestMyFileDialog::existingFileIsReplacedOnlyAfterAYes()
{
    QFETCH(bool, yes);
    touch(folder.filePath("log.rcd"));
    QStringList received;
    MyFileDialog* files = MyFileDialog::getInstance();
    files->setKindAction("save_record_cmd", [&received](const QStringList& paths) { received = paths; });
    // The typed name has no suffix and matches no file; only as log.rcd does it meet the file
    // created above.
    dialog.answer = QStringList{folder.filePath("log")};
    dialog.selectedFilter = "Record (*.rcd)";
    MyMessageDialog* box = MyMessageDialog::getInstance();
    // The result is not checked here, since the save is decided by the answer to the box and not
    // by this call.
    files->show("save_record_cmd");
    QVERIFY(box->getVisible());
    QVERIFY2(box->getMessage().contains(QStringLiteral("already exists")), qPrintable(box->getMessage()));
    // Nothing may be handed on while the question is still open.
    QVERIFY(received.isEmpty());
    if (yes)
        box->accept();
    else
        box->reject();
    // The answer takes effect within accept() or reject(), so no waiting is needed: yes delivers
    // the path with its suffix, no delivers nothing.
    QCOMPARE(received, yes ? QStringList{folder.filePath("log.rcd")} : QStringList());
}

// A folder there is no file to replace: saving over it could only fail
// after the user agreed to replace it.
void TestMyFileDialog::folderOfTheNameIsNotOfferedForReplacing()
{
    QVERIFY(QDir().mkpath(folder.filePath("notes.rcd")));
    QStringList received;
    MyFileDialog* files = MyFileDialog::getInstance();
    files->setKindAction("save_record_cmd", [&received](const QStringList& paths) { received = paths; });
    dialog.answer = QStringList{folder.filePath("notes")};
    dialog.selectedFilter = "Record (*.rcd)";
    MyMessageDialog* box = MyMessageDialog::getInstance();
    box->setVisible(false);
    QVERIFY(!files->show("save_record_cmd"));
    QVERIFY(box->getVisible());
    QVERIFY2(box->getMessage().contains(QStringLiteral("is a folder")), qPrintable(box->getMessage()));
    // Accepting only closes a notice here. Had the box been the replace question, this yes would
    // have delivered the path and the next check would fail.
    box->accept();
    QVERIFY(received.isEmpty());
    QVERIFY(!files->saveSelectedOnly);
}

void TestMyFileDialog::modelLoadStopsAfterSliceFile_data()
{
    QTest::addColumn<QString>("sliceFile");
    QTest::newRow("lower case") << "b.vxr";
    // Opened by the same reader as b.zip, and shown as the one file.
    QTest::newRow("suffix in capitals") << "b.ZIP";
    QTest::newRow("suffix in mixed case") << "b.Svgx";
    // The type is recognised in spite of the blank, but the path keeps it, because the blank is
    // part of the file's real name.
    QTest::newRow("name ending in a blank") << "b.zip ";
}

void TestMyFileDialog::modelLoadStopsAfterSliceFile()
{
    QFETCH(QString, sliceFile);
    // The slice file stands between two models, so the last path tells where loading stopped:
    // c.obj there would mean it went on, a.stl that it stopped too early.
    dialog.answer = QStringList{folder.filePath("a.stl"), folder.filePath(sliceFile), folder.filePath("c.obj")};
    QVERIFY(MyFileDialog::getInstance()->show("load_mesh"));
    QCOMPARE(WindowOpPara::getInstance()->lastFilePath, folder.filePath(sliceFile));
}

void TestMyFileDialog::openDialogOffersPluginFormats()
{
    // Kept so that it can go back in place; the catalog below lives on the stack and must not stay
    // installed after this test.
    PluginCatalogPort* installed = PluginCatalogPort::instance();
    OpenFormatCatalog catalog;
    PluginCatalogPort::install(&catalog);
    CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    const bool support = machine->bPluginSupport;
    machine->bPluginSupport = true;
    MyFileDialog::getInstance()->show("load_mesh"); // nothing chosen
    // Put the flag and the catalog back before checking anything: a failed QCOMPARE returns from
    // the test at once and would leave a pointer to a destroyed catalog installed.
    machine->bPluginSupport = support;
    PluginCatalogPort::install(installed);

    QCOMPARE(dialog.asked.size(), 1);
    // Split into groups so that the plug-in's entry has to be a group of its own; a plain text
    // search could also find it inside another one.
    const QStringList groups = dialog.asked.first().filter.split(QStringLiteral(";;"));
    QVERIFY2(groups.contains(QStringLiteral("Conv(*.qfs)")), qPrintable(dialog.asked.first().filter));
}

// Opening a package asks once, whether it came from the command line or the
// dialog; nothing is installed while the question is open.
void TestMyFileDialog::pluginPackageIsAskedAboutOnce()
{
    MyFileDialog* files = MyFileDialog::getInstance();
    MyMessageDialog* box = MyMessageDialog::getInstance();
    const QString package = folder.filePath("acme.vxPlugin");
    touch(package);
    // Listens from before the first question, so the total at the end covers both ways of opening
    // the package.
    QSignalSpy shown(box, &MyMessageDialog::visible_Notify);
    files->argumentFiles = QStringList{package};
    files->argumentFileGiven = true;
    files->loadFileFromArgument();
    QVERIFY(box->getVisible());
    QVERIFY(box->getMessage().contains(QStringLiteral("acme.vxPlugin")));
    box->reject();

    dialog.answer = QStringList{package};
    // True although the question is still open: the result says that chosen paths were taken up,
    // not that the package was installed.
    QVERIFY(files->show("load_mesh"));
    QVERIFY(box->getVisible());
    box->reject();
    // One question each time, not a second one after the answer.
    QCOMPARE(shown.count(), 2);
}

void TestMyFileDialog::commandLineFiles_data()
{
    QTest::addColumn<bool>("given");
    QTest::addColumn<int>("loads");
    // a.STL and b.Obj count whatever the case of their suffix, and c.txt does not, which makes
    // two.
    QTest::newRow("model suffixes only") << false << 2;
    // With the flag set c.txt is loaded as well, which makes three. The empty argument and
    // missing.stl are left out in both rows.
    QTest::newRow("every existing file") << true << 3;
}

void TestMyFileDialog::commandLineFiles()
{
    QFETCH(bool, given);
    QFETCH(int, loads);
    touch(folder.filePath("a.STL"));
    touch(folder.filePath("b.Obj"));
    touch(folder.filePath("c.txt"));
    MyFileDialog* files = MyFileDialog::getInstance();
    files->argumentFiles = QStringList{folder.filePath("a.STL"), QString(), folder.filePath("b.Obj"), folder.filePath("c.txt"),
                            folder.filePath("missing.stl")};
    files->argumentFileGiven = given;
    // Each file taken up is expected to notify once, so the number of signals stands for the
    // number of loads.
    QSignalSpy opened(WindowOpPara::getInstance(), &WindowOpPara::lastFileFolder_Notify);
    files->loadFileFromArgument();
    QCOMPARE(opened.count(), loads);
}

void TestMyFileDialog::unopenedArgumentsAreTold_data()
{
    QTest::addColumn<bool>("there");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not there") << false << "The file does not exist.";
    QTest::newRow("there, out of reach") << true << "The file cannot be read.";
}

// A name on the command line that names no file gets a word once the
// window is there, as a file that cannot be opened does elsewhere; one box
// for all of them, and only once.
void TestMyFileDialog::unopenedArgumentsAreTold()
{
    QFETCH(bool, there);
    QFETCH(QString, reason);
    touch(folder.filePath("a.stl"));
    MyFileDialog* files = MyFileDialog::getInstance();
    files->argumentFiles = QStringList{folder.filePath("a.stl")};
    // The bool of each pair picks the reason: true gives "cannot be read", false "does not exist".
    // Neither file is on disk in either row, so the text has to come from the flag and not from a
    // new look at the disk.
    files->unopenedArguments = {{folder.filePath("gone part.stl"), there}, {folder.filePath("gone.3mf"), false}};
    MyMessageDialog* box = MyMessageDialog::getInstance();
    box->setVisible(false);
    QSignalSpy opened(WindowOpPara::getInstance(), &WindowOpPara::lastFileFolder_Notify);
    files->loadFileFromArgument();
    QCOMPARE(opened.count(), 1);
    QVERIFY(box->getVisible());
    const QString message = box->getMessage();
    QVERIFY2(message.contains(folder.filePath("gone part.stl") + " could not be opened. " + reason),
             qPrintable(message));
    QVERIFY2(message.contains(folder.filePath("gone.3mf") + " could not be opened. The file does not exist."),
             qPrintable(message));
    // The file that was opened must not be listed among the failures.
    QVERIFY2(!message.contains("a.stl"), qPrintable(message));
    box->accept();
    // Hidden so that a box seen after the second call could only be a new one. None may come, so
    // the first call has to use up the list of unopened arguments.
    box->setVisible(false);
    files->loadFileFromArgument();
    QVERIFY(!box->getVisible());
}

void TestMyFileDialog::pluginFiltersJoinTheFirstGroup()
{
    CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    // The first group gathers all model suffixes and the last one takes any file; the merge treats
    // both differently from those between them.
    const QStringList builtIn{"All(*.stl *.obj)", "STL(*.stl)", "All files(*.*)"};
    machine->bPluginSupport = true;
    // The suffix pattern goes inside the first group's parentheses, and the plug-in's own group
    // goes in front of the last one, so that "All files" still ends the list.
    QCOMPARE(MyFileDialog::mergePluginFilters(builtIn, {"Conv(*.qfs)"}, " *.qfs"),
             QString("All(*.stl *.obj *.qfs);;STL(*.stl);;Conv(*.qfs);;All files(*.*)"));
    // Without built-in groups there is nothing to extend, and the plug-in's group is the whole
    // result.
    QCOMPARE(MyFileDialog::mergePluginFilters({}, {"Conv(*.qfs)"}, " *.qfs"), QString("Conv(*.qfs)"));
    // With plug-in support off the same arguments must have no effect: the built-in groups are
    // only joined.
    machine->bPluginSupport = false;
    QCOMPARE(MyFileDialog::mergePluginFilters(builtIn, {"Conv(*.qfs)"}, " *.qfs"),
             QString("All(*.stl *.obj);;STL(*.stl);;All files(*.*)"));
}

void TestMyFileDialog::lastRecordSaveNameShowsUnsaved()
{
    MyFileDialog* files = MyFileDialog::getInstance();
    // init() left the name empty, which the property reads as untitled; the star marks unsaved
    // work.
    QCOMPARE(files->property("lastRecordSaveName").toString(), QString("untitled*"));
    QSignalSpy named(files, &MyFileDialog::lastRecordSaveName_Notify);
    files->setProperty("lastRecordSaveName", "part");
    // The star is added on reading: "part" was written without one and comes back as "part*".
    QCOMPARE(files->property("lastRecordSaveName").toString(), QString("part*"));
    files->setLastRecordSaveName("part");
    // The second write carried the same name and still has to notify.
    QCOMPARE(named.count(), 2);
}

void TestMyFileDialog::patternFileGoesToTheSlicer_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("grey/length text") << "stripes.txt" << QByteArray("200/10,100/5") << true;
    // Bears only a GIF signature, and .gif is not among the picture types the dialog offers for
    // patterns.
    QTest::newRow("picture of another kind") << "stripes.gif" << QByteArray("GIF89a") << false;
}

// A chosen pattern file becomes the slicer's layer pattern; one it cannot
// read is named in an error and leaves no pattern.
void TestMyFileDialog::patternFileGoesToTheSlicer()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, loaded);
    const QString path = folder.filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closed before show(), since the text could otherwise still sit in the write buffer when the
    // pattern is read.
    file.close();
    SlicerJob* slicer = SlicerJob::getInstance();
    slicer->setRunParameters(0.1f, 1e9f, 20, 4);
    MyMessageDialog* box = MyMessageDialog::getInstance();
    dialog.answer = QStringList{path};
    // True in both rows: it says that a file was chosen and handed on, not that it could be read.
    // Success shows only in the slicer's pattern and the box.
    QVERIFY(MyFileDialog::getInstance()->show("load_pattern_file"));
    QCOMPARE(dialog.asked.size(), 1);
    QCOMPARE(bool(slicer->activeLayerPattern()), loaded);
    // Earlier tests' loads may still be reporting; only a message naming
    // this file is ours.
    const bool named = box->getVisible() && box->getMessage().contains(name);
    // Checks both ways: an unreadable file has to be named, and a good one must not be.
    QVERIFY2(named == !loaded, qPrintable(box->getMessage()));
    if (named)
        box->reject();
}

void TestMyFileDialog::projectSaveFollowsOnlyAWrittenProject_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<int>("resets");
    // resets counts new projects started, which takes both a kind that asks for one and a file
    // that was written. The unwritable rows therefore expect 0 for either kind.
    QTest::newRow("save") << "save_proj" << true << 0;
    QTest::newRow("unwritable save") << "save_proj" << false << 0;
    QTest::newRow("unwritable save, the other kind") << "save" << false << 0;
    QTest::newRow("save and start anew") << "save_proj_and_create_new" << true << 1;
    QTest::newRow("unwritable, start anew") << "save_proj_and_create_new" << false << 0;
}

// The follow-up of a project save (counting it saved, starting a new
// project) comes with the save's outcome, on the GUI thread, and only for a
// project that was written. Only a written project's path is remembered as
// the plate's file, and the next save asks where again.
void TestMyFileDialog::projectSaveFollowsOnlyAWrittenProject()
{
    QFETCH(QString, kind);
    QFETCH(bool, writable);
    QFETCH(int, resets);
    // A plain file where the project's folder would be: nothing goes there.
    QFile blocker(folder.filePath("not-a-folder"));
    // A path below a plain file cannot be created whatever rights the user has, so the save fails
    // even for an administrator, where a read-only folder might not stop it.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = writable ? folder.filePath(kind + ".volmirax") : folder.filePath("not-a-folder/p.volmirax");
    dialog.answer = QStringList{path};
    const QString earlier = folder.filePath("earlier.volmirax");
    // A known old path tells the three outcomes apart later: replaced by the new one, emptied, or
    // left as it was.
    WindowOpPara::getInstance()->saveProjPath = earlier;
    ModelListPort* installed = ModelListPort::instance();
    RecordingModelList list;
    // Installed before show(), so that the follow-up reaches the recorder and the real scene is
    // not emptied.
    ModelListPort::install(&list);
    QVERIFY(MyFileDialog::getInstance()->show(kind));
    const bool settled = QTest::qWaitFor([] { return JobSequence::getInstance()->isIdle(); }, kPatientWaitMs);
    // The jobs can be idle while their outcome is still queued for this thread. Deliver it now,
    // while the recorder is installed; later it would go to the real list.
    QCoreApplication::sendPostedEvents();
    // Put back before the first check, because a failed one returns at once and the recorder lives
    // on the stack.
    ModelListPort::install(installed);
    QVERIFY(settled);
    QCOMPARE(QFile::exists(path), writable);
    QCOMPARE(list.saved, writable ? 1 : 0);
    QCOMPARE(list.resets, resets);
    // The plain save kinds forget the earlier path at the start and store the new one only on
    // success, so a failure leaves it empty. Saving before a new project leaves the earlier path
    // untouched.
    const bool remembers = kind == QLatin1String("save_proj") || kind == QLatin1String("save");
    const QString remembered = remembers ? (writable ? path : QString()) : earlier;
    QCOMPARE(WindowOpPara::getInstance()->saveProjPath, remembered);
    MyMessageDialog::getInstance()->setVisible(false);
    // An empty answer cancels the second dialog, so that only its being asked for matters.
    dialog.answer.clear();
    QVERIFY(!MyFileDialog::getInstance()->show(QStringLiteral("save_proj")));
    // One request from the first save and one from the second: the later save opened the dialog
    // again and did not write straight to the remembered path.
    QCOMPARE(dialog.asked.size(), 2);
}

QTEST_MAIN(TestMyFileDialog)
#include "tst_MyFileDialog.moc"

void TestMyFileDialog::settingsImportsAreAnnounced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("mode");
    // filter: 0 none, 1 the profile keys, 2 the weight support keys.
    QTest::newRow("printer profiles, each file") << "import_machine_cfg" << QStringList{"a.cfg", "b.cfg"} << 1
                                                  << "add_new_profile";
    // Two files are chosen, but only all.cfg may be announced, since these settings replace each
    // other as a whole.
    QTest::newRow("everything, the first file") << "import_all_cfg" << QStringList{"all.cfg", "more.cfg"} << 0
                                                 << "";
    QTest::newRow("weight supports") << "import_weight_support_cfg" << QStringList{"weight.cfg"} << 2 << "";
}

// The dialog only announces a settings import; the file service above takes it.
void TestMyFileDialog::settingsImportsAreAnnounced()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, chosen);
    QFETCH(int, filter);
    QFETCH(QString, mode);
    // The filter column is the index into this array. The addresses are compared, so the signal
    // has to carry the singleton's own table and an equal copy would not do; nullptr means no key
    // filter.
    const QHash<QString, int>* filters[] = {nullptr, &CurrentMachinePara::getInstance()->profileParaKeys,
                                            &SupportPara::getInstance()->weightConfKeys};
    QStringList paths;
    for (const QString& name : chosen) {
        paths << folder.filePath(name);
        touch(paths.last());
    }
    dialog.answer = paths;
    QStringList announced;
    // Sender and receiver live in the same thread, so the lambda runs inside show() and the list
    // is complete when that returns.
    const QMetaObject::Connection heard = connect(
        UserFileRequests::getInstance(), &UserFileRequests::machineConfigImportRequested, this,
        [&](const QString& path, const QHash<QString, int>* keys, const QString& given) {
            announced << path;
            // A failed QCOMPARE leaves only the lambda. The failure is recorded, but the test
            // itself runs on to the disconnect.
            QCOMPARE(keys, filters[filter]);
            QCOMPARE(given, mode);
        });
    MyFileDialog::getInstance()->show(kind);
    // The lambda refers to local variables, so the connection must end before they do; a later
    // test's import would otherwise write into dead ones.
    disconnect(heard);
    const bool eachFile = kind == QLatin1String("import_machine_cfg");
    // Printer profiles are announced file by file in the chosen order: a.cfg, then b.cfg. The
    // other kinds announce the first path only.
    QCOMPARE(announced, eachFile ? paths : QStringList{paths.first()});
}
