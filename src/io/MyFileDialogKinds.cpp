// The dialog kinds: what each one shows (form, title, filter, start path).
#include "io/MyFileDialog.h"

#include "settings/PluginCatalogPort.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "settings/MachineListModel.h"
#include "core/ViewStatePort.h"

#include <QFileInfo>

namespace {

// A filter string holds groups separated by ";;", each a label followed by its patterns in
// parentheses, as Qt file dialogs read them.
const char* const kProjectFilter = "Project files (*.volmirax)";
const char* const kConfigFilter = "Config files (*.cfg)";
const char* const kImageFilter = "Image files (*.png *.bmp *.gif  *.jpg *.jpeg);; All files (*)";
// Used by the folder kinds only, where no file type is chosen.
const char* const kAnyFilter = "*(*.*)";

// How the start path of a kind is made.
enum class Start {
    Folder,          // the remembered folder
    FolderBase,      // "%1/<prefix>%2<suffix>" with folder and the default base name
    FolderMachine,   // "%1/<prefix>%2<suffix>" with folder and the cleaned printer name
    FolderProfile,   // same, with printer and current profile
    FolderAll,       // same, with printer and "_all"
    FolderExport,    // folder, default export base name and suffix
    // The printer's own mask picture if it has one, otherwise a path from the settings.
    Mask,
    DefaultSaveAs,
    DefaultExport,
    // The remembered folder with the fixed name ImageLayer and no suffix, so the user types or
    // picks the format.
    PreviewImage,
    // This one and PoFile ask the name hook registered for the kind; only the row's suffix tells
    // them apart.
    NetFile,
    PoFile,
};

// One line of the table below. The text members point at string literals, so a row can be handed
// out by pointer without copying and without anyone owning it.
struct KindRow
{
    // Compared exactly, case included, with the string the caller passes.
    const char* kind;
    MyFileDialog::Form form;
    // Only marked for translation here; requestForKind translates it for each request, so the
    // title follows the language in use at that moment.
    const char* title;
    const char* filter;  // null: built at run time
    Start start;
    // Prefix and suffix are pasted into an arg() pattern, so neither may hold a place marker such
    // as %1. Only the starts that put a name together from them use them.
    const char* prefix;
    const char* suffix;
};

using Form = MyFileDialog::Form;

// Adding a dialog starts with a row here. Each kind string must be unique, because the first match
// wins. The translation context must stay the class name, or tr() no longer finds the title. A
// null filter needs its own branch in requestForKind, otherwise the kind gets the slice export
// filter.
const KindRow kKinds[] = {
    {"load_mesh", Form::OpenFiles, QT_TRANSLATE_NOOP("MyFileDialog", "Open File"), nullptr, Start::Folder, "", ""},
    {"save", Form::SaveFile, QT_TRANSLATE_NOOP("MyFileDialog", "Save Project"), kProjectFilter, Start::FolderBase, "",
     ".volmirax"},
    {"save_as", Form::SaveFile, QT_TRANSLATE_NOOP("MyFileDialog", "Save All As"), nullptr, Start::FolderBase, "_",
     ".stl"},
    {"load_proj", Form::OpenFile, QT_TRANSLATE_NOOP("MyFileDialog", "Open Project"), kProjectFilter, Start::Folder,
     "", ""},
    {"save_proj", Form::SaveFile, QT_TRANSLATE_NOOP("MyFileDialog", "Save Project"), kProjectFilter,
     Start::FolderBase, "", ".volmirax"},
    {"save_proj_and_create_new", Form::SaveFile, QT_TRANSLATE_NOOP("MyFileDialog", "Save Project"), kProjectFilter,
     Start::FolderBase, "", ".volmirax"},
    {"save_proj_and_close", Form::SaveFile, QT_TRANSLATE_NOOP("MyFileDialog", "Save Project"), kProjectFilter,
     Start::FolderBase, "", ".volmirax"},
    {"save_slicer", Form::SaveFile, QT_TRANSLATE_NOOP("MyFileDialog", "Save Slicer"), nullptr, Start::FolderExport,
     "", ""},
    {"save_screenShot", Form::SaveFile, QT_TRANSLATE_NOOP("MyFileDialog", "Save Screenshot"), kImageFilter,
     Start::FolderBase, "screenShot_", ".png"},
    {"save_gif", Form::SaveFile, QT_TRANSLATE_NOOP("MyFileDialog", "Save Animation"), "Image files ( *.gif  )",
     Start::FolderBase, "animation_", ".gif"},
    {"mask", Form::OpenFile, QT_TRANSLATE_NOOP("MyFileDialog", "Select mask picture"), kImageFilter, Start::Mask, "",
     ""},
    {"load_image", Form::OpenFile, QT_TRANSLATE_NOOP("MyFileDialog", "Load picture"), kImageFilter, Start::Folder,
     "", ""},
    {"import_machine_cfg", Form::OpenFiles, QT_TRANSLATE_NOOP("MyFileDialog", "Import Configuration"), kConfigFilter,
     Start::Folder, "", ""},
    {"import_weight_support_cfg", Form::OpenFile, QT_TRANSLATE_NOOP("MyFileDialog", "Import Configuration"),
     kConfigFilter, Start::Folder, "", ""},
    {"import_auto_support_cfg", Form::OpenFile, QT_TRANSLATE_NOOP("MyFileDialog", "Import Configuration"),
     kConfigFilter, Start::Folder, "", ""},
    {"import_all_cfg", Form::OpenFile, QT_TRANSLATE_NOOP("MyFileDialog", "Import Configuration"), kConfigFilter,
     Start::Folder, "", ""},
    {"export_all_profile_cfg", Form::SaveFile, QT_TRANSLATE_NOOP("MyFileDialog", "Export Configuration"),
     kConfigFilter, Start::FolderAll, "_", "_profile.cfg"},
    {"export_single_profile_cfg", Form::SaveFile, QT_TRANSLATE_NOOP("MyFileDialog", "Export Configuration"),
     kConfigFilter, Start::FolderProfile, "_", "_profile.cfg"},
    {"export_weight_support_cfg", Form::SaveFile, QT_TRANSLATE_NOOP("MyFileDialog", "Export Support Configuration"),
     kConfigFilter, Start::FolderMachine, "_", "_support.cfg"},
    {"export_auto_support_cfg", Form::SaveFile,
     QT_TRANSLATE_NOOP("MyFileDialog", "Export Auto Support Configuration"), kConfigFilter, Start::FolderMachine, "_",
     "_autoSupport.cfg"},
    {"export_all_support_profile_cfg", Form::SaveFile,
     QT_TRANSLATE_NOOP("MyFileDialog", "Export All Support Configuration"), kConfigFilter, Start::FolderMachine, "_",
     "_all.cfg"},
    {"export_all_cfg", Form::SaveFile, QT_TRANSLATE_NOOP("MyFileDialog", "Export All Configuration"), kConfigFilter,
     Start::FolderMachine, "_", "_all.cfg"},
    {"import_plugin", Form::OpenFile, QT_TRANSLATE_NOOP("MyFileDialog", "Import Plugin"), "Plugin files (*.VXplugin)",
     Start::Folder, "", ""},
    {"build_plugin", Form::Directory, QT_TRANSLATE_NOOP("MyFileDialog", "Build Plugin"), kAnyFilter, Start::Folder, "",
     ""},
    {"set_default_save_as_path", Form::Directory, QT_TRANSLATE_NOOP("MyFileDialog", "Set Default Save AS Path"),
     kAnyFilter, Start::DefaultSaveAs, "", ""},
    {"set_default_export_path", Form::Directory, QT_TRANSLATE_NOOP("MyFileDialog", "Set Default Export Path"),
     kAnyFilter, Start::DefaultExport, "", ""},
    {"save_record_cmd", Form::SaveFile, QT_TRANSLATE_NOOP("MyFileDialog", "Export Record Command"),
     "Record files (*.rcd)", Start::FolderBase, "_", "_recordCmd.rcd"},
    {"save_all_record_cmd", Form::SaveFile, QT_TRANSLATE_NOOP("MyFileDialog", "Export All Record Command"),
     "Record files (*.rcd)", Start::FolderBase, "_", "_allRecordCmd.rcd"},
    {"import_file_to_net", Form::OpenFile, QT_TRANSLATE_NOOP("MyFileDialog", "Import File To Net"), "All files (*.*)",
     Start::Folder, "", ""},
    {"export_file_from_net", Form::SaveFile, QT_TRANSLATE_NOOP("MyFileDialog", "Export File From Net"),
     "All files (*.*)", Start::NetFile, "", ""},
    {"save_preview_img", Form::SaveFile, QT_TRANSLATE_NOOP("MyFileDialog", "Save Preview Image"),
     "Images (*.bmp *.png)", Start::PreviewImage, "", ""},
    {"load_pattern_file", Form::OpenFile, QT_TRANSLATE_NOOP("MyFileDialog", "Import Pattern File"),
     "grey/length,grey/length,... (*.txt);;Image files (*.png *.bmp )", Start::Folder, "", ""},
    {"autosave_path", Form::Directory, QT_TRANSLATE_NOOP("MyFileDialog", "Select Directory"), kAnyFilter,
     Start::Folder, "", ""},
    {"import_po", Form::OpenFile, QT_TRANSLATE_NOOP("MyFileDialog", "Import Po File"), "Po files (*.po)",
     Start::Folder, "", ""},
    {"export_po", Form::SaveFile, QT_TRANSLATE_NOOP("MyFileDialog", "Export Po File"), "Po files (*.po)",
     Start::PoFile, "", ".po"},
};

// Walks the table from the top and returns a pointer into it, which stays valid for the whole run,
// or null for an unknown kind.
const KindRow* findKind(const QString& type)
{
    for (const KindRow& row : kKinds)
        if (type == QLatin1String(row.kind))
            return &row;
    return nullptr;
}

} // namespace

