#pragma once

#include <QString>

// The list of recently loaded files as the layers below the window feed it.
// The recent-file list of the dock bar (RecentFileListModel) implements it
// and is installed at start-up; until then nothing is remembered.
class RecentFilesPort
{
public:
    static RecentFilesPort* instance();
    static void install(RecentFilesPort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(RecentFilesPort* (*maker)());

    virtual ~RecentFilesPort();

    // Puts the path in front of the list (GUI thread).
    virtual void addFile(QString path);
};
