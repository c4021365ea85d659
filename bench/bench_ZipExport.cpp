// The whole zip image export of the benchmark model (a torus of 75,000
// triangles, 30 mm tall, on a 3840 x 2400 printer of 192 x 120 mm at
// 0.05 mm layers): the slicing run, rendering and PNG encoding of every
// layer, "run.gcode" and the archive. One export per iteration. The goo
// export of the same job beside it, whose file should cost about as much.
//
//   bench_ZipExport [benchmark flags]            time the export
//   bench_ZipExport --write-stl FILE             write the model for other slicers
//   bench_ZipExport --export FILE [MODEL.stl [RES_X RES_Y PIXEL_MM LAYER_MM]]
//                                                one timed export to FILE (".zip",
//                                                ".cws", ".fhd", ".wow" or ".goo"), the
//                                                model loaded as the program loads it
#include <benchmark/benchmark.h>

#include "BenchMain.h"
#include "BenchMeshes.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "formats/CWSMesh.h"
#include "formats/GooDlpFormat.h"
#include "formats/WowMesh.h"
#include "formats/SlicerJobLayerSource.h"
#include "formats/ZipSlicerImage.h"
#include "picture/PreviewPaiter.h"
#include "settings/ConfigSet.h"
#include "settings/Configuration.h"
#include "settings/CurrentMachinePara.h"
#include "settings/MachineParameterStore.h"
#include "io/STLMesh.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"
#include "../tests/support/MeshGenerators.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>

namespace {

// The printer of the export: pixels, pixel size and layer height.
struct Printer
{
    int width = 3840;
    int height = 2400;
    float pixel = 0.05f;
    float layer = 0.05f;
};
const float kMachineHeight = 200.0f;

struct Export
{
    SlicerJobPool pool;
    std::unique_ptr<SlicerJob> job;
    std::unique_ptr<SlicerJobLayerSource> source;
    std::unique_ptr<PreviewPaiter> preview;
    // A settings folder of the export's own; the one BENCH_HOME gave when
    // the caller times a whole process (and removes the folder itself).
    std::optional<QTemporaryDir> temporaryHome;
    QString home;
    // Of the construction: the settings and printer set-up, then the model.
    double settingsSeconds = 0.0;

