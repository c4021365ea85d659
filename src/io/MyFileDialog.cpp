/*
 * Takes a file dialog from a kind string, such as "save_proj" or "load_mesh", to the action on the
 * chosen paths. show_ turns the kind into a Request, runForm_ gets the paths through the
 * replaceable dialogRunner, and act_ hands them to a registered action or to the built-in handlers
 * for files, saves and settings. Save names are trimmed, checked and given a suffix before show_
 * asks about overwriting. saveSelectedOnly and projectSaveWaiter_ carry state across these steps,
 * so a run that ends without a save has to reset them.
 */
#include "io/MyFileDialog.h"
#include "io/IoLog.h"
#include "io/ScreenCapturePort.h"
#include "io/TranslationEditorPort.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMetaObject>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTreeView>

#include <memory>
#include <utility>

#include "settings/CommandRecorderPort.h"
#include "settings/MessagePort.h"
#include "core/CommonUtils.h"
#include "core/Model.h"
#include "io/MeshLoaderBase.h"
#include "io/MeshLoaderProxy.h"
#include "slicer/LayerPreviewPort.h"
#include "slicer/SlicerJob.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "settings/ModelListPort.h"
#include "settings/SoftControl.h"
#include "support/SupportPara.h"
#include "core/ViewStatePort.h"
#include "io/UserFileRequests.h"

namespace {

// Opening one of these shows the file's layers; further files would replace it.
// In any case, as the registry picks the reader: B.ZIP opens as b.zip does.
const char* const kSliceSuffixes[] = {".vxr", ".zeldlp", ".lumora", ".gf",   ".phz", ".lumoras",
                                      ".zip", ".slc",    ".fhd",    ".fdg",  ".svgx", ".wow"};

// The suffixes carry their dot, so a name like "myzip" does not pass for ".zip". actOnFiles_ uses
// the answer to end a load of several files.
bool isSliceFile(const QString& path)
{
    for (const char* suffix : kSliceSuffixes)
        if (MeshLoaderProxy::formatName(path).endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    return false;
}

// The suffixes of the filters' patterns ("Goo (*.goo);;Zip (*.zip)"), in
// lower case; "*" is none.
QStringList offeredSuffixes(const QString& filters)
{
    QStringList suffixes;
    // Captures what follows "*." up to a blank, ";" or ")", so "Goo (*.goo);;Zip (*.zip)" gives
    // "goo" and "zip". A bare "*" has no dot and does not match; "*.*" matches with "*" and is
    // dropped in the loop.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([^\\s;)]+)"));
    QRegularExpressionMatchIterator found = pattern.globalMatch(filters);
    while (found.hasNext()) {
        const QString suffix = found.next().captured(1).toLower();
        if (suffix != QLatin1String("*"))
            suffixes << suffix;
    }
    return suffixes;
}

// Whether the name ends in a suffix that names a file type, known to the
// system's type database or to one of the program's formats, rather than in
// a piece of the name itself ("my.part.v2", "scan 2024.05.01").
bool endsInTypeSuffix(const QString& fileName)
{
    static const QMimeDatabase types;
    // The type database judges by the name alone here, so the question can be asked about a file
    // that is yet to be written.
    return !types.suffixForFileName(fileName).isEmpty() || MeshLoaderProxy::getInstance()->loaderForPath(fileName);
}

// Blanks typed after a name are no part of it.
QString withoutTrailingBlanks(QString text)
{
    while (text.endsWith(' '))
        text.chop(1);
    return text;
}

} // namespace

MyFileDialog* MyFileDialog::getInstance()
{
    // Created on the first call and left alive to the end of the program, so lambdas that capture
    // this, such as the answers to the overwrite question, may run late.
    static MyFileDialog* instance = new MyFileDialog();
    return instance;
}

MyFileDialog::MyFileDialog()
{
    // The choose functions reach the user only through this member. Another function put here
    // replaces the widget dialog for all of them, as long as it returns no paths for a cancelled
    // dialog.
    dialogRunner = &MyFileDialog::runWidgetDialog;
}

QString MyFileDialog::cleanName_(QString text)
{
    // The "*" has become "#" before the loop runs, so it does not end up as "_" with the other
    // refused characters: "A B*1/2" becomes "A_B#1_2".
    text.replace(' ', '_').replace('*', '#');
    // The printer's name becomes part of a file name: nothing in it may
    // name another folder or be refused by the file system.
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control || QStringLiteral("/\\:?\"<>|").contains(c))
            c = '_';
    return text;
}

