#pragma once

#include <QString>

// The list of recently opened files as the layers below the window feed it.
// The window's list (RecentFileListModel) implements it and is installed at
// start-up; until then nothing is remembered.
class RecentFilesPort
{
public:
    static RecentFilesPort* instance();
    static void install(RecentFilesPort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(RecentFilesPort* (*maker)());

    virtual ~RecentFilesPort();

    // Puts the path first in the list. GUI thread only: a loader finishing
    // on the job thread hands the call over with a queued invocation.
    virtual void addFile(const QString& path);
};
