/*
 * Drives the running program through its windows to check which printers can be added, which files
 * are written for them and what happens to a slice when the printer changes. A test makes a
 * printer current, gets the plate sliced for it, presses the export button and then looks at the
 * file, the message box and the view mode. The save dialog is replaced through the dialogRunner
 * hook, either by a fixed answer or by the program's widget dialog, which a timer operates by key
 * and mouse. One program instance serves all tests, so the current printer, the slice and the view
 * mode carry over from row to row, and the helpers bring them to a known state before they act.
 */
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

#include "common/ProgramUnderTest.h"
#include "io/MyFileDialog.h"
#include "scene/QmlSignalProxy.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "settings/MachineListModel.h"
#include "settings/VendorListModel.h"
#include "slicer/SliceResult.h"
#include "slicer/SlicerJob.h"
#include "ui/MyMessageDialog.h"
#include "view/WindowOpPara.h"

#include <algorithm>
#include <memory>

#include <sys/mount.h>
#include <sys/stat.h>

namespace {
// A user at the program's own save dialog: picks the filter, types each
// entry over the name field's text and confirms it with Return or with the
// Save button. An entry that names a folder takes the dialog there.
struct DialogUse
{
    // Must equal the text of an entry in the dialog's type list, letter for letter, as it is
    // looked up with an exact match.
    QString filter;
    // Typed in this order, each one confirmed before the next: "inner" and then "NAME" enters the
    // folder and saves there.
    QStringList entries;
    bool withReturn = true;
    // What happened, for the test to check.
    bool filterFound = false;
    // Set when the dialog was still visible after the last entry and had to be rejected. A filter
    // that was not found leads here too, since nothing is typed then.
    bool stayedOpen = false;
};

// A folder holding one file, into which nothing can be written, not even by
// root: a file system of its own mounted read-only, or, where mounting is not
// allowed, a folder without write permission.
class ReadOnlyFolder
{
public:
    // The order matters: mount, write the file, take the write permission away, then probe. A
    // return on the way leaves ready_ false, and the destructor still undoes what was done.
    ReadOnlyFolder(const QString& fileName, const QByteArray& content)
    {
        const QByteArray at = QFile::encodeName(folder_.path());
        // Mounting needs privileges, so failure is an expected outcome and selects the permission
        // fallback. It comes before the file is written because a mount hides what the directory
        // held until then.
        mounted_ = ::mount("tmpfs", at.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16m") == 0;
        QFile file(filePath(fileName));
        // A short write counts as a failure as well: the test later compares the file with the
        // full content.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return;
        // Closing flushes the content, and a file system cannot be remounted read-only while a
        // file on it is open for writing.
        file.close();
        // A remount replaces the mount's flags, so the first ones are repeated beside the
        // read-only flag. Without a mount, mode 0555 leaves the folder readable but closed to new
        // files.
        if (mounted_)
            ::mount("tmpfs", at.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr);
        else
            ::chmod(at.constData(), 0555);
        // Tries what the folder has to refuse. Root ignores permission bits, so as root without a
        // mount the probe opens and ready_ stays false, which lets the test skip its read-only
        // rows.
        QFile probe(filePath(QStringLiteral("probe")));
        ready_ = !probe.open(QIODevice::WriteOnly);
    }
    // Runs before folder_ is destroyed, so the temporary directory is unmounted or writable again
    // when QTemporaryDir removes it. The detaching unmount also works while something still has
    // the folder in use.
    ~ReadOnlyFolder()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(folder_.path()).constData(), MNT_DETACH);
        else
            ::chmod(QFile::encodeName(folder_.path()).constData(), 0755);
    }
    // A copy would unmount or reopen the same folder a second time.
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool ready() const { return ready_; }
    QString path() const { return folder_.path(); }
    QString filePath(const QString& name) const { return folder_.filePath(name); }

private:
    QTemporaryDir folder_;
    // Tells the destructor which of the two ways has to be undone.
    bool mounted_ = false;
    // True only when the file was written in full and a new file was then refused.
    bool ready_ = false;
};

} // namespace

// The printers of the catalogue as a user takes them: Add… offers only
// printers that load, each of them is added, sliced and exported in every
// format its dialog offers, and each file opens again with the layers it
// was given. A printer that cannot load leaves the current one in place,
// and a typed suffix decides the format or is refused, whatever the printer.
// Typed into the program's own save dialog, a name is written as typed, with
// the chosen filter's suffix where it has none. Another printer taken after
// slicing, or the same one added again, is sliced for before anything is
// written.
class TestPrinterCatalogueWindow : public QObject
{
    Q_OBJECT
private slots:
    // QTest calls initTestCase first, cleanupTestCase last and the slots between them in the order
    // they are declared here. A slot ending in _data fills the rows of the test it is named after.
    void initTestCase();
    void cleanupTestCase();
    void catalogueOffersOnlyPrintersThatLoad();
    void everyOfferedPrinterWritesItsFormats_data();
    void everyOfferedPrinterWritesItsFormats();
    void printerWithoutDefinitionLeavesTheCurrentOne();
    void typedSuffixChoosesOrIsRefused_data();
    void typedSuffixChoosesOrIsRefused();
    void gooExportProgressMoves();
    void typedNameIsWrittenAsTyped_data();
    void typedNameIsWrittenAsTyped();
    void typedNameOfAnUntouchableFile_data();
    void typedNameOfAnUntouchableFile();
    void changedPrinterIsSlicedAgain_data();
    void changedPrinterIsSlicedAgain();

private:
    // A failed check inside one of these helpers returns from the helper alone; the test that
    // called it goes on to its next statement.
    void addThroughDialog_(const QString& name);
    void useSlicedPrinter_(const QString& type);
    void exportAs_(const QString& path, const QString& filter);
    void exportThroughDialog_(const std::shared_ptr<DialogUse>& use);
    void backToThePlate_();
    void choosePrinterInTheCombo_(const QString& name);
    void closeErrorBox_(const QString& shotName);
    static QStringList suffixesOf_(const QString& filters);

