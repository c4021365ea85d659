#pragma once

#include "jobs/Job.h"
#include "slicer/DisplayCorrection.h"
#include "slicer/IslandInfo.h"
#include "slicer/LayerIslandFinder.h"
#include "slicer/PixelColor.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPoint>
#include <QSize>
#include <QVector>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class SlicerJob;
class SlicerJobPool;
class IslandListPort;

// Island detection over the layers of the current preview: the scene just
// sliced, or an opened slice file. An island is a patch of lit pixels with
// nothing lit directly beneath it; printed unchanged it would cure in mid
// air. Results are kept per layer; erasing an island turns its pixels into
// colour changes that the layer producers apply.
//
// When the preview shows an opened slice file, the layers come from that
// file's loader through the two signals below, which the loader answers on
// the emitting thread.
class LonelyIsland : public Job
{
    Q_OBJECT
    Q_PROPERTY(int lonelyIslandLayerTotal READ getLonelyIslandLayerTotal WRITE setLonelyIslandLayerTotal NOTIFY
                   lonelyIslandLayerTotal_Notify)
    Q_PROPERTY(int riskLayerTotal READ getRiskLayerTotal WRITE setRiskLayerTotal NOTIFY riskLayerTotal_Notify)
    Q_PROPERTY(float progressVal READ getProgressVal WRITE setProgressVal NOTIFY progressVal_Notify)
    Q_PROPERTY(bool isCanGetData READ getIsCanGetData WRITE setIsCanGetData NOTIFY isCanGetData_Notify)
    Q_PROPERTY(bool isRuning READ getIsRuning NOTIFY isRuning_Notify)
public:
    // The largest layer-image side a source may report.
    static constexpr int maxResolution = 20000;
    // The largest layer count a run accepts.
    static constexpr quint64 maxLayerCount = 2147483646ull;

    static LonelyIsland* getInstance();
    // The singleton when it has been made, else null (any thread).
    static LonelyIsland* existingInstance();
    // GUI thread. The layers of a sliced scene come from mainJob's result.
    LonelyIsland(SlicerJob* mainJob, SlicerJobPool* pool);
    ~LonelyIsland() override;

    int getLonelyIslandLayerTotal() const { return lonelyIslandLayerTotal_; }
    void setLonelyIslandLayerTotal(int value);
    int getRiskLayerTotal() const { return riskLayerTotal_; }
    void setRiskLayerTotal(int value);
    float getProgressVal() const { return progressVal_; }
    void setProgressVal(float value);
    bool getIsCanGetData() const { return isCanGetData_; }
    void setIsCanGetData(bool value);
    bool getIsRuning() const { return isRuning_; }

    // Job thread: one detection run over every layer of the preview.
    void exec() override;
    // Queues a run on the job queue, with the current printer's display
    // correction.
    void start();
    // GUI thread: the display correction the next runs compose a sliced
    // scene's layers with (none: the plate as it is). Islands are found in
    // the layers as they are printed, where their erasure lands.
    void setDisplayCorrection(const std::optional<DisplayCorrection>& correction);

    Q_INVOKABLE void allClean();
    Q_INVOKABLE qulonglong getTotalNum() const { return totalNum_; }

    bool hasIslandLayer(int layer) const;
    int islandLayerCount() const;
    // The layers holding islands, in the map's own order.
    QList<int> islandLayers() const;
    // out is left alone when the layer has no islands.
    void getLayerIslandPoints(int layer, QVector<QPoint>& out) const;
    // out is left alone when the layer has no colour changes.
    void getLayerPixelColors(int layer, QVector<PixelColor>& out) const;
    // Turns the islands of a layer (-1: every layer) into colour-0 changes.
    void eraseIslands(int layer);
    int nearestIslandLayerBelow(int current) const;
    int nearestIslandLayerAbove(int current) const;

    // The island rule for one worker and layer, exposed for the run's tasks.
    void findLayerIslands(int worker);
    void recordLayerIslands(int layer, int worker);

public slots:
    void done_Slot(Job* job);
    void uiModeChangeSlot();

signals:
    // One byte per pixel of the layer, width x height in rows.
    void getLayerImageSig(int layer, QVector<unsigned char>& layerData);
    void getLayerImageSizeSig(QSize& size);
    void lonelyIslandLayerTotal_Notify();
    void riskLayerTotal_Notify();
    void progressVal_Notify();
    void isCanGetData_Notify();
    void isRuning_Notify();
    // The island layers changed: the island tools rebuild their lists.
    void islandListsChangedSig();

private:
    // What backs one image slot: a worker slicing job (sliced scene) or
    // an own buffer (opened file).
    struct SlotOwner
    {
        std::unique_ptr<SlicerJob> worker;
        std::vector<int16_t> buffer;
    };

    void detect_();
    bool takeLayerSource_();
    bool prepareBuffers_();
    void releaseBuffers_();
    bool getWhichLayerImageDat_(int slot, int layer);
    bool loadFromOpenedFile_(int slot, int layer);
    bool loadFromSlicedScene_(int slot, int layer);
    void applyPixelColors_(int layer, int16_t* image) const;
    // Runs task(i) for i = 0 .. count - 1 on the global thread pool and waits.
    template <typename Task>
    void runBatch_(int count, Task task);
    bool shouldStop_() const;
    void stopRun_();
    // Hands the collected island list to the list model on its own thread.
    void publishIslandInfos_();
    void setRunning_(bool running);

    SlicerJob* mainJob_;
    SlicerJobPool* pool_;
    IslandListPort* infoModel_;

    std::atomic<int> lonelyIslandLayerTotal_{0};
    std::atomic<int> riskLayerTotal_{0};
    std::atomic<float> progressVal_{0.0f};
    std::atomic<bool> isCanGetData_{true};
    std::atomic<bool> isRuning_{false};
    // Mirrors the interface mode, so the run never reads the view's string.
    std::atomic<bool> inPreview_{false};

    std::optional<DisplayCorrection> correction_;
    QMutex correctionLock_;

    // Per run (job thread and its tasks).
    bool slicedScene_ = false;
    std::optional<QMatrix4x4> runCorrection_;
    quint64 totalNum_ = 0;
    int width_ = 0;
    int height_ = 0;
    int workerCount_ = 0;
    std::vector<int16_t*> slots_;
    std::vector<SlotOwner> owners_;
    std::vector<std::vector<unsigned char>> raw_;
    std::vector<LayerIslandFinder> finders_;
    QVector<IslandInfo> runInfos_;

    QHash<int, QVector<QPoint>> islandMap_;
    QHash<int, QVector<PixelColor>> colourMap_;
    mutable QMutex infoLock_;
    mutable QMutex islandMapLock_;
    mutable QMutex colourLock_;
    // An opened file is read through one file position: one layer at a time.
    QMutex readerLock_;
};
