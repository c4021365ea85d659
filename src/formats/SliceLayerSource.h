#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QVector2D>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class LayerRunImage;
class QMatrix4x4;
struct LayerWalkInputs;

// Where slice-file writers take the layers of the current slicing result
// from. Rendering happens on numbered workers so that several layers can be
// rendered at once; a worker is used by one thread at a time.
class SliceLayerSource
{
public:
    // One pixel the island tools recorded for a layer.
    struct IslandPixel
    {
        int x = 0;
        int y = 0;
        uint32_t colour = 0;
    };

    // The section outlines the slicer cut for one layer (mm, origin at the
    // platform centre), by kind.
    struct LayerSections
    {
        std::vector<std::vector<QVector2D>> models;
        // Every support part except the rafts.
        std::vector<std::vector<QVector2D>> supports;
        std::vector<std::vector<QVector2D>> rafts;
    };

    virtual ~SliceLayerSource() = default;

    virtual int layerCount() const = 0;
    // Top height (mm) of a layer of the result.
    virtual float layerTopHeight(int index) const = 0;
    // Slices when the result is not valid; false when no result can be had.
    virtual bool ensureSliced() = 0;
    // GUI thread, where a save is asked for: what a slicing run for it would
    // read is taken now, as the user sees it, and the save's own thread need
    // not ask the GUI thread for it.
    virtual void captureSliceInputs() {}
    // Whether the result ensureSliced gives must hold the wall thickness of
    // every layer, which only some files carry and which costs the slicing
    // run a measure of every section; wanted unless a writer says otherwise.
    virtual void setWallThicknessWanted(bool wanted) { (void)wanted; }
    // Slices for a file that carries no wall thickness, without measuring
    // it; writers after it get the figures again.
    bool ensureSlicedWithoutWallThickness() { return withoutWallThickness_([this] { return ensureSliced(); }); }
    // Slices as ensureSliced does, but may return as soon as the layer list
    // is known, the layers being cut on other threads meanwhile: layerCount,
    // layerTopHeight and layerWalkInputs then give the run's, renderLayer
    // and renderLayerRuns wait for the layer they are asked for, and
    // finishSlicing tells whether the run's result holds. False when no
    // result can be had.
    virtual bool startSlicing() { return ensureSliced(); }
    bool startSlicingWithoutWallThickness() { return withoutWallThickness_([this] { return startSlicing(); }); }
    // Any thread: waits until the layer of a slicing started is cut; false
    // when that slicing ended without it (a failure or a cancel).
    virtual bool waitForLayer(int index)
    {
        (void)index;
        return true;
    }
    // Waits for the end of the slicing started, once nothing renders its
    // layers any more; whether the result is valid and has layers.
    virtual bool finishSlicing() { return true; }
    // What the layer walk of the result went through, so that writers walk
    // the very layers that were sliced; null for a result of plain layers.
    virtual std::shared_ptr<const LayerWalkInputs> layerWalkInputs() const { return nullptr; }

    // Prepares `count` render workers that mirror with `flips` (0 mirror X,
    // 1 mirror Y, 2 both, in list order); returns the number made.
    virtual int beginRender(int count, const std::vector<int>& flips) = 0;
    // Renders one layer on a worker: width x height samples 0..255, row 0 at
    // the top. Null when the layer cannot be rendered (renderError says why);
    // the samples stay valid until the worker renders again.
    virtual const uint16_t* renderLayer(int worker, int index, int width, int height) = 0;
    // Whether renderLayerRuns gives layers as runs of one grey; writers that
    // code runs ask for them then, and for samples otherwise.
    virtual bool rendersRuns() const { return false; }
    // Renders one layer on a worker as runs: the layer renderLayer gives,
    // where the source can make it without writing its samples. Null when
    // the layer cannot be rendered (renderError says why); the runs stay
    // valid until the worker renders again.
    virtual const LayerRunImage* renderLayerRuns(int worker, int index, int width, int height)
    {
        (void)worker;
        (void)index;
        (void)width;
        (void)height;
        return nullptr;
    }
    virtual QString renderError(int worker) const = 0;
    // The box outside which the worker's last rendered layer is dark (empty
    // for a dark layer), or nothing when the source cannot tell: writers
    // then look at every sample.
    virtual std::optional<QRect> litBox(int worker) const
    {
        (void)worker;
        return std::nullopt;
    }
    // The worker renders no more layers until endRender: what it keeps for
    // rendering may go now, on the calling thread.
    virtual void endRenderOn(int worker) { (void)worker; }
    virtual void endRender() = 0;
    // The printer's display correction (none when null) for the layers
    // rendered until endRender; call before beginRender.
    virtual void setDisplayCorrection(const QMatrix4x4* correction) { (void)correction; }
    // Outline points (mm) through the display correction set last, as the
    // corrected layers are drawn, in the platform's millimetre frame;
    // unchanged while none is set. Safe from several threads at once.
    virtual void mapCorrected(std::vector<QVector2D>& points) const { (void)points; }

    // Cuts one layer and copies its outlines; false when the layer cannot be
    // had or the source keeps no outlines. Job thread.
    virtual bool layerSections(int index, LayerSections& out)
    {
        (void)index;
        out = LayerSections();
        return false;
    }

    // The picture of the sliced scene for the file previews; may be null.
    virtual QImage scenePicture() const = 0;
    // One picture of the scene per comma-separated camera view code, in order.
    // Sources without a 3D view repeat their one picture.
    virtual QList<QImage> scenePictures(const QString& views)
    {
        QList<QImage> pictures;
        const QImage picture = scenePicture();
        for (int i = views.count(QLatin1Char(',')); i >= 0; --i)
            pictures.append(picture);
        return pictures;
    }
    // Printed resin volume of the result, mm³.
    virtual double resinVolume() const = 0;
    // Pixels the island tools set for a layer, in their stored order.
    virtual std::vector<IslandPixel> islandPixels(int layer) const = 0;

private:
    template <typename Slice>
    bool withoutWallThickness_(Slice slice)
    {
        setWallThicknessWanted(false);
        const bool sliced = slice();
        setWallThicknessWanted(true);
        return sliced;
    }
};