QString MyFileDialog::baseNameOf_(const QString& path)
{
    // baseName() stops at the first dot, not the last: "/d/my.part.goo" gives "my".
    return QFileInfo(path).baseName();
}

QString MyFileDialog::getLastRecordSaveName() const
{
    return lastRecordSaveName.isEmpty() ? QStringLiteral("untitled*") : lastRecordSaveName + '*';
}

void MyFileDialog::setLastRecordSaveName(QString name)
{
    lastRecordSaveName = name;
    emit lastRecordSaveName_Notify();
}

QStringList MyFileDialog::getDefaultExportFileSuffixList() const
{
    qCDebug(ioLog) << "defaultExportFileSuffixList:" << defaultExportFileSuffixList;
    return defaultExportFileSuffixList;
}

void MyFileDialog::onFilterSelected(QString str)
{
    qCDebug(ioLog) << "onFilterSelected:" << str;
}

void MyFileDialog::onFileSelected(QString str)
{
    qCDebug(ioLog) << "onFurrentChanged:" << str;
}

void MyFileDialog::setKindAction(const QString& kind, KindAction action)
{
    // act_ looks here before its built-in handlers, so an action registered for a built-in kind
    // takes its place.
    kindActions.insert(kind, std::move(action));
}

void MyFileDialog::setKindStartName(const QString& kind, std::function<QString()> name)
{
    // The function is kept, not its result, so a start name can follow the state of the program at
    // the time it is called.
    kindStartNames.insert(kind, std::move(name));
}

// --- dialog forms -------------------------------------------------------------

void MyFileDialog::fitDetailColumns(QFileDialog& dialog)
{
    // Only the dialog's own widget form has the view; a native one sizes itself.
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view)
        return;
    QHeaderView* header = view->header();
    // Left on, the last column would also take spare width, which is meant to go to column 0
    // alone.
    header->setStretchLastSection(false);
    // Sets the mode of all columns at once, so it has to come before the line that gives column 0
    // its own; the other way round it would undo the stretch.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    // Room for a readable name beside the fitted columns.
    dialog.resize(dialog.size().expandedTo(QSize(760, 460)));
}

MyFileDialog::Answer MyFileDialog::runWidgetDialog(const Request& request)
{
    QFileDialog dialog(nullptr, request.title, request.start, request.filter);
    dialog.setViewMode(QFileDialog::Detail);
    fitDetailColumns(dialog);
    switch (request.form) {
    case Form::Directory:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case Form::OpenFile:
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case Form::OpenFiles:
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case Form::SaveFile:
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Asked once the final name is known, in show().
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        break;
    }
    // Stays empty unless the dialog is accepted. An empty path list is how the callers recognise a
    // cancelled dialog.
    Answer answer;
    if (dialog.exec() == QDialog::Accepted) {
        answer.paths = dialog.selectedFiles();
        answer.selectedFilter = dialog.selectedNameFilter();
    }
    return answer;
}

QString MyFileDialog::chooseDirectory_(const Request& request)
{
    const Answer answer = dialogRunner(request);
    return answer.paths.isEmpty() ? QString() : answer.paths.first();
}

QString MyFileDialog::chooseOpenFile_(const Request& request)
{
    // Both forms want the first path or nothing; which dialog appears depends on request.form, not
    // on the function called.
    return chooseDirectory_(request);
}

QStringList MyFileDialog::chooseOpenFiles_(const Request& request)
{
    const Answer answer = dialogRunner(request);
    if (!answer.paths.isEmpty())
        qCDebug(ioLog) << "selectedNameFilter" << answer.selectedFilter;
    return answer.paths;
}

QString MyFileDialog::chooseSaveFile_(const Request& request)
{
    const Answer answer = dialogRunner(request);
    if (answer.paths.isEmpty())
        return QString();
    const QString chosen = typedFileName_(answer.paths.first());
    // The checks must see the suffix as typed, so they run before fixSaveName_, which could
    // replace a foreign suffix without a word. A refusal has shown its message by now and returns
    // an empty path, the same as a cancelled dialog.
    if (refusesNamelessFile_(chosen, request) || refusesFormatOf_(chosen, request))
        return QString();
    const QString path = fixSaveName_(chosen, answer.selectedFilter, request.filter);
    qCDebug(ioLog) << "save File name " << path;
    return path;
}

