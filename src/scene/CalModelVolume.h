#pragma once

#include <QMatrix4x4>
#include <QMutex>

#include <atomic>
#include <memory>
#include <vector>

#include "jobs/Job.h"
#include "tools/VolumeJobPort.h"

class ElementMesh;

// Background job that measures the volume of the scene's models (as placed:
// rotated and scaled) and of their supports; its completion publishes both
// through the QML signal hub. One per process, queued again for every update,
// so a run may measure while the previous run's completion announces: a run
// hands its figures over under a lock, and the completion announces each
// finished measurement once.
//
// A run measures copies of the meshes taken on the GUI thread when it was
// queued (they share their arrays with the scene until either side writes),
// never the live models: the window may edit or free those meanwhile.
class CalModelVolume : public Job, public VolumeJobPort
{
    Q_OBJECT
public:
    static CalModelVolume* getInstance();

    void exec() override;

    // Takes the scene as it stands for the next run, then queues the run;
    // on the GUI thread, where a call from another thread is handed.
    void queueMeasurement() override;
    // GUI thread: the scene as it stands, for the next run; a newer capture
    // replaces one no run has taken yet.
    void captureScene();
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
    // A mesh with the linear part of its placement.
    struct PlacedMesh
    {
        std::shared_ptr<const ElementMesh> mesh;
        QMatrix4x4 linear;
    };
    struct Scene
    {
        std::vector<PlacedMesh> models;
        std::vector<std::shared_ptr<const ElementMesh>> supports;
    };

    CalModelVolume();
    void publish_();
    std::shared_ptr<const Scene> takeScene_();

    // Guards the captured scene and the figures.
    mutable QMutex figuresMutex_;
    std::shared_ptr<const Scene> captured_;
    Figures measured_;
    int announcedRun_ = 0;
};