    // The torus made in memory when no model file is given.
    explicit Export(const QString& modelPath = QString(), const Printer& printer = Printer())
    {
        QElapsedTimer timer;
        timer.start();
        const float layer = printer.layer;
        // A printer of its own in an empty settings folder: the slicing run
        // takes its layer height from the current profile.
        if (qEnvironmentVariableIsEmpty("BENCH_HOME")) {
            temporaryHome.emplace();
            home = temporaryHome->path();
            qputenv("XDG_CONFIG_HOME", home.toUtf8());
        } else {
            home = qEnvironmentVariable("XDG_CONFIG_HOME");
        }
        ConfigSet* store = ConfigSet::getInstance();
        // The store set itself up in that folder when first asked for, as
        // the program's does: a second set-up would be the bench's own.
        const QString folder = QDir(QDir(home).filePath(QStringLiteral("Volmirax"))).absolutePath();
        if (store->getPath(1) != folder) {
            store->ensureConfigDir(folder);
            store->init();
        }
        Configuration* config = store->createMachineConfig(QStringLiteral("Bench"), QStringLiteral("Default"));
        store->changedMachine(config->values.value(QStringLiteral("__name")));
        CurrentMachinePara* m = CurrentMachinePara::getInstance();
        MachineParameterStore::write(m->currProfile, QStringLiteral("layerHeight"), QString::number(layer), true);
        m->resolutionX = printer.width;
        m->resolutionY = printer.height;
        m->machineWidth = printer.width * printer.pixel;
        m->machineDepth = printer.height * printer.pixel;
        m->machineHeight = kMachineHeight;
        m->projectType = QStringLiteral("Normal");
        m->layerHeight = layer;
        m->bAntiAliasing = true;
        m->antiAliasLevel = 1;
        m->layerGcode = QStringLiteral("M6054 {image}\nG0 Z{rise_pos} F{rise_speed}\nG0 Z{fall_pos} F{fall_speed}");

        preview = std::make_unique<PreviewPaiter>();
        preview->editPrintSummary([layer](PreviewPaiter::PrintSummary& s) { s.layerHeight = layer; });
        settingsSeconds = timer.nsecsElapsed() / 1e9;
        // The run slices the scene's models.
        auto* model = new Model(modelPath.isEmpty() ? QStringLiteral("torus.stl") : modelPath);
        if (modelPath.isEmpty()) {
            MeshGenerators::addTo(model->_m_mesh, BenchMeshes::torus());
            model->finishMeshUpdate(false, false);
        } else if (STLMesh::getInstance()->load(modelPath, model) != 0) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(modelPath));
            std::exit(1);
        }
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

Export& exporter(const QString& modelPath = QString(), const Printer& printer = Printer())
{
    static Export e(modelPath, printer);
    return e;
}

// The format that writes files with the path's suffix.
MeshLoaderBase& formatFor(const QString& path)
{
    if (path.endsWith(QLatin1String(".cws")))
        return *CWSMesh::getInstance();
    if (path.endsWith(QLatin1String(".fhd")) || path.endsWith(QLatin1String(".wow")))
        return *WowMesh::getInstance();
    if (path.endsWith(QLatin1String(".goo")))
        return *GooDlpFormat::getInstance();
    return *ZipSlicerImage::getInstance();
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

void gooExport(benchmark::State& state)
{
    exportZip(state, *GooDlpFormat::getInstance(), "goo");
}
BENCHMARK(gooExport)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();

// Seconds since the launch that BENCH_LAUNCHED_AT gives (the monotonic
// clock's seconds when the process was started), or -1 without it.
double secondsSinceLaunch()
{
    bool given = false;
    const double launched = qEnvironmentVariable("BENCH_LAUNCHED_AT").toDouble(&given);
    timespec now{};
    if (!given || clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return -1.0;
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9 - launched;
}

} // namespace

int main(int argc, char** argv)
{
    // The process's fixed cost, phase by phase: until main (loading the
    // libraries, their static set-up), the application object, the
    // settings, then the model and the export themselves.
    const double reachedMain = secondsSinceLaunch();
    QElapsedTimer sinceMain;
    sinceMain.start();
    const bool oneExport = argc > 1 && std::strcmp(argv[1], "--export") == 0;
    // A slice file holds no text: the export needs no fonts. The offscreen
    // platform keeps a font database all the same, and freeing it when the
    // application ends first loads the whole font set-up (some tens of
    // milliseconds on a busy machine); the minimal platform has none.
    if (oneExport && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "minimal");
    BenchMain::startAsTheProgram();
    QGuiApplication app(argc, argv);
    const double application = sinceMain.nsecsElapsed() / 1e9;
    if (argc == 3 && std::strcmp(argv[1], "--write-stl") == 0)
        return BenchMeshes::writeStl(QString::fromLocal8Bit(argv[2]), BenchMeshes::torus()) ? 0 : 1;
    if ((argc == 3 || argc == 4 || argc == 8) && oneExport) {
        // One export and the process ends: a pool thread leaves as soon as
        // it has nothing to do. Kept waiting for more work, every one of
        // them was woken and waited for in turn when the application ended,
        // a scheduling delay each on a busy machine.
        QThreadPool::globalInstance()->setExpiryTimeout(0);
        const QString path = QString::fromLocal8Bit(argv[2]);
        Printer printer;
        if (argc == 8) {
            printer.width = std::atoi(argv[4]);
            printer.height = std::atoi(argv[5]);
            printer.pixel = float(std::atof(argv[6]));
            printer.layer = float(std::atof(argv[7]));
            if (printer.width < 3 || printer.height < 3 || !(printer.pixel > 0) || !(printer.layer > 0)) {
                std::fprintf(stderr, "bad printer set-up\n");
                return 2;
            }
        }
        QElapsedTimer timer;
        timer.start();
        Export& e = exporter(argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString(), printer);
        const double loaded = timer.nsecsElapsed() / 1e9;
        const qint64 bytes = e.run(formatFor(path), path);
        const double exported = timer.nsecsElapsed() / 1e9;
        std::printf("export: %.2f s (model %.2f s), %d layers, %lld bytes\n", exported, loaded,
                    e.job->layerCount(), static_cast<long long>(bytes));
        std::printf("phases: main %.3f s, application %.3f s, settings %.3f s, model %.3f s, export %.3f s\n",
                    reachedMain, application, e.settingsSeconds, loaded - e.settingsSeconds, exported - loaded);
        std::fflush(stdout);
        return bytes < 0 ? 1 : 0;
    }
    return BenchMain::runBenchmarks(argc, argv);
}
