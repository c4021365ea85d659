#pragma once

#include "formats/SliceLayerSource.h"
#include "slicer/LayerRunImage.h"

#include <QMatrix4x4>
#include <QMutex>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

// A slicing result made of generated layer images: layer i lights a
// rectangle that moves with i, with anti-aliased grey columns at its edges,
// so every layer differs and every encoding sees runs, greys and row ends.
class LayerSourceDouble : public SliceLayerSource
{
public:
    LayerSourceDouble(int layers, int width, int height, float layerHeight = 0.05f)
        : layers(layers), width(width), height(height), layerHeight(layerHeight)
    {
    }

    static uint16_t pixel(int layer, int x, int y, int width, int height)
    {
        const int left = width / 8 + layer % 5, right = width - width / 6 - layer % 3;
        const int top = height / 5 + layer % 4, bottom = height - height / 7;
        if (y < top || y >= bottom || x < left - 2 || x > right + 2)
            return 0;
        if (x < left)
            return uint16_t(60 * (x - left + 3) + layer % 7); // 1..3 px ramp
        if (x > right)
            return uint16_t(255 - 70 * (x - right));
        return 255;
    }

    std::vector<uint16_t> image(int layer) const
    {
        std::vector<uint16_t> out(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out[size_t(y) * size_t(width) + size_t(x)] =
                    x < noiseColumns ? uint16_t((x * 37 + y * 11 + layer * 5) % 256) : pixel(layer, x, y, width, height);
        return out;
    }

    int layerCount() const override { return layers; }
    float layerTopHeight(int index) const override
    {
        return sameHeightAfter >= 0 && index > sameHeightAfter ? float(index) * layerHeight
                                                               : float(index + 1) * layerHeight;
    }
    bool ensureSliced() override
    {
        slicedWithWallThickness = wallThicknessWanted;
        return layers > 0;
    }
    bool startSlicing() override
    {
        ++slicingsStarted;
        return ensureSliced();
    }
    // A slicing that ends at slicingEndsAt gives no layer from there on,
    // and no result.
    bool waitForLayer(int index) override
    {
        {
            QMutexLocker lock(&mutex);
            waitedFor.push_back(index);
        }
        return slicingEndsAt < 0 || index < slicingEndsAt;
    }
    bool finishSlicing() override
    {
        ++slicingsFinished;
        return slicingEndsAt < 0 && layers > 0;
    }
    void setWallThicknessWanted(bool wanted) override { wallThicknessWanted = wanted; }
    int beginRender(int count, const std::vector<int>& f) override
    {
        flips = f;
        renderWorkers = count;
        buffers.assign(size_t(count), std::vector<uint16_t>());
        runBuffers.assign(size_t(count), LayerRunImage());
        ++renderSessions;
        return count;
    }
    const uint16_t* renderLayer(int worker, int index, int w, int h) override
    {
        {
            QMutexLocker lock(&mutex);
            rendered.push_back(index);
        }
        if (onRender)
            onRender(index);
        if (correction)
            renderedCorrected = true;
        if (index == failingLayer || w != width || h != height)
            return nullptr;
        buffers[size_t(worker)] = image(index);
        return buffers[size_t(worker)].data();
    }
    bool rendersRuns() const override { return givesRuns; }
    // The layer's image cut into runs, as the slicer gives them.
    const LayerRunImage* renderLayerRuns(int worker, int index, int w, int h) override
    {
        const uint16_t* samples = renderLayer(worker, index, w, h);
        if (!samples)
            return nullptr;
        ++runLayers;
        LayerRunImage& runs = runBuffers[size_t(worker)];
        runs.reset(w, h);
        for (int y = 0; y < h; ++y) {
            const uint16_t* row = samples + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x)
                runs.add(x, x, int16_t(row[x]));
            runs.endRow();
        }
        return &runs;
    }
    QString renderError(int) const override { return QStringLiteral("out of memory"); }
    void endRender() override { ++endedSessions; }
    void setDisplayCorrection(const QMatrix4x4* matrix) override
    {
        correction = matrix ? std::optional<QMatrix4x4>(*matrix) : std::nullopt;
        ++corrections;
    }
    QImage scenePicture() const override { return picture; }
    // A 320 x 240 scene picture: a red block of 160 x 120 at (80, 60) on the
    // preview background, which the previews crop away.
    void showBlockInScene()
    {
        picture = QImage(320, 240, QImage::Format_ARGB32);
        picture.fill(qRgb(90, 90, 90));
        for (int y = 60; y < 180; ++y)
            for (int x = 80; x < 240; ++x)
                picture.setPixel(x, y, qRgb(200, 40, 40));
    }
    double resinVolume() const override { return volume; }
    std::vector<IslandPixel> islandPixels(int layer) const override
    {
        return layer == islandLayer ? islands : std::vector<IslandPixel>();
    }

    int layers, width, height;
    float layerHeight;
    int failingLayer = -1;
    int slicingEndsAt = -1;
    std::atomic<int> slicingsStarted{0};
    std::atomic<int> slicingsFinished{0};
    // The layers writers waited for, in the order they asked.
    std::vector<int> waitedFor;
    // Layers after this one repeat the height of the layer before them.
    int sameHeightAfter = -1;
    int islandLayer = -1;
    // Leading columns of every row filled with changing greys, for layer
    // data of some size.
    int noiseColumns = 0;
    // Whether writers that can take layers as runs get them so.
    bool givesRuns = false;
    std::atomic<int> runLayers{0};
    std::vector<IslandPixel> islands;
    QImage picture;
    double volume = 1000.0;
    std::function<void(int)> onRender;
    std::vector<int> flips;
    std::vector<int> rendered;
    int renderSessions = 0;
    // Workers made by the last beginRender.
    int renderWorkers = 0;
    // What the writer asked for when it had the layers sliced last.
    bool wallThicknessWanted = true;
    bool slicedWithWallThickness = true;
    int endedSessions = 0;
    // The display correction handed over last, and how often one was.
    std::optional<QMatrix4x4> correction;
    int corrections = 0;
    // Whether a layer was rendered while a correction was set.
    std::atomic<bool> renderedCorrected{false};

private:
    QMutex mutex;
    std::vector<std::vector<uint16_t>> buffers;
    std::vector<LayerRunImage> runBuffers;
};
