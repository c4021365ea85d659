#pragma once

// The job that computes the volume of the scene's models, queued again after
// every operation. The volume job (CalModelVolume) implements it and is
// installed at start-up; until then no volume is computed.
class VolumeJobPort
{
public:
    static VolumeJobPort* instance();
    static void install(VolumeJobPort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(VolumeJobPort* (*maker)());

    virtual ~VolumeJobPort();

    // GUI thread: queues a measurement of the scene as it stands now.
    virtual void queueMeasurement() {}
    // The models' volume found by its last run (mm^3).
    virtual float lastModelVolume() const { return 0.0f; }
};
