/*
 * Keeps the current model, the progress line and the last used folder, and hands file requests to
 * ModelFileService and link commands to the tools. The progress text doubles as a command channel:
 * setProgressText takes "@@:" instructions besides plain text, and a delay started that way ends
 * in infoDispear, which empties the line. Changes of the current model go through
 * pointCurrentModelAt_ for its render lock; forgetModel assigns directly because its caller holds
 * the render mutex.
 */
#include "scene/WindowOpHub.h"

#include "core/GuiRenderLock.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "platform/PortSlot.h"
#include "scene/CurrentModelPara.h"
#include "scene/ModelFileService.h"
#include "settings/CommandRecorderPort.h"
#include "settings/ConfigSet.h"
#include "slicer/ToolDialogsPort.h"
#include "tools/ToolsProxy.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <cmath>

namespace {
PortSlot<WindowOpHub> windowOpHubSlot;
} // namespace

WindowOpHub* WindowOpHub::getInstance() { return windowOpHubSlot.get(); }
void WindowOpHub::install(WindowOpHub* hub) { windowOpHubSlot.install(hub); }
void WindowOpHub::installMaker(WindowOpHub* (*maker)()) { windowOpHubSlot.installMaker(maker); }

void WindowOpHub::forgetModel(const Model* model)
{
    // The pointers are only compared and the model is never dereferenced, so this also works for a
    // model that is about to be freed.
    if (currentModel == model)
        currentModel = nullptr;
    if (hoveredModel == model)
        hoveredModel = nullptr;
}

WindowOpHub::WindowOpHub()
{
    connect(&infoTimer, &QTimer::timeout, this, &WindowOpHub::infoDispear);
    // Files the lower layers' dialogs and drops choose reach the service
    // from now on.
    ModelFileService::getInstance();
}

WindowOpHub::~WindowOpHub() { windowOpHubSlot.uninstall(this); }

// ---------------------------------------------------------------- modes

void WindowOpHub::setSupportMode(bool enable)
{
    // Asking for the mode already set sends no second signal.
    if (enable == isSupportMode)
        return;
    isSupportMode = enable;
    emit supportModeSwitch_Sig(enable);
}

void WindowOpHub::setCurrentModel(bool selected, Model* model)
{
    currentSelected = selected;
    if (selected && model) {
        pointCurrentModelAt_(model);
        CommandRecorderPort::instance()->record(QStringLiteral("@selectModel"),
                                                QString::number(ModelSet::getInstance()->indexOf(model)), true);
        CurrentModelPara::getInstance()->updateCurrentModel(model);
        return;
    }
    // Deselecting empties the panels but leaves currentModel as it was; clearCurrentModel is what
    // resets the pointer.
    CurrentModelPara::getInstance()->updateCurrentModel(nullptr);
}

void WindowOpHub::clearCurrentModel()
{
    pointCurrentModelAt_(nullptr);
}

void WindowOpHub::pointCurrentModelAt_(Model* model)
{
    GuiRenderLock frame;
    currentModel = model;
}

void WindowOpHub::showFullHeight()
{
    // Both ratios are set before the one update, so it never works with a half-restored range.
    topVisibleHeight_Ratio = 1.0;
    bottomVisibleHeight_Ratio = 0.0;
    updateVisibleHeights();
}

// ---------------------------------------------------------------- folders