// Blanks around the typed name and dots after it are no part of it: the
// suffix goes right after the name, one dot between ("part ." is
// "part.goo").
QString MyFileDialog::typedFileName_(const QString& chosen)
{
    // Without a "/" this is -1, and the arithmetic still holds: mid(0) is the whole text and
    // left(0) is empty.
    const int slash = chosen.lastIndexOf('/');
    QString name = chosen.mid(slash + 1).trimmed();
    // Dots and blanks can alternate at the end, so both are tested on each pass: "part ." loses
    // the dot, then the blank, and leaves "part".
    while (!name.isEmpty() && (name.endsWith('.') || name.back().isSpace()))
        name.chop(1);
    // A name made only of dots and blanks would vanish; the choice is then passed on unchanged
    // rather than as a bare folder path.
    if (name.isEmpty())
        return chosen;
    return chosen.left(slash + 1) + name;
}

// ".goo" alone would be a hidden file without a name, out of sight in the
// folder the user saved to.
bool MyFileDialog::refusesNamelessFile_(const QString& chosen, const Request& request)
{
    const QFileInfo typed(chosen);
    // For ".goo" the complete base name is empty and the suffix is "goo", so it is refused when
    // the filters offer "goo" or it names a known type. A dot name with an unknown ending, such as
    // ".myname", may pass as a real name, and "part.goo" passes because it has a base name.
    if (!typed.completeBaseName().isEmpty() || typed.suffix().isEmpty()
        || (!offeredSuffixes(request.filter).contains(typed.suffix().toLower())
            && !endsInTypeSuffix(typed.fileName())))
        return false;
    MessagePort::instance()->showError(request.title,
                                       tr("%1 is only a suffix. Type a name for the file before it.")
                                           .arg(typed.fileName()));
    return true;
}

bool MyFileDialog::refusesFormatOf_(const QString& chosen, const Request& request)
{
    const QString typed = QFileInfo(chosen).suffix().toLower();
    // Only a suffix that belongs to one of the program's own formats and is not on offer is
    // refused. No suffix, or one no loader knows, goes through: fixSaveName_ then settles the
    // ending.
    if (!request.refuseOtherFormats || typed.isEmpty() || offeredSuffixes(request.filter).contains(typed)
        || !MeshLoaderProxy::getInstance()->loaderForPath(chosen))
        return false;
    const QString offered = request.filter.split(QStringLiteral(";;")).join(QStringLiteral(", "));
    QString text;
    // An opened slice file is written again as it is (or by a plug-in
    // converter): the printer's formats are not what limits it.
    const LayerPreviewPort* preview = LayerPreviewPort::current();
    // The first message needs the preview to name the opened file; without one the printer's
    // message is used.
    if (MeshLoaderProxy::getInstance()->previewsOpenedFile() && preview)
        text = tr("The opened file %1 cannot be saved as a %2 file. It can be saved as: %3.")
                   .arg(QFileInfo(preview->printSummary().currFileName).fileName(), '.' + typed, offered);
    else
        text = tr("The printer \"%1\" cannot take %2 files. It takes: %3.")
                   .arg(CurrentMachinePara::getInstance()->machineType, '.' + typed, offered);
    MessagePort::instance()->showError(request.title, text);
    return true;
}

