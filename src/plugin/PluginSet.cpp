/*
 * Plug-in folders become records, the records become file filters for the current printer, and one
 * external converter at a time is run from them. A run goes through prepareRun, which copies the
 * paths and the program, then the startProgress_Notify signal, which reaches startProcessSlot.
 * From there the QProcess signals drive it: output lines update the progress display, and the end
 * of the process leads to processFinishedSlot, which places or drops the output and calls endRun_.
 * The shared processRunning flag spans that whole path and keeps a second run out. Printer changes
 * rebuild the filters but leave the records as they were scanned.
 */
#include "plugin/PluginSet.h"

#include "core/NumberText.h"
#include "io/MeshLoaderBase.h"
#include "jobs/JobSequence.h"
#include "plugin/AddMachinePlugin.h"
#include "plugin/PluginLog.h"
#include "plugin/PluginManifest.h"
#include "scene/WindowOpHub.h"
#include "settings/ConfigSet.h"
#include "settings/VendorListModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Most bytes taken per read. The rest of a longer line comes with the next read, without its
// prefix, and goes to the debug log.
constexpr int kLineLimit = 1000;
constexpr int kFailureShownMs = 3000;
// Upper bound on how long the destructor blocks for a killed converter.
constexpr int kStopWaitMs = 3000;

// Splitting an empty text gives one empty entry, so the removal is what makes an absent key an
// empty list. bindingMatches depends on that: a list with no entries fits every printer.
// "stl,,obj" gives "stl" and "obj".
QStringList listOf(const QJsonObject& manifest, const QString& key)
{
    QStringList list = manifestText(manifest, key).split(',');
    list.removeAll(QString());
    return list;
}

// `from` is the length of the prefix: "progress:0.5\r\n" with 9 gives "0.5".
QString lineRest(const QString& line, int from)
{
    return line.mid(from).remove('\r').remove('\n');
}

// For these targets the program builds the archive itself from the folder inputPath, so both
// putOutputInPlace_ and removeIntermediate_ ask here and must get the same answer.
bool packsIntoZip(const QString& path)
{
    return path.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)
           || path.endsWith(QLatin1String(".cws"), Qt::CaseInsensitive);
}

// A filter list read from the printer's settings; a printer without the
// setting gives an empty list, not the store's placeholder.
QStringList printerFilters(const char* key)
{
    const QString text = ConfigSet::getInstance()->getMachineConfParaS(QString::fromLatin1(key), QString());
    if (text == QLatin1String("not initial"))
        return QStringList();
    QStringList list = text.split(',');
    list.removeAll(QString());
    return list;
}

} // namespace

PluginSet::PluginSet(QObject* parent)
    : QObject(parent)
{
    ConfigSet* config = ConfigSet::getInstance();
    // Scan order is priority: recordFor_ returns the first record that fits, so a plug-in under
    // path 9 wins over one under path 8 for the same suffix. Both scans must come before
    // changeMachineSlot, which builds the filters from the records.
    scanFolder_(config->getPath(9, QString()));
    scanFolder_(config->getPath(8, QString()));
    changeMachineSlot();
    addDevicesToCatalogue_();
    connect(&process, &QProcess::readyReadStandardOutput, this, &PluginSet::readLineSlot);
    connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &PluginSet::processFinishedSlot);
    connect(&process, &QProcess::errorOccurred, this, &PluginSet::processErrorSlot_);
    connect(config, &ConfigSet::changeMachineSig, this, &PluginSet::changeMachineSlot);
    connect(this, &PluginSet::startProgress_Notify, this, &PluginSet::startProcessSlot);
}

PluginSet::~PluginSet()
{
    // Without this the kill below would deliver finished to processFinishedSlot during the wait,
    // and a half-destroyed object would update the view.
    process.disconnect(this);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(kStopWaitMs);
    }
    // Not empty only while a run's output has neither been put in place nor dropped.
    if (!scratchOutput.isEmpty())
        QFile::remove(scratchOutput);
    // The waiting job was given the same flag, so it must not go on reading "running" once this
    // object is gone.
    processRunning->store(false);
}