// Turns a table row into a request using the printer, profile and folder current at the time of
// the call, so a request should not be kept for later. For an unknown kind `out` is left
// untouched; for a known one it must point to a request.
bool MyFileDialog::requestForKind(const QString& type, Request* out) const
{
    const KindRow* row = findKind(type);
    if (!row)
        return false;
    CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    ConfigSet* settings = ConfigSet::getInstance();
    const QString folder = ViewStatePort::instance()->lastFileFolder();
    const QString printer = MachineListModel::getInstance()->getCurrentMachineName();
    // The row's name pattern, with %1 for the folder and %2 for the name. For
    // export_weight_support_cfg it becomes "%1/_%2_support.cfg".
    const QString named = QStringLiteral("%1/") + QLatin1String(row->prefix) + QStringLiteral("%2")
                          + QLatin1String(row->suffix);

    Request request;
    request.form = row->form;
    request.title = tr(row->title);
    // Three rows have no fixed filter. Mesh loading offers the printer's readable formats plus
    // those of the plug-ins, "save_as" the printer's writable formats alone, and "save_slicer"
    // falls through to the export filter.
    if (row->filter)
        request.filter = QLatin1String(row->filter);
    else if (type == QLatin1String("load_mesh"))
        request.filter = mergePluginFilters(machine->readFileFormat, PluginCatalogPort::instance()->loadFilterList(1),
                                            PluginCatalogPort::instance()->loadSuffixPattern(1));
    else if (type == QLatin1String("save_as"))
        request.filter = mergePluginFilters(machine->writeFileFormat, QStringList(), QString());
    else
        request.filter = exportFilter();
    // Only a slice export refuses a typed suffix of a known but unlisted format; the other kinds
    // leave the flag off.
    request.refuseOtherFormats = type == QLatin1String("save_slicer");

    switch (row->start) {
    case Start::Folder:
        request.start = folder;
        break;
    case Start::FolderBase:
        // With folder /work and base name cube, "save_as" starts at /work/_cube.stl and "save_gif"
        // at /work/animation_cube.gif.
        request.start = named.arg(folder).arg(defaultBaseName_());
        break;
    case Start::FolderMachine:
        // The printer name is cleaned before it goes into a file name. If that gives P1,
        // "export_auto_support_cfg" proposes _P1_autoSupport.cfg.
        request.start = named.arg(folder).arg(cleanName_(printer));
        break;
    case Start::FolderProfile:
        // Printer and profile are joined first and cleaned together, so the profile name goes
        // through the same cleaning.
        request.start = named.arg(folder).arg(cleanName_(printer + '_' + machine->currProfile));
        break;
    case Start::FolderAll:
        // The row's suffix follows the "_all", so a printer P1 gives _P1_all_profile.cfg.
        request.start = named.arg(folder).arg(cleanName_(printer + QStringLiteral("_all")));
        break;
    case Start::FolderExport:
        // The row's prefix and suffix play no part here: both name and suffix depend on the
        // current slice preview, for example /work/_cube.vxr.
        request.start =
            QStringLiteral("%1/%2.%3").arg(folder).arg(getDefaultExportFileBaseName()).arg(getDefaultExportFileSuffix());
        break;
    case Start::Mask:
        request.start = machine->imageMaskFile.isEmpty() ? settings->getPath(14, QString()) : machine->imageMaskFile;
        break;
    case Start::DefaultSaveAs:
        // The stored folder is passed on as it is, without a check that it still exists.
        request.start = getDefaultSaveAsDir();
        break;
    case Start::DefaultExport:
        request.start = getDefaultExportDir();
        break;
    case Start::PreviewImage:
        request.start = QStringLiteral("%1/ImageLayer").arg(folder);
        break;
    case Start::NetFile:
    case Start::PoFile: {
        // The printer's file list and the translation editor name the file
        // through their own hook; a name from outside keeps only its
        // file-name part, so it cannot lead out of the folder.
        const auto hook = kindStartNames.constFind(type);
        // A kind without a hook gets an empty name. A hook that answers sub/part.bin contributes
        // only part.bin. The hook runs each time a request is built, so the name is the current
        // one.
        const QString proposed = hook == kindStartNames.cend() ? QString() : QFileInfo((*hook)()).fileName();
        request.start = named.arg(folder).arg(proposed);
        break;
    }
    }
    *out = request;
    return true;
}

