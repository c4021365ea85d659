#pragma once

#include "jobs/Job.h"

// Background job that computes the volume of the scene's models and of
// their supports. One per process, queued again for every update.
class CalModelVolume : public Job
{
    Q_OBJECT
public:
    static CalModelVolume* getInstance();

    void exec() override;

    float modelVolume = 0.0f;
    float supportVolume = 0.0f;

private:
    CalModelVolume();
};