// ------------------------------------------------------------------ records

void PluginSet::scanFolder_(const QString& root)
{
    const QDir dir(root);
    // Direct subfolders only, sorted by name, so that the choice between plug-ins with the same
    // suffix does not depend on the disk's order.
    for (const QString& entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString folder = dir.absoluteFilePath(entry);
        if (!QFileInfo::exists(folder + QStringLiteral("/plugin.json")))
            continue;
        PluginRecord record;
        if (readRecord(folder, &record))
            records.append(record);
    }
}

bool PluginSet::readRecord(const QString& folder, PluginRecord* record)
{
    QString parseError;
    const QJsonObject m = readManifest(folder + QStringLiteral("/plugin.json"), &parseError);
    if (m.isEmpty()) {
        qCWarning(pluginLog) << "PluginSet::readRecord" << __LINE__ << "error:" << parseError;
        return false;
    }
    // Filled apart from the caller's record, which stays untouched when a later check returns
    // false.
    PluginRecord r;
    r.folder = folder;
    r.name = manifestText(m, QStringLiteral("info.name"));
    r.vender = manifestText(m, QStringLiteral("info.vender"));
    if (r.vender.isEmpty())
        r.vender = QStringLiteral("Others");
    r.type = manifestText(m, QStringLiteral("info.type"));
    r.inputSuffix = listOf(m, QStringLiteral("info.inputSuffix"));
    r.outputSuffix = listOf(m, QStringLiteral("info.outputSuffix"));
    r.bindingDevice = listOf(m, QStringLiteral("info.bindingDevice"));
    r.description = manifestText(m, QStringLiteral("info.description"));
    r.author = manifestText(m, QStringLiteral("info.author"));
    r.email = manifestText(m, QStringLiteral("info.email"));
    r.detail = manifestText(m, QStringLiteral("info.detail"));
    // A record that needs a newer program is still kept; recordFor_ and addDevicesToCatalogue_
    // pass it over.
    r.requireVersion = manifestText(m, QStringLiteral("info.requireVersion"));
    // A plain "vX.Y.Z" (or "X.Y.Z") floor, without editions.
    r.versionSatisfied = programVersionAtLeast(r.requireVersion);
    manifestTextList(m, QStringLiteral("info.machineSpecificFormat"), r.machineSpecificFormat);
    // manifestInt writes only when the key is present, so this 0 stands for an absent key and
    // reads as false.
    int bidirectional = 0;
    manifestInt(m, QStringLiteral("info.bidirectionalConversion"), bidirectional);
    r.bidirectionalConversion = bidirectional > 0;

    // Only a program inside the plug-in's own folder is ever run.
    const QString named = manifestText(m, QStringLiteral("info.winExecPath"));
    // Naming no program is allowed, as a "device" record needs none; recordFor_ skips such
    // records. A program that is named but does not resolve rejects the whole plug-in.
    if (!named.isEmpty()) {
        r.execPath = converterInside(folder, named);
        if (r.execPath.isEmpty()) {
            qCWarning(pluginLog) << "PluginSet::readRecord" << __LINE__ << "plugin exec not exist:"
                                 << folder + '/' + named;
            return false;
        }
    }
    qCDebug(pluginLog) << "PluginSet::readRecord" << __LINE__ << "load plugin:" << r.name
                       << r.author + '/' + r.email + '/' + r.detail;
    *record = r;
    return true;
}

