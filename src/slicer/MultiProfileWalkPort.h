#pragma once

#include <memory>

#include "slicer/LayerWalkInputs.h"

// The multi-profile rules as a slicing run takes them: a copy of the rules and
// the scene's heights, for a walk over the layers on the job's own thread. The
// multi-profile rules (MultiProfileModel) implement it and are installed at
// start-up; until then there are no rules to copy.
class MultiProfileWalkPort
{
public:
    static MultiProfileWalkPort* instance();
    static void install(MultiProfileWalkPort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(MultiProfileWalkPort* (*maker)());

    virtual ~MultiProfileWalkPort();

    // GUI thread: a copy of the rules with every profile they name (without
    // rules: the current profile alone). The scene's models are filled in by
    // the caller.
    virtual std::shared_ptr<LayerWalkInputs> captureWalkInputs() const;
};
