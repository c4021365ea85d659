#pragma once

#include <QVector2D>
#include <QVector3D>

#include <functional>
#include <memory>
#include <vector>

#include "slicer/SliceRunSettings.h"
#include "slicer/SliceScene.h"

// Slices one model with its supports as the printer would and finds what
// still starts in mid air: the islands of the program's own rule, layer by
// layer from the plate up. The plate is cut down to the model's reach at the
// printer's pixel pitch, with the pixels where the printer has them, so the
// images stay small whatever the printer's resolution.
class SupportedModelIslands
{
public:
    struct Island
    {
        int layer = 0;
        // Cut heights of the layer below, where nothing was lit, and of the
        // island's own layer; on the plate.
        float heightBelow = 0.0f;
        float height = 0.0f;
        // The centres of its pixels on the plate, and their size.
        std::vector<QVector2D> pixels;
        QVector2D pixelSize;
        // Whether p (on the plate) lies on one of its pixels, within a layer
        // of its start.
        bool holds(const QVector3D& p) const;
    };

    // islands smaller than minimumArea (mm²) are left out: they cure onto
    // whatever grows beside them.
    SupportedModelIslands(const SliceRunSettings& printer, float minimumArea);

    // Any thread: slices the scene (captured with the model and its
    // supports); false when it could not be sliced, or stopped() turned
    // true between two layers.
    bool find(const std::shared_ptr<SliceScene>& scene, const std::function<bool()>& stopped);

    const std::vector<Island>& islands() const { return islands_; }

private:
    // The printer's settings with the plate narrowed to what the scene
    // covers.
    SliceRunSettings plateFor_(const SliceScene& scene) const;

    SliceRunSettings printer_;
    float minimumArea_;
    std::vector<Island> islands_;
};
