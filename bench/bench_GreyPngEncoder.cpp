// The PNG encoding of the zip image export alone: layers of the benchmark
// torus (75,000 triangles on a 3840 x 2400 image at 0.05 mm layers) are
// composed as runs once, then coded from their runs over and over, one
// layer per iteration, in turn. The counters give the runs a layer holds
// and the size of its file.
#include <benchmark/benchmark.h>

#include "BenchLayers.h"
#include "BenchMeshes.h"
#include "formats/GreyPngEncoder.h"

#include <vector>

namespace {

// Layers taken from the model, spread over its height, from the torus's
// thin top and bottom rings to its widest middle.
const int kSampledLayers = 24;

const std::vector<LayerRunImage>& layers()
{
    static const std::vector<LayerRunImage> l = BenchLayers::spread(BenchMeshes::torus(), kSampledLayers);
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
