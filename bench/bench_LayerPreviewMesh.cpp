// The 3D preview of an opened slice file: an 8K screen of empty layers (the
// cost of a picture's size alone, which a small file can announce) and of
// layers lit in a disc, as a part's layers are.
#include <benchmark/benchmark.h>

#include "core/Model.h"
#include "formats/LayerPreviewMesh.h"

#include <cstring>
#include <utility>

namespace {

const int kWidth = 7680;
const int kHeight = 4320;
const int kLayers = 8;

void build(benchmark::State& state, bool disc)
{
    for (auto _ : state) {
        Model model(QStringLiteral("preview"));
        LayerPreviewMesh mesh(&model, kWidth, kHeight, 218.88f, 123.12f);
        const int r = mesh.build(
            kLayers, LayerPreviewMesh::defaultWorkerCount(),
            [disc](int layer, uint8_t* out) {
                if (!disc)
                    return 0;
                const int radius = 600 + 20 * layer;
                for (int y = kHeight / 2 - radius; y < kHeight / 2 + radius; ++y) {
                    const int dy = y - kHeight / 2;
                    int half = 0;
                    while (half * half + dy * dy < radius * radius)
                        ++half;
                    std::memset(out + size_t(y) * kWidth + size_t(kWidth / 2 - half), 255, size_t(2 * half));
                }
                return 0;
            },
            [](int layer) { return std::make_pair(0.05f * float(layer), 0.05f * float(layer + 1)); }, nullptr,
            nullptr);
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(model._m_mesh.triangleCount());
    }
    state.SetItemsProcessed(state.iterations() * kLayers);
}

void emptyLayers(benchmark::State& state)
{
    build(state, false);
}
BENCHMARK(emptyLayers)->Unit(benchmark::kMillisecond);

void discLayers(benchmark::State& state)
{
    build(state, true);
}
BENCHMARK(discLayers)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
