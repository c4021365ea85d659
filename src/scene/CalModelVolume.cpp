#include "scene/CalModelVolume.h"
#include "jobs/JobSequence.h"
#include "scene/SceneLog.h"

#include "core/ElementMesh.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SupportSetPort.h"
#include "jobs/GuiThreadCall.h"
#include "scene/QmlSignalProxy.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <cmath>

CalModelVolume* CalModelVolume::getInstance()
{
    static CalModelVolume* instance = new CalModelVolume();
    return instance;
}

CalModelVolume::CalModelVolume()
{
    name = QStringLiteral("CalModelVolume");
    // The completion belongs to the GUI thread, whoever made the job first.
    if (QCoreApplication* app = QCoreApplication::instance())
        moveToThread(app->thread());
    connect(this, &Job::doneSig, this, &CalModelVolume::publish_);
}

double CalModelVolume::meshVolume(const ElementMesh& mesh, const QMatrix4x4& linear)
{
    double sixfold = 0.0;
    // The walk only reads the mesh.
    MeshIterator walk(const_cast<ElementMesh*>(&mesh));
    QVector3D v[3];
    while (walk.nextLiveTriangle(v)) {
        const QVector3D a = linear.map(v[0]), b = linear.map(v[1]), c = linear.map(v[2]);
        sixfold += double(a.x()) * (double(b.y()) * c.z() - double(b.z()) * c.y()) -
                   double(a.y()) * (double(b.x()) * c.z() - double(b.z()) * c.x()) +
                   double(a.z()) * (double(b.x()) * c.y() - double(b.y()) * c.x());
    }
    return std::fabs(sixfold) / 6.0;
}

void CalModelVolume::queueMeasurement()
{
    // The scene is read on the GUI thread; a request from elsewhere (the
    // render pass acting on a support click) is taken there.
    postToGuiThread([this] {
        captureScene();
        JobSequence::getInstance()->addJob(this);
    });
}

void CalModelVolume::captureScene()
{
    auto scene = std::make_shared<Scene>();
    SupportSetPort* supportSet = SupportSetPort::instance();
    for (Model* model : ModelSet::getInstance()->models()) {
        if (model->_m_deleted)
            continue;
        auto mesh = std::make_shared<ElementMesh>();
        QMatrix4x4 linear;
        {
            QMutexLocker lock(&model->_m_mutex);
            mesh->copyFrom(model->_m_mesh);
            model->getLinearMatrix(linear);
        }
        scene->models.push_back({std::move(mesh), linear});
        supportSet->visitModelPartMeshes(model->_m_id, [&scene](const ElementMesh& part) {
            auto copy = std::make_shared<ElementMesh>();
            copy->copyFrom(part);
            scene->supports.push_back(std::move(copy));
        });
    }
    QMutexLocker lock(&figuresMutex_);
    captured_ = std::move(scene);
}

std::shared_ptr<const CalModelVolume::Scene> CalModelVolume::takeScene_()
{
    QMutexLocker lock(&figuresMutex_);
    // Taken, not kept: the copies would otherwise hold on to arrays the scene
    // has since replaced.
    return std::move(captured_);
}

namespace {

// The captured meshes share their arrays with the models. The last share is
// let go on the GUI thread, where the models' arrays are written: a write
// there finds the array unshared, and writes it in place, only once the
// measurement's reads are over.
template <typename Shared>
struct LetGoOnGuiThread
{
    Shared shared;
    ~LetGoOnGuiThread()
    {
        if (shared)
            postToGuiThread([spent = std::move(shared)] {});
    }
};

} // namespace

void CalModelVolume::exec()
{
    measuredWholeScene = false;
    const LetGoOnGuiThread<std::shared_ptr<const Scene>> held{takeScene_()};
    const std::shared_ptr<const Scene>& scene = held.shared;
    // Queued again behind a run that took the newest capture: nothing new.
    if (!scene) {
        measuredWholeScene = true;
        return;
    }
    double models = 0.0;
    double supports = 0.0;
    for (const PlacedMesh& placed : scene->models) {
        if (cancelRequested)
            return;
        models += meshVolume(*placed.mesh, placed.linear);
    }
    for (const std::shared_ptr<const ElementMesh>& part : scene->supports) {
        if (cancelRequested)
            return;
        supports += meshVolume(*part, QMatrix4x4());
    }
    {
        QMutexLocker lock(&figuresMutex_);
        measured_.modelVolume = float(models);
        measured_.supportVolume = float(supports);
        ++measured_.run;
    }
    measuredWholeScene = true;
}

CalModelVolume::Figures CalModelVolume::measured() const
{
    QMutexLocker lock(&figuresMutex_);
    return measured_;
}

void CalModelVolume::cancel()
{
    cancelRequested = true;
    qCDebug(sceneLog) << "calVolume Cancel" << 346 << "CalModelVolume::cancel";
}

void CalModelVolume::publish_()
{
    // Queued again meanwhile, the figures wait for that run.
    if (JobSequence::getInstance()->countJobs(name, false) == 0)
        QmlSignalProxy::getInstance()->setVolumeMeasuring(false);
    // The worker's flags belong to the run that may already be under way.
    const Figures figures = measured();
    if (figures.run == announcedRun_)
        return;
    announcedRun_ = figures.run;
    modelVolume = figures.modelVolume;
    supportVolume = figures.supportVolume;
    QmlSignalProxy* hub = QmlSignalProxy::getInstance();
    hub->modelVolume = modelVolume;
    emit hub->modelVolumeChanged();
    hub->supportVolume = supportVolume;
    emit hub->supportVolumeChanged();
    emit hub->priceChanged();
    emit hub->supportPriceChanged();
    // The run was queued behind the jobs of the operation that asked for it
    // (a hollowing, a repair): the meshes are now theirs, so the counts that
    // the status bar read at the operation's start are read again.
    emit hub->vertexCountChanged();
    emit hub->surfaceCountChanged();
}