    ProgramUnderTest program;
    // What the program asked of the save dialog at the latest export. Both dialog runners store
    // it, and the tests read the offered filters and the proposed name from it.
    MyFileDialog::Request lastRequest;
    // Counts up through all tests and rows, so files, folders and most screenshots get names that
    // no earlier row has used.
    int exportNumber = 0;
};

namespace {

// Finds the button by its role, not by its label, which depends on the language and on the
// dialog's mode. Null when the dialog has no button box or no accepting button.
QAbstractButton* acceptButtonOf(QFileDialog* dialog)
{
    auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!box)
        return nullptr;
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
            return button;
    return nullptr;
}

// Works on the child widgets by the object names Qt gives them in its own file dialog; a native
// dialog has no such children. The findings go into the DialogUse, since a failed check in here
// could not end the test.
void actInDialog(QFileDialog* dialog, DialogUse* use)
{
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QAbstractButton* save = acceptButtonOf(dialog);
    // -1 for a missing type list as well as for a filter that is not in it. Either way nothing is
    // typed and the dialog is rejected below.
    const int wanted = types ? types->findText(use->filter) : -1;
    use->filterFound = wanted >= 0;
    if (name && save && use->filterFound) {
        // From the top of the list, a key press a row.
        QTest::keyClick(types, Qt::Key_Home);
        // For row 2 this is Home and then Down twice. Key presses make the combo box report a
        // choice by the user, which setting its index from code does not do.
        for (int i = 0; i < wanted; ++i)
            QTest::keyClick(types, Qt::Key_Down);
        // The widgets are looked up once and reused for every entry, because a folder entry keeps
        // the same dialog open.
        for (const QString& entry : qAsConst(use->entries)) {
            // Selects the proposed name, or what the previous entry left in the field, so that the
            // typing replaces it.
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            ProgramUnderTest::typeText(name, entry);
            if (use->withReturn)
                QTest::keyClick(name, Qt::Key_Return);
            else
                QTest::mouseClick(save, Qt::LeftButton);
        }
    }
    // A dialog that did not take the last entry would hold the test for good.
    if (dialog->isVisible()) {
        use->stayedOpen = true;
        // Ends the dialog's modal loop, so that runWidgetDialog returns and the test can report
        // the failure.
        dialog->reject();
    }
}

// Shows the real dialog and has it operated from inside its own event loop. The timer has to be
// running before runWidgetDialog is called, as that call comes back only with the dialog's answer.
MyFileDialog::Answer useSaveDialog(const MyFileDialog::Request& request, DialogUse* use)
{
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&poll, use] {
        // Until the dialog is up, the active modal widget is null or something else, and the next
        // tick looks again.
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before the dialog is touched, so that a tick arriving during the typing cannot
        // operate it a second time.
        poll.stop();
        actInDialog(dialog, use);
    });
    poll.start();
    return MyFileDialog::runWidgetDialog(request);
}

// The format a written file is in, by its first bytes.
QString formatOfContent(const QString& path)
{
    QFile file(path);
    // A missing file gives an empty string, which matches none of the formats the tests expect.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray head = file.read(16);
    // The signature of a zip archive's first local file header. An archive without entries starts
    // differently and would count as "other".
    if (head.startsWith("PK\x03\x04"))
        return QStringLiteral("zip");
    if (head.startsWith("V3.0"))
        return QStringLiteral("goo");
    // The .cxdlp and .vxr files end up here, so their rows expect "other". For them the file's
    // name is what tells the format.
    return QStringLiteral("other");
}

} // namespace

