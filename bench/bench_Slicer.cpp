// Slicing a generated model of about 75,000 triangles on a 3840 x 2400
// image at 0.05 mm layers: one layer's cut and composition per iteration.
// Arguments after the benchmark flags (width height pixelMm layerMm) change
// the printer set-up.
#include <benchmark/benchmark.h>

#include "core/ElementMesh.h"
#include "slicer/SliceLayer.h"
#include "slicer/SlicerElement.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"
#include "../tests/support/MeshGenerators.h"

#include <cstdlib>
#include <memory>

namespace {

// Three benchmarks share one scene and walk its layers. setup() holds the printer values, and
// scene() builds mesh, pool and job from them on its first call, ahead of the timed loop. main
// therefore fills setup() before it runs anything: a layer height changed later would not reach
// the scene.
struct Setup
{
    int width = 3840, height = 2400;
    float pixel = 0.05f, layer = 0.05f;
};

Setup& setup()
{
    static Setup s;
    return s;
}

// Pointers link the members: the pool's element refers to mesh, the job to pool. A Scene therefore
// has to stay at one address, and job, declared last, is destroyed first.
struct Scene
{
    ElementMesh mesh;
    SlicerJobPool pool;
    std::unique_ptr<SlicerJob> job;

    Scene()
    {
        // 2 * 250 * 150 = 75,000 triangles.
        MeshGenerators::addTo(mesh, MeshGenerators::torus(40, 15, 250, 150, QVector3D(0, 0, 15)));
        mesh.preProcessSlicer(2, setup().layer);
        SlicerElement e;
        e.mesh = &mesh;
        mesh.boundingBox(&e.boxMin, &e.boxMax);
        pool.models.push_back(e);
        job = std::make_unique<SlicerJob>(&pool);
        // Pixels times pixel size gives millimetres: 3840 x 0.05 = 192 by 2400 x 0.05 = 120.
        job->setPlatform(setup().width * setup().pixel, setup().height * setup().pixel);
        job->prepareLayers(setup().layer, e.boxMax.z());
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

void sliceAndComposeLayer(benchmark::State& state)
{
    Scene& s = scene();
    int index = 0;
    for (auto _ : state) {
        short* image = nullptr;
        s.job->getLayerImage(index, &image, setup().width, setup().height, SlicerJob::composeEverything, true);
        benchmark::DoNotOptimize(image);
        // Wraps round after the last layer, since the library picks the iteration count; needs at
        // least one layer.
        index = (index + 1) % s.job->layerCount();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(sliceAndComposeLayer)->Unit(benchmark::kMillisecond);

// Composition alone, as the image writers ask for it (runs, no pixels): each
// layer is cut with the clock stopped, then composed a few times.
void composeLayerRuns(benchmark::State& state)
{
    Scene& s = scene();
    constexpr int compositionsPerLayer = 4;
    int index = 0, composed = 0;
    for (auto _ : state) {
        // Iterations 0 to 3 compose layer 0, 4 to 7 layer 1; the first of each four does the cut.
        if (composed == 0) {
            state.PauseTiming();
            s.job->getLayer(index);
            state.ResumeTiming();
        }
        const LayerRunImage* runs = s.job->getLayerRunImage(index, setup().width, setup().height, SlicerJob::composeEverything);
        benchmark::DoNotOptimize(runs);
        if (++composed == compositionsPerLayer) {
            composed = 0;
            index = (index + 1) % s.job->layerCount();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(composeLayerRuns)->Unit(benchmark::kMillisecond);

void statisticsPass(benchmark::State& state)
{
    Scene& s = scene();
    SlicerJob::PathList contours;
    std::vector<int32_t> numbers;
    int index = 0;
    for (auto _ : state) {
        contours.clear();
        // getLayer runs inside the timing here, so what it costs to supply cutHeight counts as
        // well.
        s.job->layerSlice(s.pool.models, s.job->getLayer(index)->cutHeight, index, contours, numbers, false);
        index = (index + 1) % s.job->layerCount();
    }
}
BENCHMARK(statisticsPass)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has taken its own flags out of argv, so 5 means four values are left; with fewer
    // the defaults stay.
    if (argc >= 5) {
        setup().width = std::atoi(argv[1]);
        setup().height = std::atoi(argv[2]);
        setup().pixel = float(std::atof(argv[3]));
        setup().layer = float(std::atof(argv[4]));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
