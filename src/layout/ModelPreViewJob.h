#pragma once

#include <QVector2D>
#include <QVector3D>

#include <memory>
#include <vector>

#include "core/Box2f.h"
#include "core/Vec2i.h"
#include "core/ModelSetHold.h"
#include "jobs/Job.h"

class Model;
class ModelPreViewOp;
class PolygonOffsetter;

// One mesh to section: a private copy of the model's triangles with its
// rotation and scale applied, so the live model is never changed.
struct SectionSource
{
    std::vector<QVector3D> triangles; // three corners each, model axes, mm
    int modelId = -1;
    QVector3D position; // x, y and z + lift when the source was made
};

// One closed loop of a section in the plane frame (u, v), in mm.
struct SectionLoop
{
    std::vector<QVector2D> points;
    Box2f box;
    float key = 0.0f; // box width + box height
};

// Where a loop edge meets one hatch stripe.
struct StripeCrossing
{
    bool endpoint = false; // the stripe passes through an end of the edge
    bool rising = false;   // the edge runs towards larger u
    int v = 0;             // work units (1/200 mm)
};

// One run of the section preview on the job worker: takes the models the
// plane crosses, sections each and writes its hatch and outline lines into
// the model's buffers of (cutAxis, bufferSlot).
class ModelPreViewJob : public Job
{
    Q_OBJECT
public:
    using IntLoop = std::vector<Vec2i>;

    explicit ModelPreViewJob(ModelPreViewOp* op);
    ~ModelPreViewJob() override;

    void exec() override;

    // The geometry steps, public for their tests.
    std::vector<IntLoop> sectionMesh_(const SectionSource& source, float value);
    static void splitLoops_(const std::vector<IntLoop>& loops, std::vector<SectionLoop>& outer,
                            std::vector<SectionLoop>& holes);
    static bool isInsideSection_(const QVector2D& p, const std::vector<SectionLoop>& outer,
                                 const std::vector<SectionLoop>& holes);
    void hatchSection_(int modelId, const std::vector<IntLoop>& loops, float value);

    // The line colour of an axis, components 0..1.
    static QVector3D axisColour(int axis);

public slots:
    void modelPreViewJobDone_Slot(void* dat);

private:
    bool init_();
    void collectSources_(const std::vector<Model*>& models);
    bool buildPreview_();

    // The stripes' hatch lines of one section, as pairs of (u, v) points.
    void hatchLines_(const std::vector<IntLoop>& loops, float uMin, float uMax,
                     std::vector<QVector2D>& lines) const;
    // The world point of (u, v) for the model's source position.
    QVector3D toWorld_(const QVector2D& p, const QVector3D& position, float value) const;

    ModelPreViewOp* op_;
    int axis_ = 2;
    int slot_ = 0;
    // The value this run sectioned at.
    float runValue_ = 0.0f;
    std::vector<SectionSource> sources;
    std::unique_ptr<PolygonOffsetter> polygonTool;
    // Made on the GUI thread with the job: no model the run reads is freed
    // before the job goes.
    ModelSetHold sceneHold_;
};