void TestPrinterCatalogueWindow::initTestCase()
{
    // A 1 mm cube: a few layers, whatever the printer's resolution.
    QFile sample(QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl"));
    QVERIFY(sample.open(QIODevice::ReadOnly));
    // Replaces the digits wherever they occur in the text, so a coordinate of 10 becomes 1. This
    // works on a text STL only; in a binary one it would damage the data.
    const QString cube = QString::fromLatin1(sample.readAll()).replace(QStringLiteral("10"), QStringLiteral("1"));
    // The file's base name comes back later: the exports are expected to propose "_cube".
    const QString path = program.homePath("cube.stl");
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(cube.toLatin1());
    // Flushes the cube to disk before the program is started with its path.
    out.close();
    QVERIFY(program.start({path}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
}

void TestPrinterCatalogueWindow::cleanupTestCase()
{
    program.shutdown();
}

// Takes the suffixes out of a file dialog filter: "Zip image(*.zip);;Elegoo slicer(*.goo)" gives
// zip and goo, in that order. Only a single lower-case pattern in its parentheses is recognised;
// anything else is passed over without an error.
QStringList TestPrinterCatalogueWindow::suffixesOf_(const QString& filters)
{
    static const QRegularExpression pattern(QStringLiteral("\\(\\*\\.([a-z0-9]+)\\)"));
    QStringList suffixes;
    for (QRegularExpressionMatchIterator it = pattern.globalMatch(filters); it.hasNext();)
        suffixes << it.next().captured(1);
    return suffixes;
}

// Adds a printer as a user does, through the catalogue dialog. The name is compared with the
// catalogue's name column, so callers that pass a machine type rely on the two being the same
// text.
void TestPrinterCatalogueWindow::addThroughDialog_(const QString& name)
{
    QVERIFY(program.waitProgressGone());
    program.click(program.item("addPrinterButton"));
    QObject* dialog = program.object("addPrinterDialog");
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    // Holds catalogue row numbers, while the dialog's list counts only the offered ones. With
    // offered rows 0, 3 and 5, the printer in catalogue row 3 stands at position 1 of the list.
    const QVariantList offered = VendorListModel::getInstance()->getOfferedRows();
    int position = -1;
    for (int i = 0; i < offered.size() && position < 0; ++i)
        if (VendorListModel::getInstance()->name(offered.at(i).toInt()) == name)
            position = i;
    QVERIFY2(position >= 0, qPrintable(name + " is not offered"));
    QQuickItem* list = program.item("printerCatalogue");
    QVERIFY(list);
    // The list has to hold its rows before it can be scrolled to one of them.
    QTRY_COMPARE(list->property("count").toInt(), offered.size());
    // A list view creates items only for the rows near its visible part, so a printer further down
    // has no item to click until the list is scrolled there.
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, position), Q_ARG(int, 1 /* ListView.Center */));
    QQuickItem* row = nullptr;
    // Looked up anew on every try, because the row's item may appear only some time after the
    // scrolling.
    QTRY_VERIFY((row = program.item("catalogueRow:" + name)) && row->isVisible());
    program.click(row);
    // The choice has to have arrived before it is confirmed.
    QTRY_VERIFY(row->property("highlighted").toBool());
    program.click(program.item("addPrinterConfirm"));
    // A popup stops being opened when its closing starts but stays visible until the closing ends.
    // Waiting for the latter keeps it from covering the next click.
    QTRY_VERIFY(!dialog->property("visible").toBool());
}

// The printer of the type is current and the plate is sliced for it.
void TestPrinterCatalogueWindow::useSlicedPrinter_(const QString& type)
{
    CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    // A printer that is already current is not added again: that would put a second entry in the
    // list and drop a slice that can still be used.
    if (machine->machineType != type) {
        backToThePlate_();
        addThroughDialog_(type);
        QTRY_COMPARE(machine->machineType, type);
    }
    // A valid slice alone is not enough, as the export button is used from the preview. After Back
    // the slice may still be valid while the mode is "model", and then the plate is sliced again
    // to get there.
    if (WindowOpPara::getInstance()->uiMode != QLatin1String("preview") || !SlicerJob::getInstance()->sliceDataValid) {
        backToThePlate_();
        QVERIFY(program.waitIdle());
        program.slice();
    }
    QVERIFY(program.waitIdle(kWindowWaitMs));
}

// Answers the next save dialog with this path and filter without showing one, then presses export.
// The path's suffix may contradict the filter on purpose. It does not wait for the file; that is
// left to the caller.
void TestPrinterCatalogueWindow::exportAs_(const QString& path, const QString& filter)
{
    MyFileDialog::getInstance()->dialogRunner = [this, path, filter](const MyFileDialog::Request& request) {
        lastRequest = request;
        return MyFileDialog::Answer{{path}, filter};
    };
    // An earlier job's progress has to be gone before the button is pressed.
    QVERIFY(program.waitProgressGone(kWindowWaitMs));
    program.click(program.item("exportButton"));
}

// Exports through the visible dialog. The use is shared because the runner stays installed after
// this function returns and keeps its own hold on it.
void TestPrinterCatalogueWindow::exportThroughDialog_(const std::shared_ptr<DialogUse>& use)
{
    MyFileDialog::getInstance()->dialogRunner = [this, use](const MyFileDialog::Request& request) {
        lastRequest = request;
        return useSaveDialog(request, use.get());
    };
    QVERIFY(program.waitProgressGone(kWindowWaitMs));
    // A message left from an earlier step would otherwise be taken for a result of this export.
    QVERIFY2(!MyMessageDialog::getInstance()->getVisible(), qPrintable(MyMessageDialog::getInstance()->getMessage()));
    // The dialog is opened and answered within this click, so the use is filled in when the next
    // line reads it.
    program.click(program.item("exportButton"));
    // Checked before stayedOpen, which a missing filter sets as well, so that the failure names
    // its real cause.
    QVERIFY2(use->filterFound, qPrintable(use->filter + " is not among " + lastRequest.filter));
    QVERIFY2(!use->stayedOpen, qPrintable(use->entries.join(' ')));
}

// Does nothing outside the preview, so it can be called in either mode.
void TestPrinterCatalogueWindow::backToThePlate_()
{
    if (WindowOpPara::getInstance()->uiMode != QLatin1String("preview"))
        return;
    QVERIFY(program.waitProgressGone());
    program.click(program.item("backButton"));
    QTRY_COMPARE(WindowOpPara::getInstance()->uiMode, QStringLiteral("model"));
}

// Opens the printer list of the plate's bar and clicks the printer's entry.
void TestPrinterCatalogueWindow::choosePrinterInTheCombo_(const QString& name)
{
    QQuickItem* combo = program.item("printerCombo");
    QVERIFY(combo);
    // The combo box may be disabled while the program is busy, and a click would then be lost.
    QTRY_VERIFY(combo->isEnabled());
    program.click(combo);
    auto* popup = combo->property("popup").value<QObject*>();
    QVERIFY(popup);
    QTRY_VERIFY(popup->property("opened").toBool());
    auto* list = popup->property("contentItem").value<QQuickItem*>();
    QVERIFY(list);
    int row = -1;
    const QList<MachineListItem>& printers = MachineListModel::getInstance()->items();
    // The position in the model serves as the row in the popup's list. The first printer of that
    // name is taken.
    for (int i = 0; i < printers.size() && row < 0; ++i)
        if (printers.at(i).machineName == name)
            row = i;
    QVERIFY2(row >= 0, qPrintable(name));
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 1 /* ListView.Center */));
    QQuickItem* entry = nullptr;
    // Each try lets a frame pass first, giving the list time to create the items around the new
    // position, and then searches them afresh. An item that exists but is hidden is not accepted,
    // since it could not be clicked.
    QTRY_VERIFY(program.frames(1) && (entry = [&]() -> QQuickItem* {
                    auto* content = list->property("contentItem").value<QQuickItem*>();
                    for (QQuickItem* child : content ? content->childItems() : QList<QQuickItem*>())
                        if (child->property("text").toString() == name && child->isVisible())
                            return child;
                    return nullptr;
                }()));
    program.click(entry);
    // Compared by name, not by type, because the list can hold several printers of one type.
    QTRY_COMPARE(MachineListModel::getInstance()->getCurrentMachineName(), name);
}