// Gives the chosen name the suffix of the selected filter: a missing suffix
// is added, a foreign one replaced; suffixes of other offered filters that
// sit before it are dropped.
QString MyFileDialog::fixSaveName_(const QString& chosen, const QString& selectedFilter, const QString& filters)
{
    QString path = chosen;
    const int open = selectedFilter.indexOf('(');
    const int close = selectedFilter.indexOf(')');
    // A filter without a pair of brackets gives no patterns to work from, and the name then keeps
    // its typed ending.
    if (open >= 0 && open < close) {
        const QStringList patterns =
            selectedFilter.mid(open + 1, close - open - 1).remove(QStringLiteral("*.")).split(' ');
        // With "Goo (*.goo)" selected, "part" is a single piece and becomes "part.goo". "part.v2"
        // keeps its last piece if "v2" names no file type and becomes "part.v2.goo". "part.stl",
        // with "stl" a known type that is not on offer, becomes "part.goo".
        QStringList parts = QFileInfo(chosen).fileName().split('.');
        // A typed suffix of any offered format is what the user asked for.
        const bool typedKnownSuffix = parts.size() > 1 && offeredSuffixes(filters).contains(parts.last().toLower());
        // A typed suffix wins over the selected filter: "part.zip" stays as it is under "Goo
        // (*.goo)" if another filter offers zip. Both "(*)" and "(*.*)" leave "*" as the pattern,
        // which names no suffix to add.
        if (!typedKnownSuffix && !patterns.isEmpty() && patterns.last() != QLatin1String("*")) {
            const QString offered = filters.split(QStringLiteral(";;")).join(',');
            while (parts.size() > patterns.size()) {
                const int at = parts.size() - patterns.size();
                if (!offered.contains('.' + parts.at(at) + '.'))
                    break;
                parts.removeAt(at);
            }
            // A foreign suffix is replaced; a name whose last dot only
            // parts the name keeps it whole and gets the suffix after it.
            if (parts.size() == 1 || !endsInTypeSuffix(withoutTrailingBlanks(parts.join('.'))))
                parts.append(patterns.first());
            else if (!patterns.contains(parts.last(), Qt::CaseInsensitive))
                parts.last() = patterns.first();
            // The name is put back behind the absolute folder, so a relative choice comes out as
            // an absolute path.
            path = QFileInfo(chosen).absolutePath() + '/' + parts.join('.');
        }
    }
    return withoutTrailingBlanks(path);
}

// Brings the four forms to one shape: an empty list means cancelled or refused, and a list with
// entries has a usable first path. show_ and act_ rely on this when they call paths.first().
QStringList MyFileDialog::runForm_(const Request& request)
{
    switch (request.form) {
    case Form::OpenFiles:
        return chooseOpenFiles_(request);
    case Form::SaveFile: {
        const QString path = chooseSaveFile_(request);
        return path.isEmpty() ? QStringList() : QStringList{path};
    }
    case Form::Directory: {
        const QString path = chooseDirectory_(request);
        return path.isEmpty() ? QStringList() : QStringList{path};
    }
    case Form::OpenFile:
    default: {
        const QString path = chooseOpenFile_(request);
        return path.isEmpty() ? QStringList() : QStringList{path};
    }
    }
}

// --- show -----------------------------------------------------------------------

QString MyFileDialog::defaultBaseName_() const
{
    // The last saved name comes before the current model's name. Either is cut at its first dot
    // and its blanks become underscores, so "my part.v2.stl" gives "my_part". With neither, the
    // result is empty.
    QString name = lastRecordSaveName;
    if (name.isEmpty())
        if (const Model* current = ViewStatePort::instance()->currentModel)
            name = current->_m_name;
    return QFileInfo(name).baseName().replace(' ', '_');
}

bool MyFileDialog::show(QString type)
{
    return show_(type, nullptr);
}

// The waiter hears false when the dialog is cancelled or the name refused or not replaced, and
// otherwise the result of the write, which arrives later through awaitedProjectWritten_.
void MyFileDialog::showSaveProject(ProjectSaveWaiter written)
{
    show_(QStringLiteral("save_proj"), written);
}