QString MyFileDialog::mergePluginFilters(const QStringList& builtIn, const QStringList& pluginFilters,
                                         const QString& pluginPatterns)
{
    // Without plug-in groups, or with plug-in support off for the printer, the built-in groups
    // stay as they are; the patterns are then ignored too.
    if (pluginFilters.isEmpty() || !CurrentMachinePara::getInstance()->bPluginSupport)
        return builtIn.join(QStringLiteral(";;"));
    // This must come before first() and last() below, which need a list that is not empty.
    if (builtIn.isEmpty())
        return pluginFilters.join(QStringLiteral(";;"));
    const int n = builtIn.size();
    QStringList merged;
    // Two or more patterns mark the first group as the one that lists them all; a single-pattern
    // group is left alone. The cut is at the last parenthesis, so one in the label does no harm.
    // The patterns are inserted as given and must bring their own leading blank.
    QString first = builtIn.first();
    // The first group lists every supported pattern: the plug-in ones join it.
    if (n >= 2 && first.count(QStringLiteral("*.")) >= 2 && first.contains(')'))
        first = first.left(first.lastIndexOf(')')) + pluginPatterns + ')';
    merged << first;
    // Leaves out the first group, already added, and the last, kept for the end. With one or two
    // groups it does not run at all.
    for (int i = 1; i < n - 1; ++i)
        merged << builtIn.at(i);
    merged << pluginFilters;
    // With a single group the first is also the last, and without this test it would be listed
    // twice.
    if (n > 1)
        merged << builtIn.last();
    return merged.join(QStringLiteral(";;"));
}