// Takes a picture of the open message box and dismisses it with its yes button. The box is a
// window of its own, so its exposure and frames are waited for separately from the main window's.
void TestPrinterCatalogueWindow::closeErrorBox_(const QString& shotName)
{
    MyMessageDialog* box = MyMessageDialog::getInstance();
    auto* boxWindow = program.window()->findChild<QQuickWindow*>(QStringLiteral("messageBox"));
    QVERIFY(boxWindow);
    QVERIFY(QTest::qWaitForWindowExposed(boxWindow, kPatientWaitMs));
    QVERIFY(ProgramUnderTest::framesOf(boxWindow, 2));
    program.shot(shotName, boxWindow);
    program.click(ProgramUnderTest::findInTree(boxWindow->contentItem(), "messageYes"));
    QTRY_VERIFY(!box->getVisible());
}

void TestPrinterCatalogueWindow::catalogueOffersOnlyPrintersThatLoad()
{
    const VendorListModel* catalogue = VendorListModel::getInstance();
    QStringList offered;
    for (const QVariant& row : catalogue->getOfferedRows())
        offered << catalogue->name(row.toInt());
    // Checks both directions: a printer with a definition that is left out fails just like one
    // without a definition that is offered.
    for (const VendorMachineItem& row : catalogue->items())
        QCOMPARE(offered.contains(row.name), ConfigSet::getInstance()->findMachineConfByType(row.machineType) != nullptr);
    // The cxdlp printers are there to be added.
    for (const char* type : {"CREALITY LD-002H", "ZIDUV-ONE", "ZIDUV-ONE PRO", "ZIDUV-ONE PLUS", "ZIDUV-LITE",
                             "ZIDUV-MAGE", "ZIDUV-MAGE PRO", "Default"})
        QVERIFY2(offered.contains(QLatin1String(type)), type);
    program.click(program.item("addPrinterButton"));
    QObject* dialog = program.object("addPrinterDialog");
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    QQuickItem* list = program.item("printerCatalogue");
    QVERIFY(list);
    // The dialog has to show as many rows as the model offers, not the whole catalogue.
    QTRY_COMPARE(list->property("count").toInt(), offered.size());
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("printer-catalogue.png"));
    // Closed without a choice, so the current printer stays the same for the tests that follow.
    QMetaObject::invokeMethod(dialog, "close");
    QTRY_VERIFY(!dialog->property("visible").toBool());
}

// Reads the catalogue of the running program, which is there because QTest asks for the rows after
// initTestCase. A printer added to the catalogue gets its row without a change here.
void TestPrinterCatalogueWindow::everyOfferedPrinterWritesItsFormats_data()
{
    QTest::addColumn<QString>("type");
    const VendorListModel* catalogue = VendorListModel::getInstance();
    for (const QVariant& row : catalogue->getOfferedRows())
        QTest::newRow(qPrintable(catalogue->name(row.toInt()))) << catalogue->type(row.toInt());
}

