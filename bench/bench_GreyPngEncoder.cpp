// The PNG encoding of the zip image export alone: layers of the benchmark
// torus (75,000 triangles on a 3840 x 2400 image at 0.05 mm layers) are
// composed as runs once, then coded from their runs over and over, one
// layer per iteration, in turn. The counters give the runs a layer holds
// and the size of its file.
#include <benchmark/benchmark.h>

#include "BenchMeshes.h"
#include "core/ElementMesh.h"
#include "formats/GreyPngEncoder.h"
#include "slicer/LayerRunImage.h"
#include "slicer/SlicerElement.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"

#include <memory>
#include <vector>

namespace {

const int kWidth = 3840, kHeight = 2400;
const float kPixel = 0.05f, kLayer = 0.05f;
// Layers taken from the model, spread over its height.
const int kSampledLayers = 24;

// Run images of layers spread over the torus, from its thin top and bottom
// rings to its widest middle.
std::vector<LayerRunImage> torusLayers()
{
    ElementMesh mesh;
    MeshGenerators::addTo(mesh, BenchMeshes::torus());
    mesh.preProcessSlicer(2, kLayer);
    SlicerJobPool pool;
    SlicerElement e;
    e.mesh = &mesh;
    mesh.boundingBox(&e.boxMin, &e.boxMax);
    pool.models.push_back(e);
    SlicerJob job(&pool);
    job.setPlatform(kWidth * kPixel, kHeight * kPixel);
    job.prepareLayers(kLayer, e.boxMax.z());
    std::vector<LayerRunImage> layers;
    for (int k = 0; k < kSampledLayers; ++k) {
        const int index = (2 * k + 1) * job.layerCount() / (2 * kSampledLayers);
        const LayerRunImage* runs = job.getLayerRunImage(index, kWidth, kHeight, SlicerJob::composeEverything);
        if (runs)
            layers.push_back(*runs);
    }
    return layers;
}

const std::vector<LayerRunImage>& layers()
{
    static const std::vector<LayerRunImage> l = torusLayers();
    return l;
}

void encodeTorusLayerRuns(benchmark::State& state)
{
    const std::vector<LayerRunImage>& images = layers();
    if (images.empty()) {
        state.SkipWithError("no layer could be composed");
        return;
    }
    GreyPngEncoder encoder;
    size_t next = 0, bytes = 0, runs = 0;
    for (auto _ : state) {
        const LayerRunImage& image = images[next];
        const QByteArray png = encoder.encodeRuns(image);
        benchmark::DoNotOptimize(png.constData());
        bytes += size_t(png.size());
        runs += image.runCount();
        next = (next + 1) % images.size();
    }
    state.counters["runs"] = double(runs) / double(state.iterations());
    state.counters["bytes"] = double(bytes) / double(state.iterations());
}
BENCHMARK(encodeTorusLayerRuns)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
