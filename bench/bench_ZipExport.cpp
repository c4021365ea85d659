// The whole zip image export of the benchmark model (a torus of 75,000
// triangles, 30 mm tall, on a 3840 x 2400 printer of 192 x 120 mm at
// 0.05 mm layers): the slicing run, rendering and PNG encoding of every
// layer, "run.gcode" and the archive. One export per iteration.
//
//   bench_ZipExport [benchmark flags]            time the export
//   bench_ZipExport --write-stl FILE             write the model for other slicers
//   bench_ZipExport --export FILE                one timed export to FILE
#include <benchmark/benchmark.h>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "formats/CWSMesh.h"
#include "formats/SlicerJobLayerSource.h"
#include "formats/ZipSlicerImage.h"
#include "picture/PreviewPaiter.h"
#include "settings/ConfigSet.h"
#include "settings/Configuration.h"
#include "settings/CurrentMachinePara.h"
#include "settings/MachineParameterStore.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"
#include "../tests/support/MeshGenerators.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const int kWidth = 3840, kHeight = 2400;
const float kPlatformWidth = 192.0f, kPlatformDepth = 120.0f, kLayer = 0.05f, kMachineHeight = 200.0f;

MeshGenerators::TriangleList benchmarkModel()
{
    // 2 * 250 * 150 = 75,000 triangles.
    return MeshGenerators::torus(40, 15, 250, 150, QVector3D(0, 0, 15));
}

bool writeStl(const QString& path)
{
    const MeshGenerators::TriangleList t = benchmarkModel();
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray head(80, '\0');
    f.write(head);
    char count[4];
    qToLittleEndian(quint32(t.size() / 3), count);
    f.write(count, 4);
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const QVector3D n = QVector3D::normal(t[i], t[i + 1], t[i + 2]);
        float values[12] = {n.x(), n.y(), n.z()};
        for (int k = 0; k < 3; ++k) {
            values[3 + 3 * k] = t[i + k].x();
            values[4 + 3 * k] = t[i + k].y();
            values[5 + 3 * k] = t[i + k].z();
        }
        char record[50] = {};
        for (int v = 0; v < 12; ++v)
            qToLittleEndian(values[v], record + 4 * v);
        f.write(record, 50);
    }
    return f.error() == QFileDevice::NoError;
}

struct Export
{
    SlicerJobPool pool;
    std::unique_ptr<SlicerJob> job;
    std::unique_ptr<SlicerJobLayerSource> source;
    std::unique_ptr<PreviewPaiter> preview;
    QTemporaryDir home;

    Export()
    {
        // A printer of its own in an empty settings folder: the slicing run
        // takes its layer height from the current profile.
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        ConfigSet* store = ConfigSet::getInstance();
        store->ensureConfigDir(home.filePath(QStringLiteral("Volmirax")));
        store->init();
        Configuration* printer = store->createMachineConfig(QStringLiteral("Bench"), QStringLiteral("Default"));
        store->changedMachine(printer->values.value(QStringLiteral("__name")));
        CurrentMachinePara* m = CurrentMachinePara::getInstance();
        MachineParameterStore::write(m->currProfile, QStringLiteral("layerHeight"), QString::number(kLayer), true);
        m->resolutionX = kWidth;
        m->resolutionY = kHeight;
        m->machineWidth = kPlatformWidth;
        m->machineDepth = kPlatformDepth;
        m->machineHeight = kMachineHeight;
        m->projectType = QStringLiteral("Normal");
        m->layerHeight = kLayer;
        m->bAntiAliasing = true;
        m->antiAliasLevel = 1;
        m->layerGcode = QStringLiteral("M6054 {image}\nG0 Z{rise_pos} F{rise_speed}\nG0 Z{fall_pos} F{fall_speed}");

        preview = std::make_unique<PreviewPaiter>();
        preview->editPrintSummary([](PreviewPaiter::PrintSummary& s) { s.layerHeight = kLayer; });
        // The run slices the scene's models.
        auto* model = new Model("torus.stl");
        MeshGenerators::addTo(model->_m_mesh, benchmarkModel());
        model->finishMeshUpdate(false, false);
        ModelSet::getInstance()->addModel(model);
        job = std::make_unique<SlicerJob>(&pool);
        source = std::make_unique<SlicerJobLayerSource>(*job, pool);
        SliceFileFormat::setLayerSource(source.get());
    }

    // Slices from scratch and saves; the file's size in bytes, or -1.
    qint64 run(MeshLoaderBase& format, const QString& path)
    {
        job->sliceDataValid = false;
        format.cancelRequested = false;
        if (format.save(path) != 0)
            return -1;
        return QFile(path).size();
    }
};

Export& exporter()
{
    static Export e;
    return e;
}

void exportZip(benchmark::State& state, MeshLoaderBase& format, const char* suffix)
{
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("torus.") + QLatin1String(suffix));
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = exporter().run(format, path);
        if (bytes < 0) {
            state.SkipWithError("export failed");
            break;
        }
    }
    state.counters["layers"] = exporter().job->layerCount();
    state.counters["MB"] = double(bytes) / 1e6;
}

void zipImageExport(benchmark::State& state)
{
    exportZip(state, *ZipSlicerImage::getInstance(), "zip");
}
BENCHMARK(zipImageExport)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();

void cwsExport(benchmark::State& state)
{
    exportZip(state, *CWSMesh::getInstance(), "cws");
}
BENCHMARK(cwsExport)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--write-stl") == 0)
        return writeStl(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "--export") == 0) {
        const QString path = QString::fromLocal8Bit(argv[2]);
        QElapsedTimer timer;
        timer.start();
        const qint64 bytes = exporter().run(*ZipSlicerImage::getInstance(), path);
        std::printf("zip image export: %.2f s, %d layers, %lld bytes\n", timer.elapsed() / 1000.0,
                    exporter().job->layerCount(), static_cast<long long>(bytes));
        return bytes < 0 ? 1 : 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
