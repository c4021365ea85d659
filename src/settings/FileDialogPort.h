#pragma once

#include <QString>

// The file dialogs of the window, as the settings ask for them. The dialogs
// (MyFileDialog) implement them and are installed at start-up; until then no
// dialog opens.
class FileDialogPort
{
public:
    static FileDialogPort* instance();
    static void install(FileDialogPort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(FileDialogPort* (*maker)());

    virtual ~FileDialogPort();

    // Opens the dialog of that kind ("export_single_profile_cfg", ...).
    virtual bool show(QString kind);
};