void TestPrinterCatalogueWindow::everyOfferedPrinterWritesItsFormats()
{
    QFETCH(QString, type);
    backToThePlate_();
    // Added even if the type is current already, because the adding itself is under test.
    addThroughDialog_(type);
    QTRY_COMPARE(CurrentMachinePara::getInstance()->machineType, type);
    QVERIFY(!MyMessageDialog::getInstance()->getVisible());
    QVERIFY(CurrentMachinePara::getInstance()->machineWidth > 0);
    // The printer is current by now, so this only slices and waits.
    useSlicedPrinter_(type);
    // The count each written file has to show when it is opened again.
    const int layers = SlicerJob::getInstance()->layerCount();
    QVERIFY(layers > 0);

    const QString filters = MyFileDialog::getInstance()->exportFilter();
    // Every format the printer's definition names is offered, not only
    // its first.
    const QStringList offered = suffixesOf_(filters);
    // The definition holds a list of filters; joined with ";;" it has the form of a dialog filter
    // and can be read the same way.
    const QStringList named = suffixesOf_(CurrentMachinePara::getInstance()->defaultSlicerExport.join(QStringLiteral(";;")));
    QVERIFY(!named.isEmpty());
    for (const QString& suffix : named)
        QVERIFY2(offered.contains(suffix), qPrintable(suffix + " is not offered in " + filters));
    QStringList written;
    // Each filter is exported with its own suffix, so name and filter agree here. Mismatches are
    // the subject of typedSuffixChoosesOrIsRefused.
    for (const QString& filter : filters.split(QStringLiteral(";;"))) {
        for (const QString& suffix : suffixesOf_(filter)) {
            const QString path = program.homePath(QStringLiteral("printer%1.%2").arg(++exportNumber).arg(suffix));
            exportAs_(path, filter);
            QVERIFY(program.waitProgressGone(kWindowWaitMs));
            // Checked before the file's size, so that a refused export fails with the program's
            // own message.
            QVERIFY2(!MyMessageDialog::getInstance()->getVisible(),
                     qPrintable(suffix + ": " + MyMessageDialog::getInstance()->getMessage()));
            QVERIFY2(QFileInfo(path).size() > 0, qPrintable(path));
            written << path;
        }
    }
    QVERIFY(!written.isEmpty());
    // The proposed name is the opened model's, with the export naming's
    // leading underscore.
    QVERIFY2(QFileInfo(lastRequest.start).completeBaseName() == QLatin1String("_cube"), qPrintable(lastRequest.start));
    program.shot(QStringLiteral("catalogue-export-%1.png").arg(exportNumber));

    // Each file opens again through the program, with the layers it got.
    for (const QString& path : qAsConst(written)) {
        // Needed before every file: if the preview of the previous one were still up, the wait for
        // "preview" below would pass at once.
        backToThePlate_();
        ProgramUnderTest::answerFileDialogWith(path);
        program.click(program.item("openButton"));
        QTRY_VERIFY(WindowOpPara::getInstance()->uiMode == QLatin1String("preview"));
        QVERIFY(program.waitIdle(kWindowWaitMs));
        QVERIFY2(!MyMessageDialog::getInstance()->getVisible(), qPrintable(MyMessageDialog::getInstance()->getMessage()));
        QTRY_COMPARE(QmlSignalProxy::getInstance()->getModelTotalLayer(), layers);
    }
    backToThePlate_();
}

// As the command line or a plug-in asks for it: a printer whose definition
// is missing is not added, and the plate stays the current printer's.
void TestPrinterCatalogueWindow::printerWithoutDefinitionLeavesTheCurrentOne()
{
    // The values are noted before the attempt and compared after it, so a printer taken over only
    // in part would show.
    backToThePlate_();
    MachineListModel* printers = MachineListModel::getInstance();
    CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    const QString name = printers->getCurrentMachineName();
    const QString type = machine->machineType;
    const double width = machine->machineWidth;
    const int count = printers->rowCount();
    // The test means something only while this type has no definition.
    QVERIFY(!ConfigSet::getInstance()->findMachineConfByType("ZIDUV-RAY"));
    // Called on the model directly, because the dialog offers no printer without a definition.
    printers->addNewMachine("ZIDUV-RAY", "ZIDUV-RAY", QString(), 0);
    QTRY_VERIFY(MyMessageDialog::getInstance()->getVisible());
    QCOMPARE(MyMessageDialog::getInstance()->getMessage(), QStringLiteral("Unknown machine type:ZIDUV-RAY"));
    closeErrorBox_(QStringLiteral("printer-without-definition.png"));
    QCOMPARE(printers->rowCount(), count);
    QCOMPARE(printers->getCurrentMachineName(), name);
    QCOMPARE(machine->machineType, type);
    QCOMPARE(machine->machineWidth, width);
    // The plate's bar has to keep showing the old name too, not only the model.
    QQuickItem* combo = program.item("printerCombo");
    QVERIFY(combo);
    QCOMPARE(combo->property("displayText").toString(), name);
}

void TestPrinterCatalogueWindow::typedSuffixChoosesOrIsRefused_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    // The typed suffix counts, not the filter: "zip" under the .vxr filter is written, while "goo"
    // for the Default printer is refused because that printer does not offer it.
    QTest::addColumn<bool>("written");
    QTest::newRow("Default, goo") << "Default" << "goo" << "VOLMIRAX slicer(*.vxr)" << false;
    QTest::newRow("Default, cxdlp") << "Default" << "CXDLP" << "Zip image(*.zip)" << false;
    QTest::newRow("Default, zip") << "Default" << "zip" << "VOLMIRAX slicer(*.vxr)" << true;
    QTest::newRow("goo printer, goo") << "ELEGOO MARS 3" << "goo" << "Zip image(*.zip)" << true;
    QTest::newRow("goo printer, cxdlp") << "ELEGOO MARS 3" << "cxdlp" << "Elegoo slicer(*.goo)" << false;
    QTest::newRow("goo printer, stl") << "ELEGOO MARS 3" << "stl" << "Elegoo slicer(*.goo)" << false;
    QTest::newRow("cxdlp printer, cxdlp") << "ZIDUV-ONE" << "cxdlp" << "Zip image(*.zip)" << true;
    QTest::newRow("cxdlp printer, goo") << "ZIDUV-ONE" << "goo" << "Creality slicer(*.cxdlp)" << false;
    QTest::newRow("other printer, goo") << "CREALITY LD-002H" << "goo" << "VOLMIRAX slicer(*.vxr)" << false;
}

