/*
 * Carries a restart through the shutdown: close() sets the flags and asks the window to close, the
 * window's requestClose ends the event loop, aboutToQuit schedules this object's deletion, and the
 * destructor starts the new process.
 */
#include "settings/SoftControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>
#include <QProcess>

SoftControl* SoftControl::getInstance()
{
    static SoftControl* instance = new SoftControl();
    return instance;
}

SoftControl::~SoftControl()
{
    if (!restartOnExit)
        return;
    QStringList arguments = QCoreApplication::arguments();
    // The first argument is the program itself, which startDetached supplies again.
    if (!arguments.isEmpty())
        arguments.removeFirst();
    QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments, QDir::currentPath());
}

void SoftControl::setApplication(QObject* app)
{
    application = app;
    if (app)
        connect(app, SIGNAL(aboutToQuit()), this, SLOT(deleteLater()));
}

void SoftControl::setWindow(QObject* newWindow)
{
    window = newWindow;
    if (newWindow) {
        // Queued, so that the loop ends only after the window's destructor returned.
        connect(newWindow, SIGNAL(requestClose()), this, SLOT(quitApplication_()), Qt::QueuedConnection);
    }
}

void SoftControl::close()
{
    if (isSoftwareClose)
        return;
    // Both flags are set before the window is asked, as tryToClose may run directly inside the
    // call.
    restartOnExit = true;
    isSoftwareClose = true;
    emit isSoftwareClose_Notify();
    if (window)
        QMetaObject::invokeMethod(window, "tryToClose");
}

void SoftControl::quitApplication_()
{
    QCoreApplication::quit();
}
