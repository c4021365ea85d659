#pragma once

// Layers of a model as the slicer composes them for a picture, for the
// benchmarks of what the writers do with a layer.

#include "../tests/support/MeshGenerators.h"
#include "core/ElementMesh.h"
#include "slicer/LayerRunImage.h"
#include "slicer/SlicerElement.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"

#include <vector>

namespace BenchLayers {

// The printer the layers are made for: pixels, pixel size, layer height.
struct Printer
{
    int width = 3840;
    int height = 2400;
    float pixel = 0.05f;
    float layer = 0.05f;
};

// Run images of `count` layers spread evenly over the model's height.
inline std::vector<LayerRunImage> spread(const MeshGenerators::TriangleList& triangles, int count,
                                         const Printer& printer = Printer())
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, triangles);
    mesh.preProcessSlicer(2, printer.layer);
    SlicerJobPool pool;
    SlicerElement e;
    e.mesh = &mesh;
    mesh.boundingBox(&e.boxMin, &e.boxMax);
    pool.models.push_back(e);
    SlicerJob job(&pool);
    job.setPlatform(printer.width * printer.pixel, printer.height * printer.pixel);
    job.prepareLayers(printer.layer, e.boxMax.z());
    std::vector<LayerRunImage> layers;
    for (int k = 0; k < count; ++k) {
        const int index = (2 * k + 1) * job.layerCount() / (2 * count);
        if (const LayerRunImage* runs =
                job.getLayerRunImage(index, printer.width, printer.height, SlicerJob::composeEverything))
            layers.push_back(*runs);
    }
    return layers;
}

} // namespace BenchLayers