// The current printer plays no part here: bindingDevice is not checked, and one pass at
// construction is enough.
void PluginSet::addDevicesToCatalogue_()
{
    QVector<VendorListModel::PluginMachine> machines;
    for (const PluginRecord& r : qAsConst(records)) {
        if (r.type != QLatin1String("device") || !r.versionSatisfied)
            continue;
        const QString type = AddMachinePlugin::readMachineType(r.folder + QStringLiteral("/device.cfg"));
        if (type.isEmpty()) {
            qCWarning(pluginLog) << "PluginSet::addDevicesToCatalogue_" << __LINE__ << "no machineType in" << r.folder;
            continue;
        }
        machines.append(VendorListModel::PluginMachine(
            r.vender, type, type, AddMachinePlugin::pictureUrl(r.folder + QStringLiteral("/device.png")), true));
    }
    if (!machines.isEmpty())
        VendorListModel::getInstance()->updateVenderSlot(machines);
}

// ------------------------------------------------------------------ suffixes

bool PluginSet::bindingMatches(const QStringList& patterns, const QString& machineType)
{
    // A star stands for any text at one end of a pattern: "Alpha*" fits "Alpha 2", "*Mini" fits
    // "Alpha Mini". With stars at both ends, one of them is compared as a plain character. Letter
    // case counts.
    if (patterns.isEmpty())
        return true;
    for (const QString& p : patterns) {
        if (p == QLatin1String("*"))
            return true;
        if (p.startsWith('*') && machineType.endsWith(p.mid(1)))
            return true;
        if (p.endsWith('*') && machineType.startsWith(p.left(p.size() - 1)))
            return true;
        if (p == machineType)
            return true;
    }
    return false;
}

void PluginSet::addSuffixes_(QStringList& filters, const QStringList& suffixes, const QString& label)
{
    for (const QString& suffix : suffixes) {
        // Joined anew for each suffix, because the list grows in this loop and a suffix repeated
        // by one plug-in must be found too.
        const QString text = filters.join(',');
        const QString offered = QStringLiteral("*.") + suffix;
        // The closing character keeps a short suffix from being taken for a longer one: "st" looks
        // for "*.st)" or "*.st ", and neither is in "Mesh(*.stl)". The blank covers entries that
        // list several suffixes.
        if (text.contains(offered + ')') || text.contains(offered + ' '))
            continue;
        filters << (label.isEmpty() ? suffix : label) + QStringLiteral("(*.") + suffix + ')';
    }
}

void PluginSet::changeMachineSlot()
{
    // Set before the loop, which matches bindings against it; recordFor_ uses the same value
    // later.
    machineType = ConfigSet::getInstance()->getMachineConfParaS(QStringLiteral("machineType"), QString());
    // The printer's own filters go in first, so addSuffixes_ leaves out plug-in suffixes they
    // already offer. Mesh output has no printer setting and starts empty.
    inputFilters = printerFilters("readFileFormat");
    meshOutputFilters.clear();
    slicerOutputFilters = printerFilters("defaultSlicerExport");
    for (const PluginRecord& r : qAsConst(records)) {
        if (!bindingMatches(r.bindingDevice, machineType))
            continue;
        const QString label = r.description.isEmpty() ? r.name : r.description;
        if (r.type == QLatin1String("input"))
            addSuffixes_(inputFilters, r.inputSuffix, label);
        else if (r.type == QLatin1String("outputMesh"))
            addSuffixes_(meshOutputFilters, r.outputSuffix, label);
        else if (r.type == QLatin1String("outputSlicer"))
            addSuffixes_(slicerOutputFilters, r.outputSuffix, label);
    }
}

// ------------------------------------------------------------------ runs

