#pragma once

#include <QStringList>
#include <QVector2D>
#include <QVector3D>

#include <memory>
#include <vector>

#include "core/ModelSetHold.h"
#include "jobs/OneShotJob.h"

class DetectSuspendOp;
class DetermineSupPnt;
class ElementMesh;
class Model;
class PolygonOffsetter;
class TwoLayerMatchPaths;

// A region of a model that begins in mid-air: a contour of one layer that
// overlaps nothing of the layer below and has no material of the model under
// any of its grid cells.
struct SuspendedRegion
{
    int modelId = -1;
    // Height of the layer where the region begins, model coordinates.
    float z = 0.0f;
    // Area of the contour as cut at that layer.
    double area = 0.0;
    // The contour widened by 0.02 mm, as drawn.
    std::vector<QVector2D> outline;
};

// Walks every model with supports layer by layer, after a fresh support-point
// determination that counts the present tips as supported, and draws the
// regions that are still suspended into the scene's debug lines.
class DetectSuspendJob : public OneShotJob
{
    Q_OBJECT
public:
    using Contours = std::vector<std::vector<QVector2D>>;

    explicit DetectSuspendJob(DetectSuspendOp* op);
    ~DetectSuspendJob() override;

    void exec() override;

    void detectAll();
    // The determination must have been run on the model's grid.
    void scanLayers(Model* model, DetermineSupPnt& determination);
    // The merged contours of the current model at height z (of the copy of
    // its mesh that scanLayers cuts).
    void sliceAt(float z, Contours& out);

    // Layers lie this far apart.
    static constexpr double layerStep = 0.1;
    // Used when the printer's height is not known.
    static constexpr double fallbackHeightLimit = 1000.0;

    DetectSuspendOp* op;
    Model* model = nullptr;
    DetermineSupPnt* determination = nullptr;
    std::unique_ptr<PolygonOffsetter> offsetter;
    std::unique_ptr<TwoLayerMatchPaths> matcher;
    double scale = 500.0;
    QVector3D modelOffset;
    // Every region found by the last run, in the order drawn.
    std::vector<SuspendedRegion> regions;
    // The run looks only at the models of these names when narrowed (the
    // suspended-area list had entries when it was asked), else at every
    // model of the scene.
    bool narrowedToNames = false;
    QStringList examinedNames;

protected:
    void applyOutcome() override;

private:
    // The model's mesh as scanLayers found it: preparing the cut reorders
    // the corners of every triangle, which the renderer and the other
    // readers of the live mesh walk without the model's lock.
    std::unique_ptr<ElementMesh> section_;
    // Made on the GUI thread with the job: no model the run reads is freed
    // before the job goes.
    ModelSetHold sceneHold_;

    void releaseOperation_();
    void refreshDetermination_(Model* target, DetermineSupPnt& det, const std::vector<QVector3D>& contacts);
    std::vector<QVector3D> existingTipContacts_(Model* target) const;
    // Whether grid material lies right under a cell centre inside the contour.
    bool restsOnMaterial_(const std::vector<QVector2D>& contour, float z, const DetermineSupPnt& det);
    std::vector<QVector2D> drawOutline_(const std::vector<QVector2D>& contour, float z);
    static int layerCount_(float zLow, float zHigh);
};
