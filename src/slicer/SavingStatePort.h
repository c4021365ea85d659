#pragma once

#include <atomic>

// Whether a slice-file save is running: the slicer holds back meanwhile. The
// format registry (MeshLoaderProxy) derives from it and is installed at
// start-up; until then nothing is saved.
class SavingStatePort
{
public:
    static SavingStatePort* instance();
    static void install(SavingStatePort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(SavingStatePort* (*maker)());

    virtual ~SavingStatePort();

    // A save runs on some loader.
    std::atomic<bool> saving{false};
};
