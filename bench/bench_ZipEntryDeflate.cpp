// Where the zip image export spends its compression: a layer picture goes
// into the archive as a deflated entry, and its own PNG stream is deflate
// too. Three ways to split that work between the two, each timed on layers
// of two models (the benchmark torus, 110 mm across, and a sphere of 20 mm
// that leaves most of the 3840 x 2400 image dark), with the entry's bytes
// per layer as a counter:
//  - runsThenArchive: the PNG coded from the layer's runs, then deflated at
//    the archive's fastest level (what the export does);
//  - runsOnly: the same PNG, the entry kept as it is;
//  - archiveOnly: the rows as the PNG's stored blocks would hold them (a
//    filter byte and the greys of each row), deflated by the archive alone.
#include <benchmark/benchmark.h>

#include "BenchLayers.h"
#include "BenchMeshes.h"
#include "formats/GreyPngEncoder.h"
#include "formats/ZipArchiveStream.h"

#include <vector>

namespace {

const int kSampledLayers = 12;
// The archive's level for layer pictures.
const int kArchiveLevel = 1;

const std::vector<LayerRunImage>& layers(int model)
{
    static const std::vector<LayerRunImage> torus = BenchLayers::spread(BenchMeshes::torus(), kSampledLayers);
    static const std::vector<LayerRunImage> sphere =
        BenchLayers::spread(MeshGenerators::sphere(10, 200, 400, QVector3D(0, 0, 10)), kSampledLayers);
    return model == 0 ? torus : sphere;
}

// The image stream unfiltered: a filter byte of 0, then the row's greys.
QByteArray storedRows(const LayerRunImage& image)
{
    QByteArray rows;
    rows.reserve((image.width() + 1) * image.rowCount());
    for (int y = 0; y < image.rowCount(); ++y) {
        rows.append('\0');
        for (const LayerRunImage::Run* run = image.rowBegin(y); run != image.rowEnd(y); ++run)
            rows.append(run->last - run->first + 1, char(run->grey & 0xFF));
    }
    return rows;
}

template <typename Pack>
void packLayers(benchmark::State& state, Pack pack)
{
    const std::vector<LayerRunImage>& images = layers(int(state.range(0)));
    if (images.empty()) {
        state.SkipWithError("no layer could be composed");
        return;
    }
    GreyPngEncoder encoder;
    size_t next = 0, bytes = 0;
    for (auto _ : state) {
        const ZipArchiveStream::Packed entry = pack(encoder, images[next]);
        benchmark::DoNotOptimize(entry.bytes.constData());
        bytes += size_t(entry.bytes.size());
        next = (next + 1) % images.size();
    }
    state.counters["entryBytes"] = double(bytes) / double(state.iterations());
}

void runsThenArchive(benchmark::State& state)
{
    packLayers(state, [](GreyPngEncoder& encoder, const LayerRunImage& image) {
        return ZipArchiveStream::pack(encoder.encodeRuns(image), kArchiveLevel);
    });
}

void runsOnly(benchmark::State& state)
{
    packLayers(state, [](GreyPngEncoder& encoder, const LayerRunImage& image) {
        return ZipArchiveStream::pack(encoder.encodeRuns(image), 0);
    });
}

void archiveOnly(benchmark::State& state)
{
    packLayers(state, [](GreyPngEncoder&, const LayerRunImage& image) {
        return ZipArchiveStream::pack(storedRows(image), kArchiveLevel);
    });
}

// Argument 0: the torus, 1: the sphere.
BENCHMARK(runsThenArchive)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(runsOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(archiveOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
