#include "plugin/ExecutablePlugin.h"

#include "plugin/ConverterProcess.h"
#include "plugin/PluginLog.h"
#include "plugin/PluginManifest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// What one read of the converter's output takes at most.
constexpr qint64 kLinePieceBytes = 1023;

QStringList splitKept(const QString& text)
{
    return text.split(',');
}

QString suffixAfterLastDot(const QString& path)
{
    const int dot = path.lastIndexOf('.');
    return dot < 0 ? path : path.mid(dot + 1);
}

} // namespace

ExecutablePlugin::ExecutablePlugin()
    : process(new ConverterProcess)
{
    commands.insert(QStringLiteral("load"), [this](QVariantList& a) { return startLoad(a); });
    commands.insert(QStringLiteral("save"), [this](QVariantList& a) { return startSave(a); });
    commands.insert(QStringLiteral("getmiddlesuffix"), [this](QVariantList& a) { return appendMiddleSuffix(a); });
    connect(this, &ExecutablePlugin::startProcessSig, this, &ExecutablePlugin::processStart);
    connect(process, &QProcess::readyReadStandardOutput, this, &ExecutablePlugin::processMessageParse,
            Qt::DirectConnection);
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &ExecutablePlugin::processFinishSlot);
    connect(process, &QProcess::errorOccurred, this, &ExecutablePlugin::deRun, Qt::DirectConnection);
}

ExecutablePlugin::~ExecutablePlugin()
{
    process->disconnect(this);
    stopProcess_();
    delete process;
}

void ExecutablePlugin::stopProcess_()
{
    // Asked first, a converter removes its partial output itself; one that
    // does not end in time is killed, and with it whatever it started.
    process->stopGroup(kTerminateGraceMs);
}

bool ExecutablePlugin::canHandle(const QVariantList& modeAndPath)
{
    if (!valid || modeAndPath.size() < 2)
        return false;
    const QString mode = modeAndPath.at(0).toString();
    const QString suffix = suffixAfterLastDot(modeAndPath.at(1).toString());
    if (mode.compare(QLatin1String("load"), Qt::CaseInsensitive) == 0)
        return InputSuffix.contains(suffix, Qt::CaseInsensitive);
    if (mode.compare(QLatin1String("save"), Qt::CaseInsensitive) == 0)
        return OutputSuffix.contains(suffix, Qt::CaseInsensitive);
    return false;
}

bool ExecutablePlugin::runCommand(const QString& command, QVariantList& arguments)
{
    const auto entry = commands.constFind(command.toLower());
    if (!valid || entry == commands.constEnd())
        return false;
    return entry.value()(arguments);
}

bool ExecutablePlugin::appendMiddleSuffix(QVariantList& arguments)
{
    if (arguments.isEmpty() || arguments.at(0).userType() != QMetaType::QString)
        return false;
    const QString suffix = MiddleSuffix.isEmpty() ? QStringLiteral("gf") : MiddleSuffix;
    arguments[0] = arguments.at(0).toString() + '.' + suffix;
    return true;
}

bool ExecutablePlugin::startLoad(QVariantList& arguments)
{
    emit startProcessSig(arguments, ++requestedRun);
    return true;
}

bool ExecutablePlugin::startSave(QVariantList& arguments)
{
    QVariantList reversed;
    for (auto it = arguments.crbegin(); it != arguments.crend(); ++it)
        reversed << *it;
    emit startProcessSig(reversed, ++requestedRun);
    return true;
}

void ExecutablePlugin::resolveExecPath(const QJsonObject& manifest)
{
    ExecPath = manifestText(manifest, QStringLiteral("info.winExecPath"));
    fullExecPath.clear();
    if (ExecPath.isEmpty())
        return;
    // Only a program inside the plug-in's own folder is ever run.
    fullExecPath = converterInside(pluginPath, ExecPath);
    if (fullExecPath.isEmpty())
        qCWarning(pluginLog) << "ExecutablePlugin::resolveExecPath" << __LINE__
                             << "converter outside the plug-in folder"
                             << ExecPath;
}

bool ExecutablePlugin::loadFolder(const QString& pluginFolder)
{
    pluginPath = pluginFolder;
    const QJsonObject m = readManifest(locateManifest(pluginFolder));
    if (m.isEmpty())
        return false;
    valid = true;
    readInfo(m);
    loadExecInfo(m);
    return true;
}