void TestPrinterCatalogueWindow::typedSuffixChoosesOrIsRefused()
{
    QFETCH(QString, type);
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(bool, written);
    useSlicedPrinter_(type);
    // The number gives each row a base name of its own, by which the folder is searched for stray
    // files at the end.
    const QString base = QStringLiteral("typed%1").arg(++exportNumber);
    const QString path = program.homePath(base + '.' + typed);
    exportAs_(path, filter);
    // What the dialog was really given, to be compared with what the current printer offers.
    QStringList offered = suffixesOf_(lastRequest.filter);
    QStringList printerFormats = suffixesOf_(MyFileDialog::getInstance()->exportFilter());
    // The last written format comes first: the set is what counts.
    offered.sort();
    printerFormats.sort();
    QCOMPARE(offered, printerFormats);
    if (written) {
        QTRY_VERIFY(QFileInfo(path).size() > 0);
        QVERIFY(program.waitIdle(kWindowWaitMs));
        QVERIFY(!MyMessageDialog::getInstance()->getVisible());
    } else {
        MyMessageDialog* box = MyMessageDialog::getInstance();
        QTRY_VERIFY(box->getVisible());
        const QString message = box->getMessage();
        // The message names the suffix in lower case, so a typed "CXDLP" is looked for as
        // ".cxdlp". It also has to list every format that could have been chosen.
        QVERIFY2(message.contains('.' + typed.toLower()), qPrintable(message));
        for (const QString& suffix : offered)
            QVERIFY2(message.contains("*." + suffix), qPrintable(message));
        closeErrorBox_(QStringLiteral("typed-suffix-refused-%1.png").arg(exportNumber));
        QVERIFY(program.waitIdle());
    }
    // Never a file under another name.
    QStringList others = QDir(program.homePath(QString())).entryList({base + ".*"}, QDir::Files);
    // The typed name itself is not a stray; anything else, such as typed7.goo.zip beside
    // typed7.goo, is. The dot in the pattern keeps typed1 from matching typed12.zip.
    others.removeAll(QFileInfo(path).fileName());
    QVERIFY2(others.isEmpty(), qPrintable(others.join(' ')));
    // The proposed name is the model's, as it stands.
    // The proposed name is the opened model's, with the export naming's
    // leading underscore.
    QVERIFY2(QFileInfo(lastRequest.start).completeBaseName() == QLatin1String("_cube"), qPrintable(lastRequest.start));
}

// "Writing file..." of a GOO export fills its bar as the layers are
// written: the bar shows more than one value between empty and full.
void TestPrinterCatalogueWindow::gooExportProgressMoves()
{
    useSlicedPrinter_(QStringLiteral("ELEGOO SATURN 2"));
    const QString path = program.homePath(QStringLiteral("progress.goo"));
    WindowOpPara* view = WindowOpPara::getInstance();
    QList<float> shown;
    // Every value the bar is given, not what one frame happened to show: a
    // short export can run between two frames of a busy machine.
    const QMetaObject::Connection watch =
        connect(view, &WindowOpPara::progressVal_Notify, this, [&shown, view] {
            // Keeps the values strictly between 0 and 1 and drops direct repeats: 0, 0.25, 0.25,
            // 0.5, 1 leaves 0.25 and 0.5. The text is compared as well, so another job's progress
            // does not count.
            const float value = view->progressVal;
            if (view->progressText == QLatin1String("Writing file...") && value > 0.0f && value < 1.0f
                && (shown.isEmpty() || shown.last() != value))
                shown << value;
        });
    exportAs_(path, QStringLiteral("Elegoo slicer(*.goo)"));
    QTRY_VERIFY(QFileInfo(path).size() > 0);
    QVERIFY(program.waitProgressGone(kWindowWaitMs));
    // The recording ends before its values are judged; the slot writes into this function's list.
    disconnect(watch);
    QVERIFY(!MyMessageDialog::getInstance()->getVisible());
    QString seen;
    for (float value : qAsConst(shown))
        seen += QString::number(double(value), 'f', 3) + ' ';
    QVERIFY2(shown.size() >= 2, qPrintable(seen));
    // The bar may pause but must not run backwards.
    QVERIFY2(std::is_sorted(shown.begin(), shown.end()), qPrintable(seen));
}

void TestPrinterCatalogueWindow::typedNameIsWrittenAsTyped_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("withReturn");
    // Relative to the row's own folder, and with the case in which the suffix is expected on disk.
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("format");
    // These have to match the dialog's entries exactly, or the filter is not found.
    const QString goo = QStringLiteral("Elegoo slicer(*.goo)");
    const QString cxdlp = QStringLiteral("Creality slicer(*.cxdlp)");
    const QString vxr = QStringLiteral("VOLMIRAX slicer(*.vxr)");
    const QString zip = QStringLiteral("Zip image(*.zip)");
    const QString mars = QStringLiteral("ELEGOO MARS 3");
    const QString one = QStringLiteral("ZIDUV-ONE");
    // The typed suffix wins over the zip filter and keeps its capitals.
    QTest::newRow("upper-case suffix") << mars << zip << QStringList{"NAME.GOO"} << true << "NAME.GOO" << "goo";
    QTest::newRow("no suffix") << mars << goo << QStringList{"NAME"} << true << "NAME.goo" << "goo";
    QTest::newRow("no suffix, Save") << mars << zip << QStringList{"NAME"} << false << "NAME.zip" << "zip";
    QTest::newRow("blanks, letters beyond ASCII") << mars << goo << QStringList{QString::fromUtf8("Würfel 部件 1")} << true
                                                  << QString::fromUtf8("Würfel 部件 1.goo") << "goo";
    // ".v2" is no format, so it stays part of the name and the filter's suffix is put after it.
    QTest::newRow("dotted name") << mars << goo << QStringList{"my.part.v2"} << true << "my.part.v2.goo" << "goo";
    QTest::newRow("dotted name, suffix") << mars << zip << QStringList{"my.part.v2.goo"} << true << "my.part.v2.goo"
                                         << "goo";
    // Only the last suffix decides: this is a zip file, and the row after it is the reverse case.
    QTest::newRow("zip after goo") << mars << goo << QStringList{"model.goo.zip"} << true << "model.goo.zip" << "zip";
    QTest::newRow("goo after zip") << mars << zip << QStringList{"model.zip.goo"} << false << "model.zip.goo"
                                   << "goo";
    // The first entry only takes the dialog into the folder; the second one saves there.
    QTest::newRow("folder, then name") << mars << goo << QStringList{"inner", "NAME"} << true << "inner/NAME.goo"
                                       << "goo";
    QTest::newRow("cxdlp printer, upper-case") << one << zip << QStringList{"NAME.CXDLP"} << true << "NAME.CXDLP"
                                               << "other";
    QTest::newRow("cxdlp printer, no suffix") << one << cxdlp << QStringList{"NAME"} << true << "NAME.cxdlp"
                                              << "other";
    QTest::newRow("cxdlp printer, dotted, Save") << one << cxdlp << QStringList{"my.part.v2"} << false
                                                 << "my.part.v2.cxdlp" << "other";
    QTest::newRow("Default, no suffix") << "Default" << vxr << QStringList{"NAME"} << true << "NAME.vxr" << "other";
    QTest::newRow("Default, upper-case zip") << "Default" << vxr << QStringList{"NAME.ZIP"} << true << "NAME.ZIP"
                                             << "zip";
}