QString WindowOpHub::lastFileFolder() const
{
    // Tested on every call, because the folder may have been deleted or its drive removed since it
    // was stored; the desktop then stands in.
    if (!lastFolder.isEmpty() && QFileInfo(lastFolder).isDir())
        return lastFolder;
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

void WindowOpHub::setLastFileFolder(const QString& path)
{
    lastFilePath = path;
    const QString folder = QFileInfo(path).absolutePath();
    // QFileInfo takes what follows the last slash as the file name: "/a/examples/" gives
    // "/a/examples", but "/a/examples" would give "/a". Only this one folder is excluded; a file
    // in a subfolder of it still changes lastFolder.
    const QString examples = QFileInfo(ConfigSet::getInstance()->getPath(0, QStringLiteral("examples/"))).absolutePath();
    // The shipped examples are no place to save the user's work in.
    if (QDir(folder) != QDir(examples))
        lastFolder = folder;
    emit lastFileFolder_Notify();
}

void WindowOpHub::loadFile(QString file)
{
    ModelFileService::getInstance()->loadFile(file);
}

void WindowOpHub::saveFile(QString file, MeshHandleDoneCallBack_pf pf, void* private_dat, bool verbose, bool isBlock)
{
    ModelFileService::getInstance()->saveFile(file, pf, private_dat, verbose, isBlock);
}

// ---------------------------------------------------------------- progress

void WindowOpHub::setProgressValue(float value)
{
    // Callers may pass a fraction or a percentage: 45 becomes 0.45, while exactly 1 counts as a
    // fraction and stays 1.
    if (value > 1.0f)
        value /= 100.0f;
    // Small steps are dropped to spare the interface. The comparison is with the last value
    // announced, so they still add up: after 0.45, 0.455 is dropped and 0.461 passes. Zero is
    // exempt, so a reset from 0.005 gets through.
    if (value != 0.0f && std::fabs(value - progressVal) < 0.01f)
        return;
    progressVal = value;
    emit progressVal_Notify();
}

void WindowOpHub::setProgressText(QString s)
{
    // "@@:delay:3000" splits into three parts and starts the timer with 3000 ms, leaving the shown
    // text alone. Other texts with this prefix are swallowed and never displayed.
    if (s.startsWith(QLatin1String("@@:"))) {
        const QStringList parts = s.split(':');
        if (parts.size() == 3 && parts[1] == QLatin1String("delay"))
            infoTimer.start(parts[2].toInt());
        return;
    }
    progressText = s;
    emit progressText_Notify();
    // A plain text cancels a running delay, so a new message is not wiped by the countdown of the
    // one before. It also ends the timer after a timeout, since a QTimer repeats by default.
    if (infoTimer.isActive())
        infoTimer.stop();
}

void WindowOpHub::setDisappearProgressText(QString s, int ms)
{
    // The text has to go first: a plain text stops the timer, so the opposite order would cancel
    // the delay just started.
    setProgressText(s);
    setProgressText(QStringLiteral("@@:delay:%1").arg(ms));
}

void WindowOpHub::infoDispear()
{
    progressVal = 0.0f;
    emit progressVal_Notify();
    setProgressText(QString());
    infoTimer.stop();
}

void WindowOpHub::clearProgress()
{
    setProgressValue(0.0f);
    setProgressText(QString());
}

void WindowOpHub::closeProgress()
{
    emit closeProgressSig();
}

// ---------------------------------------------------------------- link commands

bool WindowOpHub::execCMD(QString cmd)
{
    if (cmd.startsWith(QLatin1String("@CMD:"))) {
        // "@CMD:AUTOSCALE:7" gives the name in part 1 and the id in part 2. The size checks below
        // keep parts[2] within the list.
        const QStringList parts = cmd.split(':');
        const QString name = parts.value(1);
        ToolsProxy* tools = ToolsProxy::getInstance();
        if (name == QLatin1String("AUTOSCALE") && parts.size() == 3) {
            tools->doOperation(QStringLiteral("autoScale"), QString(), parts[2], true);
        } else if (name == QLatin1String("IMPORT_AS_INCH") && parts.size() == 3) {
            bool ok = false;
            const int id = parts[2].toInt(&ok);
            // The link names its model by id, so that model becomes current before the operations
            // are issued; an id that is not a number leaves no model current.
            pointCurrentModelAt_(ok ? ModelSet::getInstance()->getModelById(id) : nullptr);
            tools->doOperation(QStringLiteral("scale"), QStringLiteral("xyzratio"), QStringLiteral("2540"), true);
            tools->doOperation(QStringLiteral("autoLayout"), QStringLiteral("method"), QStringLiteral("Default"),
                               false);
        } else if (name == QLatin1String("SHOW_SLICER_OPTION")) {
            ToolDialogsPort::instance()->setDialogSlicerOptionVisible(true);
        }
    }
    // The message that carried the link goes away.
    setProgressText(QString());
    return false;
}