bool MyFileDialog::show_(const QString& type, const ProjectSaveWaiter& written)
{
    // Captures a copy of the waiter, because the answer to the overwrite question may call this
    // after show_ has returned. Kinds started through show() have no waiter, hence the test.
    auto notWritten = [written] {
        if (written)
            written(false);
    };
    Request request;
    if (!requestForKind(type, &request)) {
        // ModelFileHelper::selectionSaveRequested reads this flag. Left set after a run that saved
        // nothing, it would make the next scene save write only the selected models; the other
        // failing exits clear it for the same reason.
        saveSelectedOnly = false;
        notWritten();
        return false;
    }
    const QStringList paths = runForm_(request);
    // value(0) is an empty string for an empty list, so cancelling a project save also forgets the
    // earlier path. After a choice the path is remembered before anything is written, which is why
    // the failure paths clear it again.
    if (type == QLatin1String("save") || type == QLatin1String("save_proj"))
        ViewStatePort::instance()->saveProjPath = paths.value(0);
    if (paths.isEmpty()) {
        saveSelectedOnly = false;
        notWritten();
        return false;
    }
    ViewStatePort::instance()->setLastFileFolder(paths.first());
    // The common last step, run at once or from the "yes" of the overwrite question. It holds
    // copies of all it needs, so it does not depend on this call still being active.
    auto finish = [this, type, paths, written, notWritten] {
        // Parked in the member because act_ has no parameter for it. saveProject_ takes it out; if
        // it is still there after act_, no project save has started and the waiter is told false.
        projectSaveWaiter_ = written;
        const bool acted = act_(type, paths);
        // Still here: no save took the waiter.
        if (std::exchange(projectSaveWaiter_, nullptr))
            notWritten();
        if (!acted) {
            saveSelectedOnly = false;
            return false;
        }
        return true;
    };
    // A folder of the name cannot be replaced by a file: asking whether to
    // replace it would only end in a failed write.
    if (request.form == Form::SaveFile && QFileInfo(paths.first()).isDir()) {
        MessagePort::instance()->showError(
            request.title, tr("%1 is a folder. Choose another name for the file.")
                               .arg(QDir::toNativeSeparators(paths.first())));
        // The path was remembered above, before the folder was noticed; kept, it would name
        // something that cannot hold the project.
        if (type == QLatin1String("save") || type == QLatin1String("save_proj"))
            ViewStatePort::instance()->saveProjPath.clear();
        saveSelectedOnly = false;
        notWritten();
        return false;
    }
    // The name may have got its suffix only after the dialog closed, so the
    // dialog's own question did not cover it: this one does, for every save.
    if (request.form == Form::SaveFile && QFileInfo::exists(paths.first())) {
        const QString text = tr("%1 already exists.\nDo you want to replace it?")
                                 .arg(QDir::toNativeSeparators(paths.first()));
        // Returns what showYesNo gives, not the result of finish: the lambda drops that, and
        // finish resets saveSelectedOnly itself when nothing acted.
        return MessagePort::instance()->showYesNo(
            tr("Confirm Save As"), text, [finish](void*) { finish(); },
            [this, type, notWritten](void*) {
                saveSelectedOnly = false;
                // Nothing was written there: later quick saves must ask again.
                if (type == QLatin1String("save") || type == QLatin1String("save_proj"))
                    ViewStatePort::instance()->saveProjPath.clear();
                notWritten();
            },
            nullptr);
    }
    return finish();
}

bool MyFileDialog::act_(const QString& type, const QStringList& paths)
{
    // A registered action counts as having acted, since it returns nothing that could say
    // otherwise.
    const auto registered = kindActions.constFind(type);
    if (registered != kindActions.constEnd()) {
        registered.value()(paths);
        return true;
    }
    // The handlers are tried in turn until one knows the kind. actOnSettings_ has to stay last,
    // because it logs a warning for a kind it does not know.
    return actOnFiles_(type, paths) || actOnSaves_(type, paths.first()) || actOnSettings_(type, paths.first());
}

// Opening asks first where a file would change the program (a plug-in
// package, printer settings).
void MyFileDialog::loadUserFile_(const QString& file)
{
    UserFileRequests::getInstance()->open(file);
}

bool MyFileDialog::actOnFiles_(const QString& type, const QStringList& paths)
{
    if (type == QLatin1String("load_mesh")) {
        // With "a.stl", "b.zip" and "c.stl" chosen, the first two are opened and the third is
        // skipped, as b.zip is a slice file.
        for (const QString& file : paths) {
            loadUserFile_(file);
            if (isSliceFile(file))
                break;
        }
        return true;
    }
    if (type == QLatin1String("load_proj")) {
        UserFileRequests::getInstance()->open(paths.first());
        setLastRecordSaveName(baseNameOf_(paths.first()));
        return true;
    }
    if (type == QLatin1String("load_image")) {
        UserFileRequests::getInstance()->open(paths.first());
        return true;
    }
    if (type == QLatin1String("load_pattern_file")) {
        SlicerJob::getInstance()->loadPatternFile(paths.first());
        return true;
    }
    if (type == QLatin1String("import_machine_cfg")) {
        for (const QString& file : paths)
            UserFileRequests::getInstance()->importMachineConfig(
                file, &CurrentMachinePara::getInstance()->profileParaKeys, QStringLiteral("add_new_profile"));
        return true;
    }
    if (type == QLatin1String("import_all_cfg")) {
        UserFileRequests::getInstance()->importMachineConfig(paths.first(), nullptr, QString());
        return true;
    }
    if (type == QLatin1String("import_weight_support_cfg") || type == QLatin1String("import_auto_support_cfg")) {
        importSupportParameters_(type, paths.first());
        return true;
    }
    if (type == QLatin1String("import_po")) {
        TranslationEditorPort::instance()->importPoFile(paths.first());
        return true;
    }
    return false;
}