void TestPrinterCatalogueWindow::typedNameIsWrittenAsTyped()
{
    QFETCH(QString, type);
    QFETCH(QString, filter);
    QFETCH(QStringList, entries);
    QFETCH(bool, withReturn);
    QFETCH(QString, written);
    QFETCH(QString, format);
    useSlicedPrinter_(type);
    // A folder of its own: what else is written there shows.
    const QString folder = program.homePath(QStringLiteral("typed-name-%1").arg(++exportNumber));
    QVERIFY(QDir().mkpath(folder + "/inner"));
    // Makes the dialog start in this folder, so that a bare "NAME" is written there.
    WindowOpPara::getInstance()->setLastFileFolder(folder + "/proposed");
    auto use = std::make_shared<DialogUse>();
    use->filter = filter;
    use->entries = entries;
    use->withReturn = withReturn;
    exportThroughDialog_(use);
    // The save was queued before the dialog's click returned.
    QVERIFY(program.waitProgressGone(kWindowWaitMs));
    const QString path = QDir(folder).filePath(written);
    QVERIFY2(!MyMessageDialog::getInstance()->getVisible(), qPrintable(MyMessageDialog::getInstance()->getMessage()));
    // Looks at the content, so a file with the right name but another format in it fails.
    QCOMPARE(formatOfContent(path), format);
    // Never a file under another name.
    QStringList files;
    // Subfolders are searched too, as the "inner" row writes there and a stray file could lie on
    // either level.
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        files << QDir(folder).relativeFilePath(it.next());
    QCOMPARE(files, QStringList{written});
    // The format just written is the one proposed next, however its suffix
    // was typed.
    MyFileDialog::Request next;
    QVERIFY(MyFileDialog::getInstance()->requestForKind(QStringLiteral("save_slicer"), &next));
    // After "NAME.GOO" the next proposal has to end in "goo".
    QCOMPARE(QFileInfo(next.start).suffix(), QFileInfo(written).suffix().toLower());
}

void TestPrinterCatalogueWindow::typedNameOfAnUntouchableFile_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("typed");
    // The object name of the button to press when the program asks about replacing. Empty where no
    // question is expected, as the file does not exist yet.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("existing, no") << false << "kept" << "messageNo" << "kept";
    QTest::newRow("existing, yes") << false << "kept" << "messageYes" << "replaced";
    QTest::newRow("read-only folder, existing, yes") << true << "kept" << "messageYes" << "refused";
    QTest::newRow("read-only folder, new") << true << "fresh" << QString() << "refused";
}

