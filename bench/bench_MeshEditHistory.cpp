// Memory of the mesh-edit undo: a model of about 1,000,000 triangles is edited
// 50 times while the history holds at most `kept` of those edits (the user
// undoes the newest edit and makes another one, which drops the undone one).
// Each edit keeps a copy of the mesh before and after it, so the peak memory
// must follow `kept`, not the 50 edits made.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QMutexLocker>

#include <algorithm>
#include <memory>

#include "../tests/support/MeshGenerators.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "meshedit/MeshEditJob.h"
#include "meshedit/MeshEditOperation.h"
#include "meshedit/MeshSnapshot.h"
#include "tools/ToolsProxy.h"

#include <unistd.h>

namespace {

// Resident memory of the process in MB.
double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return 0;
    return double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The cheapest edit that changes every vertex: the mesh moves by a hair.
// Its undo keeps what every mesh edit keeps, the mesh before and after.
class NudgeJob : public MeshEditJob
{
public:
    NudgeJob(MeshEditOperation* op, const OperationRecord& record)
        : MeshEditJob(op, record, QStringLiteral("benchNudgeJob")), model_(record.model)
    {
    }
    void exec() override
    {
        before_ = std::make_shared<MeshSnapshot>();
        before_->take(model_);
        QMutexLocker lock(&model_->_m_mutex);
        model_->_m_mesh.translate(QVector3D(0.001f, 0, 0));
    }

protected:
    void finish(SceneEdit& edit) override { edit.addChange(model_, before_); }

private:
    Model* model_;
    std::shared_ptr<MeshSnapshot> before_;
};

class NudgeOp : public MeshEditOperation
{
public:
    NudgeOp() : MeshEditOperation(QStringLiteral("benchNudge")) {}
    bool gatherOperation(OperationRecord& record, QString, QString) override
    {
        record.model = ViewStatePort::instance()->currentModel;
        return record.model != nullptr;
    }
    void redo(OperationRecord& record) override
    {
        if (!isFirstRun()) {
            replayRun(record);
            return;
        }
        openRun(record);
        queueJob(new NudgeJob(this, record));
    }
};

NudgeOp* nudge()
{
    static NudgeOp* op = [] {
        auto* made = new NudgeOp;
        ToolsProxy::getInstance()->registerTool(made);
        return made;
    }();
    return op;
}

void waitForRuns()
{
    while (nudge()->hasPendingRuns())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void editFiftyTimes(benchmark::State& state)
{
    const int kept = int(state.range(0));
    auto* model = new Model(QStringLiteral("torus.stl"));
    MeshGenerators::addTo(model->_m_mesh, MeshGenerators::torus(40, 10, 707, 707));
    model->finishMeshUpdate(false, true);
    model->saveLoadedSize();
    ModelSet::getInstance()->addModel(model);
    ViewStatePort::instance()->currentModel = model;
    ToolsProxy* proxy = ToolsProxy::getInstance();
    const double base = residentMb();
    double peak = base;
    for (auto _ : state) {
        for (int edit = 0; edit < 50; ++edit) {
            if (edit >= kept) {
                proxy->undoOperation();
                waitForRuns();
            }
            proxy->doOperation(QStringLiteral("benchNudge"), QString(), QString());
            waitForRuns();
            peak = std::max(peak, residentMb());
        }
    }
    state.counters["triangles"] = double(model->_m_mesh.triangleCount());
    state.counters["keptRuns"] = double(nudge()->keptRunCount());
    state.counters["baseMB"] = base;
    state.counters["peakAboveBaseMB"] = peak - base;
    // The next case starts from an empty history of its own.
    for (int k = 0; k < 50; ++k)
        proxy->undoOperation();
    proxy->doOperation(QStringLiteral("benchNudge"), QString(), QString());
    waitForRuns();
    proxy->undoOperation();
    ModelSet::getInstance()->removeModel(model);
    ViewStatePort::instance()->currentModel = nullptr;
}
BENCHMARK(editFiftyTimes)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