void MyFileDialog::saveProject_(const QString& path, AfterProjectSave then)
{
    // Taking the waiter out of the member tells finish in show_ that a save now answers for it. It
    // moves to the heap because the callback gets only a plain pointer; awaitedProjectWritten_
    // deletes it.
    if (ProjectSaveWaiter written = std::exchange(projectSaveWaiter_, nullptr)) {
        UserFileRequests::getInstance()->save(path, &MyFileDialog::awaitedProjectWritten_,
                                              new ProjectSaveWaiter(std::move(written)));
        setLastRecordSaveName(baseNameOf_(path));
        return;
    }
    // The save reports back later through a pointer, so the value must outlive this call: static
    // storage gives that without an allocation. The entry is picked by int(then), so the order
    // here must match the values of AfterProjectSave, or a save would be followed by the wrong
    // step.
    static const AfterProjectSave kFollowUps[] = {AfterProjectSave::Nothing, AfterProjectSave::NewProject,
                                                  AfterProjectSave::Close};
    // The cast only fits the pointer to the callback's untyped parameter; projectWritten_ reads it
    // as const again.
    void* followUp = const_cast<AfterProjectSave*>(&kFollowUps[int(then)]);
    UserFileRequests::getInstance()->save(path, &MyFileDialog::projectWritten_, followUp);
    setLastRecordSaveName(baseNameOf_(path));
}

// GUI thread, once the save is over. Only a whole written project counts as
// saved; the scene empties, or the program ends, only then.
void MyFileDialog::projectWritten_(const FileRequestOutcome& outcome)
{
    const AfterProjectSave then = *static_cast<const AfterProjectSave*>(outcome.callerData);
    // Only the plain save kinds, which use Nothing, had show_ remember their path, so only they
    // have one to forget. After a failure the plate stays and the program keeps running, since the
    // follow-up steps lie beyond this return.
    if (!outcome.succeeded()) {
        if (then == AfterProjectSave::Nothing)
            forgetUnwrittenProjectPath_(outcome.path);
        return;
    }
    ModelListPort::instance()->projectSaved();
    if (then == AfterProjectSave::NewProject) {
        ModelListPort::instance()->resetProject();
    } else if (then == AfterProjectSave::Close) {
        // Nothing is left to ask about.
        SoftControl::getInstance()->setIsSoftwareClose(true);
        // Queued, so closing starts from the event loop after this callback has returned, not in
        // the middle of the save's completion.
        QMetaObject::invokeMethod(ViewStatePort::instance(), "tryToClose", Qt::QueuedConnection);
    }
}

void MyFileDialog::awaitedProjectWritten_(const FileRequestOutcome& outcome)
{
    // Takes back the waiter that saveProject_ allocated, so it is freed on return. The saved state
    // or the remembered path is brought up to date before the waiter runs, and the waiter can rely
    // on both.
    const std::unique_ptr<ProjectSaveWaiter> written(static_cast<ProjectSaveWaiter*>(outcome.callerData));
    if (outcome.succeeded())
        ModelListPort::instance()->projectSaved();
    else
        forgetUnwrittenProjectPath_(outcome.path);
    (*written)(outcome.succeeded());
}

// The remembered project path names the file that holds this plate; a
// failed save left the file there as it was, without the plate.
void MyFileDialog::forgetUnwrittenProjectPath_(const QString& path)
{
    ViewStatePort* view = ViewStatePort::instance();
    // Compared first, because another save may have put a different path there while this one was
    // running.
    if (view->saveProjPath == path)
        view->saveProjPath.clear();
}

