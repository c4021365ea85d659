#pragma once

#include "jobs/Job.h"
#include "tools/VolumeJobPort.h"

// Background job that computes the volume of the scene's models and of
// their supports. One per process, queued again for every update.
class CalModelVolume : public Job, public VolumeJobPort
{
    Q_OBJECT
public:
    static CalModelVolume* getInstance();

    void exec() override;

    Job* volumeJob() override { return this; }
    float lastModelVolume() const override { return modelVolume; }

    float modelVolume = 0.0f;
    float supportVolume = 0.0f;

private:
    CalModelVolume();
};
