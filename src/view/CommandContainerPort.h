#pragma once

#include <QString>

// The command containers of the main window as the model list reaches them:
// its size command runs the measuring command of the same name. The
// containers' dispatcher implements it and start-up installs it; until then
// a command does nothing.
class CommandContainerPort
{
public:
    static CommandContainerPort* instance();
    static void install(CommandContainerPort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(CommandContainerPort* (*maker)());

    virtual ~CommandContainerPort();

    virtual void runCommand(const QString& containerId, const QString& iconId);
};
