#pragma once

#include <QObject>
#include <QString>

// The command containers of the main window as the layers below it reach
// them: the model list's size command runs the measuring command of the same
// name, and a tool that waits for input stops waiting when another command
// runs. The containers' dispatcher implements it and start-up installs it;
// until then a command does nothing and none is announced.
class CommandContainerPort : public QObject
{
    Q_OBJECT
public:
    static CommandContainerPort* instance();
    static void install(CommandContainerPort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(CommandContainerPort* (*maker)());

    explicit CommandContainerPort(QObject* parent = nullptr) : QObject(parent) {}
    ~CommandContainerPort() override;

    virtual void runCommand(const QString& containerId, const QString& iconId);

signals:
    // A command of a container ran.
    void doOperation_Notify(QString containerId, QString iconId);
};
