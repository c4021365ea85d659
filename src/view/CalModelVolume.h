#pragma once

#include <QMatrix4x4>
#include <QMutex>

#include <atomic>

#include "jobs/Job.h"
#include "tools/VolumeJobPort.h"

class ElementMesh;

// Background job that measures the volume of the scene's models (as placed:
// rotated and scaled) and of their supports; its completion publishes both
// through the QML signal hub. One per process, queued again for every update,
// so a run may measure while the previous run's completion announces: a run
// hands its figures over under a lock, and the completion announces each
// finished measurement once.
class CalModelVolume : public Job, public VolumeJobPort
{
    Q_OBJECT
public:
    static CalModelVolume* getInstance();

    void exec() override;

    Job* volumeJob() override { return this; }
    float lastModelVolume() const override { return modelVolume; }

    // The volume a closed mesh encloses after the linear map (mm^3): the sum
    // of the signed tetrahedra its triangles span with the origin.
    static double meshVolume(const ElementMesh& mesh, const QMatrix4x4& linear);

    // The figures of the last run that went through every model; `run`
    // counts such runs. Any thread.
    struct Figures
    {
        float modelVolume = 0.0f;
        float supportVolume = 0.0f;
        int run = 0;
    };
    Figures measured() const;

    // The figures announced last; GUI thread.
    float modelVolume = 0.0f;
    float supportVolume = 0.0f;
    // Set by a run that went through every model; a cancelled run leaves the
    // last figures in place and announces nothing.
    std::atomic<bool> measuredWholeScene{false};

public slots:
    void cancel() override;

private:
    CalModelVolume();
    void publish_();

    mutable QMutex figuresMutex_;
    Figures measured_;
    int announcedRun_ = 0;
};
