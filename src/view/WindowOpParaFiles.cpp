// The file side of the view state: opening and saving user files.
#include "view/WindowOpPara.h"

#include "settings/CommandRecorderPort.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "io/MeshLoaderBase.h"
#include "io/MeshLoaderProxy.h"
#include "jobs/JobSequence.h"
#include "settings/ConfigSet.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QStandardPaths>

namespace {
QString withoutFileUrlPrefix(const QString& file)
{
    const QString prefix = QStringLiteral("file:///");
    return file.startsWith(prefix) ? file.mid(prefix.size()) : file;
}
} // namespace

QString WindowOpPara::lastFileFolder() const
{
    if (!lastFolder.isEmpty() && QFileInfo(lastFolder).isDir())
        return lastFolder;
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

void WindowOpPara::setLastFileFolder(const QString& path)
{
    lastFilePath = path;
    const QString folder = QFileInfo(path).absolutePath();
    const QString examples = QFileInfo(ConfigSet::getInstance()->getPath(0, QStringLiteral("examples/"))).absolutePath();
    // The shipped examples are no place to save the user's work in.
    if (QDir(folder) != QDir(examples))
        lastFolder = folder;
    emit lastFileFolder_Notify();
}

void WindowOpPara::loadFile(QString file)
{
    CommandRecorderPort::instance()->record(QStringLiteral("@openFile"), file, true);
    const QString path = withoutFileUrlPrefix(file);
    setLastFileFolder(path);
    if (path.endsWith(QLatin1String(".cfg"))) {
        importMachineConfig(path, nullptr, QStringLiteral("show_on_progress"));
        return;
    }
    JobSequence::getInstance()->removeJobs(QStringLiteral("autoLayoutFreeJob"), true);
    MeshLoaderProxy::getInstance()->load(path, &WindowOpPara::modelLoadDoneCallback, nullptr);
}

void WindowOpPara::saveFile(QString file, void (*pf)(MeshLoaderBase*), void* private_dat, bool verbose, bool isBlock)
{
    const QString path = withoutFileUrlPrefix(file);
    CommandRecorderPort::instance()->record(QStringLiteral("@saveFile"), path, true);
    MeshLoaderProxy::getInstance()->save(path, pf, private_dat, verbose, isBlock);
}

void WindowOpPara::modelLoadDoneCallback(MeshLoaderBase* loader)
{
    WindowOpPara* view = getInstance();
    auto* model = static_cast<Model*>(loader->result);
    if (model) {
        // A model opened over a slice-file preview replaces the scene.
        if (view->uiMode == QLatin1String("preview"))
            ModelSet::getInstance()->markAllDeleted();
        ModelSet::getInstance()->addModel(model);
        emit view->modelLoaded_Sig(model);
    }
    QMetaObject::invokeMethod(view, [view] { view->updateVisibleHeights(); });
}
