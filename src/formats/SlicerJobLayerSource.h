#pragma once

#include "formats/SliceLayerSource.h"

#include "slicer/SliceRunSettings.h"
#include "slicer/SlicerJobCutFrontier.h"

#include <QMatrix4x4>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class SlicerJob;
class SlicerJobPool;
class SliceScene;

// The layers of a slicing job: rendered on the workers of the job's pool.
class SlicerJobLayerSource : public SliceLayerSource
{
public:
    SlicerJobLayerSource(SlicerJob& main, SlicerJobPool& pool);

    int layerCount() const override;
    float layerTopHeight(int index) const override;
    bool ensureSliced() override;
    bool startSlicing() override;
    bool waitForLayer(int index) override;
    bool finishSlicing() override;
    void captureSliceInputs() override;
    void setWallThicknessWanted(bool wanted) override { wallThicknessWanted_ = wanted; }
    std::shared_ptr<const LayerWalkInputs> layerWalkInputs() const override;
    int beginRender(int count, const std::vector<int>& flips) override;
    const uint16_t* renderLayer(int worker, int index, int width, int height) override;
    bool rendersRuns() const override { return true; }
    const LayerRunImage* renderLayerRuns(int worker, int index, int width, int height) override;
    QString renderError(int worker) const override;
    std::optional<QRect> litBox(int worker) const override;
    void endRenderOn(int worker) override;
    void endRender() override;
    void setDisplayCorrection(const QMatrix4x4* correction) override;
    void mapCorrected(std::vector<QVector2D>& points) const override;
    bool layerSections(int index, LayerSections& out) override;
    QImage scenePicture() const override;
    QList<QImage> scenePictures(const QString& views) override;
    double resinVolume() const override;
    std::vector<IslandPixel> islandPixels(int layer) const override;

private:
    // What one slicing run reads, taken on the GUI thread.
    struct SliceInputs
    {
        SliceRunSettings settings;
        std::shared_ptr<SliceScene> scene;
    };
    static SliceInputs captureNow_();
    // What a save request found: the run of the valid result it saves, if
    // there was one, and the inputs to slice when that result will not do.
    struct Capture
    {
        std::optional<int> validRun;
        std::optional<SliceInputs> inputs;
    };
    // What the last save request captured, if it did; taken once.
    Capture takeCaptured_();

    // The pool's render worker of that index, or null.
    SlicerJob* worker_(int worker) const;
    // Whether the result must be sliced (again) before it is written; sets
    // the main job up for that run when so.
    bool setUpRun_();
    // Whether the result may be written: valid now, or the one the request
    // saw valid.
    bool resultValid_() const;
    bool hasLayers_() const;
    // After the save's own run: its result is the one to write, also when
    // the plate changed since the request captured it; when it failed, the
    // result the request saw valid still is.
    void keepOwnRun_();
    // While a run is cut: the worker gets the layer's cut once it is kept;
    // false when the run ended without it.
    bool takeRunCut_(SlicerJob& job, int index);

    std::mutex capturedMutex_;
    Capture captured_;
    // From setUpRun_ on: the run of the result the request saw valid, which
    // stays the one to write when the plate was edited since (its layers
    // are still the job's until another run).
    std::optional<int> savedRun_;
    // The result's run before the save's own run began, and the one the
    // request saw valid then.
    int runBeforeOwn_ = 0;
    std::optional<int> sawValidBeforeOwn_;

    SlicerJob& main_;
    SlicerJobPool& pool_;
    // A copy: the matrix the loaders hand out is shared by every save.
    std::optional<QMatrix4x4> correction_;
    bool wallThicknessWanted_ = true;
    // From startSlicing to finishSlicing when those started a run: the
    // layers of the run, handed over as they are cut.
    SlicerJobCutFrontier frontier_;
    std::atomic<bool> runUnderWay_{false};
};