// True means that the kind was recognised, not that the file was written: act_ uses it only to
// stop looking for a handler. The results of project saves come later, through the callbacks.
bool MyFileDialog::actOnSaves_(const QString& type, const QString& path)
{
    if (type == QLatin1String("save") || type == QLatin1String("save_proj")) {
        saveProject_(path, AfterProjectSave::Nothing);
        return true;
    }
    if (type == QLatin1String("save_proj_and_create_new")) {
        saveProject_(path, AfterProjectSave::NewProject);
        return true;
    }
    if (type == QLatin1String("save_proj_and_close")) {
        saveProject_(path, AfterProjectSave::Close);
        return true;
    }
    if (type == QLatin1String("save_as")) {
        // Leaves the last save name alone, unlike the project and slice saves, so the next
        // suggested name does not change.
        UserFileRequests::getInstance()->save(path);
        return true;
    }
    if (type == QLatin1String("save_slicer")) {
        UserFileRequests::getInstance()->save(path);
        rememberExportSuffix_(path);
        setLastRecordSaveName(baseNameOf_(path));
        return true;
    }
    if (type == QLatin1String("save_record_cmd")) {
        CommandRecorderPort::instance()->saveRecordToFile(path);
        return true;
    }
    if (type == QLatin1String("save_all_record_cmd")) {
        CommandRecorderPort::instance()->saveAllRecordsToFile(path);
        return true;
    }
    if (type == QLatin1String("export_po")) {
        TranslationEditorPort::instance()->writePoFile(path);
        return true;
    }
    if (type == QLatin1String("save_screenShot")) {
        ScreenCapturePort::instance()->save(path);
        return true;
    }
    if (type == QLatin1String("save_gif")) {
        ScreenCapturePort::instance()->saveGifAnimation(path);
        return true;
    }
    if (type == QLatin1String("save_preview_img")) {
        if (LayerPreviewPort* painter = LayerPreviewPort::current())
            painter->layerImage.save(path);
        return true;
    }
    return false;
}

// False covers both a missing machine configuration and a failed write, without a message from
// here. On success the progress text names the folder, not the file: "/d/a.cfg" is reported as
// "/d".
bool MyFileDialog::exportProfiles(const QString& path, bool onlyCurrentProfile)
{
    const Configuration* machine = ConfigSet::getInstance()->currentMachineConf;
    if (!machine)
        return false;
    if (!machine->save(path, true, &CurrentMachinePara::getInstance()->profileParaKeys, onlyCurrentProfile))
        return false;
    ViewStatePort::instance()->setProgressText(writeSuccessText(QFileInfo(path).absolutePath()));
    return true;
}

void MyFileDialog::importSupportParameters_(const QString& type, const QString& path)
{
    const SupportPara* para = SupportPara::getInstance();
    // A reference to one of two members of the SupportPara singleton, so the address handed on
    // below does not point at a local of this function.
    const QHash<QString, int>& keys =
        type == QLatin1String("import_weight_support_cfg") ? para->weightConfKeys : para->autoSupportConfKeys;
    QString problem;
    // Checked before the import is requested, so a file that does not fit these keys changes
    // nothing and the user is told why.
    if (!para->checkParameterFile(path, keys, &problem)) {
        MessagePort::instance()->showError(tr("Import Configuration"), problem);
        return;
    }
    UserFileRequests::getInstance()->importMachineConfig(path, &keys, QString());
}

