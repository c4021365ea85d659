// Loading a large binary or ASCII STL as the program loads a model file: the
// Wuson scan of assimp-testmodels split five times (every triangle into four,
// 3.8 M triangles) and laid out again beside itself where more are wanted;
// a file of the first N triangles is written once per size and loaded once
// per iteration. Linear loading keeps "triangles/s" the same at every size.
//
//   bench_StlLoad [benchmark flags]
#include <benchmark/benchmark.h>

#include "BenchMain.h"
#include "BenchMeshes.h"
#include "core/ElementMesh.h"
#include "core/Model.h"
#include "io/STLMesh.h"

#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace {

const char* const kScan = "/usr/share/assimp/models/STL/Wuson.stl";
const int kRefinements = 5;

// The refined scan, repeated side by side (shifted by its own width) until
// it holds `triangles`, cut there.
MeshGenerators::TriangleList scanTriangles(qint64 triangles)
{
    static const MeshGenerators::TriangleList refined =
        BenchMeshes::refined(BenchMeshes::readStl(QString::fromLatin1(kScan)), kRefinements, 1.0f, false);
    MeshGenerators::TriangleList out;
    if (refined.empty())
        return out;
    float width = 0.0f;
    for (const QVector3D& p : refined)
        width = std::max(width, std::abs(p.x()));
    const size_t corners = size_t(triangles) * 3;
    out.reserve(corners);
    for (int copy = 0; out.size() < corners; ++copy)
        for (size_t i = 0; i < refined.size() && out.size() < corners; ++i)
            out.push_back(refined[i] + QVector3D(2.5f * width * float(copy), 0.0f, 0.0f));
    return out;
}

// The triangles as an ASCII STL, each coordinate written so that it reads
// back as the same float.
bool writeAsciiStl(const QString& path, const MeshGenerators::TriangleList& t)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("solid scan\n");
    char line[160];
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        f.write("facet normal 0 0 0\nouter loop\n");
        for (size_t k = i; k < i + 3; ++k) {
            const int n = std::snprintf(line, sizeof line, "  vertex %.9g %.9g %.9g\n", double(t[k].x()),
                                        double(t[k].y()), double(t[k].z()));
            f.write(line, n);
        }
        f.write("endloop\nendfacet\n");
    }
    f.write("endsolid scan\n");
    return f.commit();
}

enum class StlKind { binary, ascii };

// The file of that many triangles, written on first use.
QString stlFile(qint64 triangles, StlKind kind = StlKind::binary)
{
    static QTemporaryDir folder;
    static std::map<std::pair<qint64, StlKind>, QString> written;
    auto it = written.find({triangles, kind});
    if (it != written.end())
        return it->second;
    const bool ascii = kind == StlKind::ascii;
    const QString path = folder.filePath(QStringLiteral("scan_%1%2.stl").arg(triangles).arg(ascii ? "_ascii" : ""));
    const MeshGenerators::TriangleList t = scanTriangles(triangles);
    if (!(ascii ? writeAsciiStl(path, t) : BenchMeshes::writeStl(path, t)))
        return QString();
    return written[{triangles, kind}] = path;
}

void report(benchmark::State& state, qint64 triangles, const ElementMesh& mesh)
{
    state.counters["triangles"] = double(mesh.triangleCount());
    state.counters["vertices"] = double(mesh.vertexCount());
    state.counters["triangles/s"] =
        benchmark::Counter(double(triangles) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Times `load` into a fresh model once per iteration; the model of the
// iteration before is freed outside the timing.
void timeLoads(benchmark::State& state, const std::function<bool(const QString&, Model&)>& load,
               StlKind kind = StlKind::binary)
{
    const qint64 triangles = state.range(0);
    const QString path = stlFile(triangles, kind);
    std::unique_ptr<Model> model;
    for (auto _ : state) {
        state.PauseTiming();
        model.reset();
        auto fresh = std::make_unique<Model>(path);
        state.ResumeTiming();
        if (path.isEmpty() || !load(path, *fresh)) {
            state.SkipWithError("load failed");
            break;
        }
        model = std::move(fresh);
    }
    if (model)
        report(state, triangles, model->_m_mesh);
}

// The reader alone: records to welded vertices and index words.
void readBinaryStl(benchmark::State& state)
{
    timeLoads(state, [](const QString& path, Model& model) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && STLMesh::readTriangles(file, &model._m_mesh, nullptr) == 0;
    });
}

// The whole load of a model file: the reader, then the model's own set-up
// (bounds, normals, the tables the view and the slicer use).
bool loadModelFile(const QString& path, Model& model)
{
    return STLMesh::getInstance()->load(path, &model) == 0;
}

void loadStlModel(benchmark::State& state)
{
    timeLoads(state, loadModelFile);
}

// The whole load of the same model as text, whose corners are merged in
// batches as binary records are.
void loadAsciiStlModel(benchmark::State& state)
{
    timeLoads(state, loadModelFile, StlKind::ascii);
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(300000)->Arg(1200000)->Arg(4800000);
    b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
}

BENCHMARK(readBinaryStl)->Apply(sizes);
BENCHMARK(loadStlModel)->Apply(sizes);
BENCHMARK(loadAsciiStlModel)->Apply(sizes);

} // namespace

int main(int argc, char** argv)
{
    BenchMain::startAsTheProgram();
    QGuiApplication app(argc, argv);
    return BenchMain::runBenchmarks(argc, argv);
}
