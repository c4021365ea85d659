#pragma once

#include <QObject>
#include <QPointer>

// Lets the program close itself without asking about unsaved work and start
// again, for settings that only take effect after a restart.
class SoftControl : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isSoftwareClose READ getIsSoftwareClose WRITE setIsSoftwareClose NOTIFY isSoftwareClose_Notify)
public:
    static SoftControl* getInstance();
    ~SoftControl() override;

    // Binds the application object: its end deletes the control, which then
    // starts the new instance when a restart was asked for.
    void setApplication(QObject* app);
    // Binds the main window controller: close() asks it to close (tryToClose),
    // and its requestClose signal quits the event loop.
    void setWindow(QObject* window);

    // Closes the program for a restart; a second call changes nothing.
    void close();

    bool getIsSoftwareClose() const { return isSoftwareClose; }
    void setIsSoftwareClose(bool value) { isSoftwareClose = value; }
    bool getRestartOnExit() const { return restartOnExit; }

signals:
    void isSoftwareClose_Notify();

private slots:
    void quitApplication_();

private:
    SoftControl() = default;

    bool isSoftwareClose = false;
    QPointer<QObject> application;
    QPointer<QObject> window;
    bool restartOnExit = false;
};