// A type other than the two named ones exports the keys of all support profiles, so a new kind
// routed here without its own branch gets the full set.
bool MyFileDialog::exportSupportParameters(const QString& type, const QString& path)
{
    const SupportPara* para = SupportPara::getInstance();
    QHash<QString, int> keys;
    if (type == QLatin1String("export_weight_support_cfg"))
        keys = para->weightConfKeys;
    else if (type == QLatin1String("export_auto_support_cfg"))
        keys = para->autoSupportConfKeys;
    else
        keys = para->allProfileKeys();
    const Configuration* machine = ConfigSet::getInstance()->currentMachineConf;
    if (!machine)
        return false;
    bool anything = false;
    // One key present in both the configuration and the chosen set is enough, so the loop ends at
    // the first match. This has to happen before save(), or the target would already have been
    // written.
    for (auto it = machine->values.constBegin(); it != machine->values.constEnd() && !anything; ++it)
        anything = keys.contains(it.key());
    // An empty file would pass for an export of nothing.
    if (!anything) {
        MessagePort::instance()->showError(tr("Export Configuration"),
                                           tr("There are no support parameters to export; %1 was not written.")
                                               .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    if (!machine->save(path, true, &keys, false)) {
        MessagePort::instance()->showError(tr("Export Configuration"),
                                           tr("%1 could not be written.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    ViewStatePort::instance()->setProgressText(writeSuccessText(QFileInfo(path).absolutePath()));
    return true;
}

// As with the saves, true says that the kind belongs here. The results of the export functions are
// dropped, so a failed export is still a handled kind.
bool MyFileDialog::actOnSettings_(const QString& type, const QString& path)
{
    ConfigSet* settings = ConfigSet::getInstance();
    if (type == QLatin1String("export_weight_support_cfg") || type == QLatin1String("export_auto_support_cfg")
        || type == QLatin1String("export_all_support_profile_cfg")) {
        exportSupportParameters(type, path);
        return true;
    }
    if (type == QLatin1String("export_single_profile_cfg") || type == QLatin1String("export_all_profile_cfg")) {
        exportProfiles(path, type == QLatin1String("export_single_profile_cfg"));
        return true;
    }
    if (type == QLatin1String("export_all_cfg")) {
        // Passes no key set, where the profile and support exports each give the keys they cover.
        if (const Configuration* machine = settings->currentMachineConf)
            if (machine->save(path, true, nullptr, false))
                ViewStatePort::instance()->setProgressText(writeSuccessText(QFileInfo(path).absolutePath()));
        return true;
    }
    if (type == QLatin1String("mask")) {
        CurrentMachinePara* machine = CurrentMachinePara::getInstance();
        // The value and the stored setting are both changed before the signals go out, so a slot
        // that reads either one sees the new mask. The setting's key carries the profile: with the
        // profile "Fast" it is "@@Fast@@imageMaskFile".
        machine->imageMaskFile = path;
        settings->setMachineConfParaS(QStringLiteral("@@%1@@%2").arg(machine->currProfile, "imageMaskFile"),
                                      QStringLiteral("imageMaskFile"), path);
        emit machine->imageMaskFile_Notify();
        emit machine->currentMachineParaChange_Notify();
        return true;
    }
    if (type == QLatin1String("set_default_save_as_path")) {
        setDefaultSaveAsDir(path);
        return true;
    }
    if (type == QLatin1String("set_default_export_path")) {
        setDefaultExportDir(path);
        return true;
    }
    if (type == QLatin1String("autosave_path")) {
        settings->setGlobalConfParaS(QStringLiteral("autosavePath"), path);
        return true;
    }
    // Reached only when no registered action and no built-in handler knows the kind. The false
    // makes finish drop saveSelectedOnly.
    qCWarning(ioLog) << "MyFileDialog: nothing handles the kind" << type << "yet; ignored" << path;
    return false;
}

void MyFileDialog::loadFileFromArgument()
{
    qCDebug(ioLog) << "loadFileFromArgument ";
    for (const QString& file : qAsConst(argumentFiles)) {
        const QString lower = file.toLower();
        // Names ending in .stl or .obj are taken in any case, "PART.STL" included; other names
        // count only while argumentFileGiven is set.
        const bool candidate = lower.endsWith(QLatin1String(".stl")) || lower.endsWith(QLatin1String(".obj"))
                               || argumentFileGiven;
        // isFile() passes over folders and missing paths. Those are skipped here without a
        // message; the one below is built from unopenedArguments alone.
        if (!file.isEmpty() && candidate && QFileInfo(file).isFile())
            loadUserFile_(file);
        qCDebug(ioLog) << "loadFileName:" << file;
    }
    // A mistyped name would otherwise start the program with an empty plate
    // and no word why.
    QStringList unopened;
    // Collects one line for each failed argument, so several of them end in a single message
    // instead of a row of dialogs.
    for (const UnopenedArgument& argument : qAsConst(unopenedArguments))
        unopened << tr("%1 could not be opened. %2")
                        .arg(QDir::toNativeSeparators(argument.path),
                             argument.there ? tr("The file cannot be read.") : tr("The file does not exist."));
    // Emptied before the message is shown, so a further call does not report the same names again.
    unopenedArguments.clear();
    if (!unopened.isEmpty())
        MessagePort::instance()->showError(tr("Open File"), unopened.join('\n'));
}
