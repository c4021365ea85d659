#pragma once

#include "formats/SliceLayerSource.h"

#include <QMatrix4x4>
#include <QVector3D>

#include <functional>
#include <optional>
#include <vector>

// A slicing result made of given section outlines: every layer has the
// sections of `layer`, unless `perLayer` gives others.
class ContourSourceDouble : public SliceLayerSource
{
public:
    explicit ContourSourceDouble(int layers, float layerHeight = 0.05f) : layers(layers), layerHeight(layerHeight) {}

    // A closed counter-clockwise square (first point repeated).
    static std::vector<QVector2D> square(float cx, float cy, float half)
    {
        return {QVector2D(cx - half, cy - half), QVector2D(cx + half, cy - half), QVector2D(cx + half, cy + half),
                QVector2D(cx - half, cy + half), QVector2D(cx - half, cy - half)};
    }

    int layerCount() const override { return layers; }
    float layerTopHeight(int index) const override { return float(index + 1) * layerHeight; }
    bool ensureSliced() override { return layers > 0; }
    int beginRender(int count, const std::vector<int>&) override { return count; }
    const uint16_t* renderLayer(int, int, int, int) override { return nullptr; }
    QString renderError(int) const override { return QString(); }
    void endRender() override {}
    QImage scenePicture() const override { return QImage(); }
    double resinVolume() const override { return 0.0; }
    std::vector<IslandPixel> islandPixels(int) const override { return {}; }

    void setDisplayCorrection(const QMatrix4x4* matrix) override
    {
        correction = matrix ? std::optional<QMatrix4x4>(*matrix) : std::nullopt;
    }
    // A stand-in for the slicer's mapping: the matrix applied as it is.
    void mapCorrected(std::vector<QVector2D>& points) const override
    {
        if (correction)
            for (QVector2D& p : points)
                p = QVector2D(correction->map(QVector3D(p, 0)));
    }

    bool layerSections(int index, LayerSections& out) override
    {
        if (onLayer)
            onLayer(index);
        if (index == failingLayer)
            return false;
        out = perLayer ? perLayer(index) : layer;
        return true;
    }

    int layers;
    float layerHeight;
    int failingLayer = -1;
    LayerSections layer;
    std::function<LayerSections(int)> perLayer;
    std::function<void(int)> onLayer;
    // The display correction handed over last.
    std::optional<QMatrix4x4> correction;
};
