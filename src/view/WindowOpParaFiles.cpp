// The file side of the view state: opening and saving user files, the
// progress line, the commands behind message links and closing the program.
#include "view/ViewLog.h"
#include "view/WindowOpPara.h"

#include "core/CommonUtils.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "io/MyFileDialog.h"
#include "jobs/JobSequence.h"
#include "platform/FileManagerReveal.h"
#include "scene/LoadedFileListModel.h"
#include "settings/MessagePort.h"
#include "settings/SoftControl.h"
#include "tools/ToolsProxy.h"

#include <QDebug>
#include <QFileInfo>
#include <QMetaObject>
#include <QMutexLocker>

// ---------------------------------------------------------------- folders

QString WindowOpPara::getPathUrl(QString fileName) const
{
    return QStringLiteral("file://") + fileName.replace('\\', '/');
}

QString WindowOpPara::getPathDir(QString fileName) const
{
    return dirOfPath(fileName);
}

bool WindowOpPara::selectFile(QString fileName)
{
    const QString path = QFileInfo(fileName.replace('\\', '/')).absoluteFilePath();
    if (!QFileInfo(path).isFile())
        return false;
    return FileManagerReveal().reveal(path);
}

// ---------------------------------------------------------------- opening

// A model just loaded is drawn lifted by the motion height, and the view
// item lowers it onto the plate.
void WindowOpPara::dropModelIn(Model* model)
{
    {
        // The render pass draws the model being placed at this offset.
        QMutexLocker lock(&renderMutex());
        motionModel = model;
        motionOffset.setZ(startMotionZ);
    }
    if (mainWindow)
        QMetaObject::invokeMethod(mainWindow, "motionZChangeSig", Qt::QueuedConnection);
}

// ---------------------------------------------------------------- closing

void WindowOpPara::tryToClose()
{
    bool sceneEmpty = true;
    for (const Model* model : ModelSet::getInstance()->models())
        sceneEmpty = sceneEmpty && model->_m_deleted;
    if (sceneEmpty || SoftControl::getInstance()->getIsSoftwareClose()) {
        closeApplication_();
        return;
    }
    auto closeNow = [this](void*) {
        JobSequence::getInstance()->cancelCurrentJob();
        qCDebug(viewLog) << "s_close()";
        closeApplication_();
    };
    if (!ToolsProxy::getInstance()->isProjectModified()) {
        MessagePort::instance()->askQuit(closeNow, nullptr);
        return;
    }
    // Unsaved work gets the choice a new project gives: save it first, drop
    // it, or stay.
    LoadedFileListModel::getInstance()->askToSaveWork(
        tr("Close"), [](void*) { MyFileDialog::getInstance()->show(QStringLiteral("save_proj_and_close")); },
        closeNow);
}

// The object lives on while the event loop winds down: everything that still
// runs may reach it. requestClose, at the next turn, ends the loop.
void WindowOpPara::closeApplication_()
{
    QMetaObject::invokeMethod(this, [this] { emit requestClose(); }, Qt::QueuedConnection);
}