// A file that is there is replaced only after a yes, and a folder that
// takes no file says so and loses nothing: the file in it, the slice.
void TestPrinterCatalogueWindow::typedNameOfAnUntouchableFile()
{
    QFETCH(bool, readOnly);
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    QFETCH(QString, outcome);
    useSlicedPrinter_(QStringLiteral("ELEGOO MARS 3"));
    // Not the start of a GOO file, so the content tells afterwards whether the file was replaced.
    const QByteArray kept("kept");
    // Built in every row, but used only in the read-only ones; its destructor releases the folder
    // even when a check ends the test early.
    ReadOnlyFolder untouchable(QStringLiteral("kept.goo"), kept);
    const QString writable = program.homePath(QStringLiteral("existing-%1").arg(++exportNumber));
    QVERIFY(QDir().mkpath(writable));
    {
        // The block closes the file, and so flushes it, before the program gets to see it.
        QFile file(writable + "/kept.goo");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kept);
    }
    // Only the rows that need a refusing folder are skipped; the writable ones run everywhere.
    if (readOnly && !untouchable.ready())
        QSKIP("no folder here refuses files");
    const QString folder = readOnly ? untouchable.path() : writable;
    // The name is typed without a suffix; the chosen filter adds ".goo".
    const QString path = folder + '/' + typed + ".goo";
    WindowOpPara::getInstance()->setLastFileFolder(folder + "/proposed");
    auto use = std::make_shared<DialogUse>();
    use->filter = QStringLiteral("Elegoo slicer(*.goo)");
    use->entries = QStringList{typed};
    exportThroughDialog_(use);
    MyMessageDialog* box = MyMessageDialog::getInstance();
    // The question comes in the program's message box after the dialog has closed, so it is
    // answered there and not by the DialogUse.
    if (!answer.isEmpty()) {
        QTRY_VERIFY(box->getVisible());
        QVERIFY2(box->getMessage().contains(QStringLiteral("already exists"))
                     && box->getMessage().contains(QFileInfo(path).fileName()),
                 qPrintable(box->getMessage()));
        auto* boxWindow = program.window()->findChild<QQuickWindow*>(QStringLiteral("messageBox"));
        QVERIFY(boxWindow);
        QVERIFY(QTest::qWaitForWindowExposed(boxWindow, kPatientWaitMs));
        program.click(ProgramUnderTest::findInTree(boxWindow->contentItem(), answer));
        // A save refused at once shows its error in the same box.
        QTRY_VERIFY(!box->getVisible() || !box->getMessage().contains(QStringLiteral("already exists")));
    }
    QVERIFY(program.waitProgressGone(kWindowWaitMs));
    if (outcome == QLatin1String("refused")) {
        QTRY_VERIFY(box->getVisible());
        const QString message = box->getMessage();
        QVERIFY2(message.contains(QFileInfo(path).fileName()) && message.contains(QStringLiteral("could not be saved")),
                 qPrintable(message));
        closeErrorBox_(QStringLiteral("export-refused-%1.png").arg(exportNumber));
        // The slice is still there to be written elsewhere.
        QVERIFY(SlicerJob::getInstance()->sliceDataValid);
    } else {
        QVERIFY2(!box->getVisible(), qPrintable(box->getMessage()));
    }
    QFile file(path);
    // Three cases: a replaced file is a GOO file now, an existing one that was declined or refused
    // still has its bytes, and a new one that was refused must not exist.
    if (outcome == QLatin1String("replaced")) {
        QCOMPARE(formatOfContent(path), QStringLiteral("goo"));
    } else if (typed == QLatin1String("kept")) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), kept);
    } else {
        QVERIFY(!file.exists());
    }
    // One file in every row, whether kept or replaced. Hidden files are counted, so a temporary
    // file left by a failed save would show.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestPrinterCatalogueWindow::changedPrinterIsSlicedAgain_data()
{
    QTest::addColumn<QString>("next");
    // True adds the printer through the catalogue dialog, false chooses one that is already in the
    // list.
    QTest::addColumn<bool>("added");
    QTest::newRow("another printer, from the list") << "ZIDUV-ONE" << false;
    QTest::newRow("the same printer, added again") << "ELEGOO MARS 3" << true;
}

// After another printer is taken, the slice of the one before is never
// written: the preview is left, and what is written next was sliced for the
// printer now current.
void TestPrinterCatalogueWindow::changedPrinterIsSlicedAgain()
{
    QFETCH(QString, next);
    QFETCH(bool, added);
    MachineListModel* printers = MachineListModel::getInstance();
    CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    // The combo box can only choose what the list holds, so the other printer is taken first. The
    // ELEGOO MARS 3 then becomes current again and is sliced for.
    if (!added) {
        // In the list to be chosen.
        useSlicedPrinter_(next);
        QVERIFY(program.waitIdle());
    }
    useSlicedPrinter_(QStringLiteral("ELEGOO MARS 3"));
    const QString before = printers->getCurrentMachineName();
    const int count = printers->rowCount();
    backToThePlate_();
    // Going back to the plate leaves the slice valid, so its loss further down comes from the
    // change of printer.
    QVERIFY(SlicerJob::getInstance()->sliceDataValid);
    if (added) {
        addThroughDialog_(next);
        // With the same printer added again the type does not change, so the longer list and the
        // new name are what show that the adding took place.
        QTRY_COMPARE(printers->rowCount(), count + 1);
        QVERIFY(printers->getCurrentMachineName() != before);
    } else {
        QString name;
        // The combo box goes by name, so the type is translated first. With several printers of
        // the type, the last one in the list is used.
        for (const MachineListItem& printer : printers->items())
            if (printer.machineType == next)
                name = printer.machineName;
        choosePrinterInTheCombo_(name);
    }
    QTRY_COMPARE(machine->machineType, next);
    QVERIFY(program.waitIdle());
    // The old slice has to be dropped by the change itself, before anything is sliced again.
    QVERIFY(!SlicerJob::getInstance()->sliceDataValid);
    QCOMPARE(WindowOpPara::getInstance()->uiMode, QStringLiteral("model"));
    // Either the button does not exist on the plate or it is hidden; both keep the old slice from
    // being exported.
    QVERIFY(!program.item("exportButton") || !program.item("exportButton")->isVisible());

    program.slice();
    QVERIFY(program.waitIdle(kWindowWaitMs));
    const std::shared_ptr<const SliceResult> result = SlicerJob::getInstance()->result();
    // The slice carries the resolution it was made for, which has to be the current printer's.
    QCOMPARE(result->resolutionX, machine->resolutionX);
    QCOMPARE(result->resolutionY, machine->resolutionY);
    const QString path = program.homePath(QStringLiteral("changed%1.zip").arg(++exportNumber));
    exportAs_(path, QStringLiteral("Zip image(*.zip)"));
    QVERIFY(program.waitProgressGone(kWindowWaitMs));
    QVERIFY2(!MyMessageDialog::getInstance()->getVisible(), qPrintable(MyMessageDialog::getInstance()->getMessage()));
    QVERIFY(QFileInfo(path).size() > 0);
    // Both printers stay in the list under names of their own.
    QStringList names;
    for (const MachineListItem& printer : printers->items())
        names << printer.machineName;
    QCOMPARE(names.count(before), 1);
    // removeDuplicates returns how many names it took out, so 0 means all are different. It
    // changes the list, which is why the old printer's name is counted before it.
    QCOMPARE(names.removeDuplicates(), 0);
}

QTEST_MAIN(TestPrinterCatalogueWindow)
#include "tst_PrinterCatalogueWindow.moc"
