#pragma once

// The area selection of the 3D view as the operation registry and the
// slicer see it. The selection data (AreaSelectData) implements it and is
// installed at start-up; until then nothing is selected.
class AreaSelectionPort
{
public:
    static AreaSelectionPort* instance();
    static void install(AreaSelectionPort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(AreaSelectionPort* (*maker)());

    virtual ~AreaSelectionPort();

    // Forgets the selection; operations that do not work on it, and slicing,
    // call this first.
    virtual void reset();
};