void ExecutablePlugin::loadExecInfo(const QJsonObject& manifest)
{
    resolveExecPath(manifest);
    MiddleSuffix = manifestText(manifest, QStringLiteral("info.middleSuffix"));
    InputSuffix = splitKept(manifestText(manifest, QStringLiteral("info.inputSuffix")));
    OutputSuffix = splitKept(manifestText(manifest, QStringLiteral("info.outputSuffix")));
    BindingDevice = splitKept(manifestText(manifest, QStringLiteral("info.bindingDevice")));
    QStringList formats;
    manifestTextList(manifest, QStringLiteral("info.machineSpecificFormat"), formats);
    MachineSpecifyFormat = formats;
    // Runnable by the user who installed it, nobody else.
    if (!fullExecPath.isEmpty())
        QFile::setPermissions(fullExecPath, QFile::permissions(fullExecPath) | QFile::ExeOwner | QFile::ExeUser);
    emit addSuffixSig(InputSuffix, OutputSuffix);
}

void ExecutablePlugin::clearExecInfo()
{
    if (!valid)
        return;
    emit delSuffixSig(QStringList(InputSuffix), QStringList(OutputSuffix));
    ExecPath.clear();
    fullExecPath.clear();
    MiddleSuffix.clear();
    InputSuffix.clear();
    OutputSuffix.clear();
    BindingDevice.clear();
    MachineSpecifyFormat.clear();
}

void ExecutablePlugin::processStart(QVariantList arguments, int run)
{
    activeRun = run;
    if (cancelledRun == run) {
        reportEnd_(-1, QProcess::CrashExit);
        return;
    }
    QStringList texts;
    for (const QVariant& a : arguments)
        texts << a.toString();
    if (ExecPath.isEmpty()) {
        // No converter: the middle file is already the result.
        if (texts.size() >= 2)
            QFile::copy(texts.at(0), texts.at(1));
        reportEnd_(0, QProcess::NormalExit);
        return;
    }
    if (fullExecPath.isEmpty()) {
        reportEnd_(-1, QProcess::CrashExit);
        return;
    }
    if (processCallback)
        processCallback(1.1f, tr("Converting format") + QStringLiteral("..."));
    else
        qCWarning(pluginLog) << "ExecutablePlugin::processStart" << __LINE__ << "Process CallBackFunction Is Null";
    process->setReadChannel(QProcess::StandardOutput);
    process->start(fullExecPath, texts, QIODevice::ReadWrite);
}

void ExecutablePlugin::processMessageParse()
{
    float value = 0.0f;
    QString text;
    // A line longer than a piece is taken in pieces as it comes, not held
    // back until its line feed: output without one must not pile up.
    while (process->canReadLine() || process->bytesAvailable() >= kLinePieceBytes) {
        const QString line = QString::fromUtf8(process->readLine(kLinePieceBytes + 1));
        if (line.startsWith(QLatin1String("process:"))) {
            value = QString(line.mid(8)).remove('\r').remove('\n').trimmed().toFloat();
        } else if (line.startsWith(QLatin1String("info:"))) {
            text = line.mid(5);
        } else if (line.startsWith(QLatin1String("error:"))) {
            text = line.mid(6);
        } else {
            qCDebug(pluginLog) << "plugin printf : " << line;
        }
        qCDebug(pluginLog) << "processMessage " << value << text;
        if (!processCallback)
            qCWarning(pluginLog) << "ExecutablePlugin::processMessageParse" << __LINE__ << "callBackFunction is null";
        else if (value != 0.0f)
            processCallback(value, text);
    }
}

void ExecutablePlugin::deRun()
{
    cancelledRun = requestedRun.load();
    stopProcess_();
    processFinishSlot(-1, QProcess::CrashExit);
}

void ExecutablePlugin::processFinishSlot(int exitCode, QProcess::ExitStatus exitStatus)
{
    reportEnd_(exitCode, exitStatus);
}

void ExecutablePlugin::reportEnd_(int exitCode, QProcess::ExitStatus exitStatus)
{
    // A crash shows as an error and as the end of the process: one report
    // per run, and none for a run that was never started.
    if (activeRun == 0 || endedRun == activeRun)
        return;
    // A run we stopped did not end of itself, whatever code the converter
    // left on its way out.
    if (cancelledRun == activeRun) {
        exitCode = -1;
        exitStatus = QProcess::CrashExit;
    }
    endedRun = activeRun;
    emit processFinishNotifyOutSideSig(this, exitCode, exitStatus);
    qCDebug(pluginLog) << "ExecutablePlugin::processFinishSlot" << __LINE__ << "process is finish" << exitCode
                       << (exitStatus == QProcess::NormalExit ? "NormalExit" : "CrashExit");
}