const PluginSet::PluginRecord* PluginSet::recordFor_(const QString& type, const QString& path) const
{
    // The part after the last dot, compared without letter case: "part.v2.STL" fits a record with
    // "stl".
    const QString suffix = QFileInfo(path).suffix();
    for (const PluginRecord& r : records) {
        if (r.execPath.isEmpty() || !r.versionSatisfied || !bindingMatches(r.bindingDevice, machineType))
            continue;
        if (type == QLatin1String("input") && r.type == QLatin1String("input")
            && r.inputSuffix.contains(suffix, Qt::CaseInsensitive))
            return &r;
        if (type == QLatin1String("output")
            && (r.type == QLatin1String("outputMesh") || r.type == QLatin1String("outputSlicer"))
            && r.outputSuffix.contains(suffix, Qt::CaseInsensitive))
            return &r;
    }
    // A found record is returned as a pointer into `records`, valid only until that list changes;
    // prepareRun copies what it needs at once.
    return nullptr;
}

bool PluginSet::prepareRun(const QString& type, const QString& input, const QString& output)
{
    // The fields set below belong to the running conversion until its end was handled. A refused
    // call leaves them as they were.
    if (isRunning())
        return false;
    // The foreign format decides: the source file's suffix when opening, the target's when
    // writing.
    const PluginRecord* r = recordFor_(type, type == QLatin1String("input") ? input : output);
    if (!r)
        return false;
    execType = type;
    inputPath = input;
    outputPath = output;
    execPath = r->execPath;
    return true;
}

void PluginSet::startProcessSlot()
{
    if (isRunning() || execPath.isEmpty()) {
        qCWarning(pluginLog) << "PluginSet::startProcessSlot" << __LINE__ << "no converter chosen or one still runs";
        return;
    }
    qCDebug(pluginLog) << "PluginSet::startProcessSlot" << __LINE__ << "execPath:" << execPath;
    WindowOpHub* view = WindowOpHub::getInstance();
    view->setProgressText(tr("Converting format ..."));
    view->setProgressValue(1.1f);
    // processFinishedSlot takes any text here as a failure, so a message from the last run would
    // fail this one.
    errorText.clear();
    scratchOutput = scratchPathBeside(outputPath);
    if (scratchOutput.isEmpty()) {
        endRun_(false, tr("Conversion failed!") + tr("The folder of %1 cannot be written.").arg(outputPath));
        return;
    }
    // Set before start(), which can report FailedToStart while still running; processErrorSlot_
    // ignores errors when the flag is off.
    processRunning->store(true);
    process.setReadChannel(QProcess::StandardOutput);
    // The arguments go as a list, without a shell, so paths with blanks need no quoting.
    process.start(execPath, {inputPath, scratchOutput}, QIODevice::ReadOnly);

    auto* job = new WaitForPluginProcess(processRunning);
    connect(job, &WaitForPluginProcess::requestKillSig, this, &PluginSet::killProcessSlot);
    JobSequence::getInstance()->addJob(job);
}

void PluginSet::readLineSlot()
{
    WindowOpHub* view = WindowOpHub::getInstance();
    // An incomplete line stays buffered until its newline arrives.
    while (process.canReadLine()) {
        const QString line = QString::fromUtf8(process.readLine(kLineLimit));
        if (line.startsWith(QLatin1String("progress:"))) {
            // A garbled line must not throw the bar back to 0.
            const QString rest = lineRest(line, 9);
            if (const std::optional<float> value = NumberText::toFloat(rest))
                view->setProgressValue(*value);
            else
                qCWarning(pluginLog).noquote() << "converter progress line ignored:" << NumberText::notANumber("progress", rest);
        } else if (line.startsWith(QLatin1String("info:"))) {
            // The converter's text serves as the key for a translation; without one it is shown as
            // sent.
            view->setProgressText(tr(lineRest(line, 5).toUtf8().constData()));
        } else if (line.startsWith(QLatin1String("error:"))) {
            // A later error line replaces an earlier one. The text also fails the run, even with
            // exit code 0.
            errorText = lineRest(line, 6);
            view->setProgressText(errorText);
        } else {
            qCDebug(pluginLog) << "====" << line;
        }
    }
}

void PluginSet::processErrorSlot_(QProcess::ProcessError error)
{
    // A program that never started sends no end of its own.
    if (error != QProcess::FailedToStart || !isRunning())
        return;
    // Stored first, since processFinishedSlot builds its failure message from it.
    errorText = process.errorString();
    processFinishedSlot(-1, QProcess::CrashExit);
}

void PluginSet::processFinishedSlot(int exitCode, QProcess::ExitStatus exitStatus)
{
    // endRun_ clears the flag, so an end that was already handled is not handled again.
    if (!isRunning())
        return;
    // Lines may still be buffered when the process ends, and an error among them has to count in
    // the verdict below.
    readLineSlot();
    qCDebug(pluginLog) << "PluginSet::processFinishedSlot" << __LINE__ << "execType" << execType << "outputPath:"
                       << outputPath << " inputPath:" << inputPath;
    // A crash, an exit code or an error line each mean the output is not to
    // be trusted, whatever the converter left behind.
    const bool converterSucceeded = exitStatus == QProcess::NormalExit && exitCode == 0 && errorText.isEmpty();
    // Must come before removeIntermediate_, because packing an archive reads the folder inputPath.
    const bool inPlace = putOutputInPlace_(converterSucceeded);
    // In an "input" run inputPath is the file being opened, not an intermediate, so it stays.
    if (execType != QLatin1String("input"))
        removeIntermediate_();
    QString failure;
    if (!inPlace)
        failure = !errorText.isEmpty() ? errorText
                                       : tr("Conversion failed!") + tr("Error code:%1").arg(exitCode);
    endRun_(inPlace, failure);
}

bool PluginSet::putOutputInPlace_(bool converterSucceeded)
{
    bool ok = converterSucceeded;
    if (ok && execType != QLatin1String("input") && packsIntoZip(outputPath)) {
        // The archive takes over the scratch name, so whatever the converter wrote there goes
        // first.
        QFile::remove(scratchOutput);
        ok = packFolderInto(inputPath, scratchOutput);
    }
    // A missing file has size 0 too, so a converter that reports success without writing anything
    // still fails.
    ok = ok && QFileInfo(scratchOutput).size() > 0;
    // The first step that touches outputPath; after any earlier failure the old file is still
    // there.
    ok = ok && replaceWithSynced(scratchOutput, outputPath);
    if (!ok)
        QFile::remove(scratchOutput);
    // Forgotten in both cases, so the destructor does not try to remove it again.
    scratchOutput.clear();
    return ok;
}

void PluginSet::removeIntermediate_()
{
    const QFileInfo input(inputPath);
    // Runs after failures too. A folder goes only when the target is an archive, and a link to a
    // folder is left alone. A file goes unless it has the same path as the output, which would
    // delete the result.
    if (packsIntoZip(outputPath) && input.isDir() && !input.isSymLink())
        QDir(inputPath).removeRecursively();
    else if (input.isFile() && input.absoluteFilePath() != QFileInfo(outputPath).absoluteFilePath())
        QFile::remove(inputPath);
}

void PluginSet::endRun_(bool succeeded, const QString& failureText)
{
    WindowOpHub* view = WindowOpHub::getInstance();
    if (!succeeded) {
        view->setProgressText(QString());
        view->setDisappearProgressText(failureText, kFailureShownMs);
    } else if (execType == QLatin1String("input")) {
        view->loadFile(outputPath);
    } else {
        view->setProgressText(MeshLoaderBase::writtenText(outputPath));
    }
    view->setProgressValue(0.0f);
    // Each run is chosen anew: the intermediate of this one may be gone.
    execPath.clear();
    // Cleared last: while the view calls above run, isRunning() is still true and prepareRun
    // refuses a new run.
    processRunning->store(false);
}

// Only ends the process. The finished signal then reports a crash exit, and processFinishedSlot
// drops the scratch file and clears the flag.
void PluginSet::killProcessSlot()
{
    if (process.state() != QProcess::NotRunning)
        process.kill();
}
