#include "view/CalModelVolume.h"
#include "jobs/JobSequence.h"

#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SupportSetPort.h"
#include "view/QmlSignalProxy.h"

#include <QCoreApplication>
#include <QDebug>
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

void CalModelVolume::exec()
{
    measuredWholeScene = false;
    double models = 0.0;
    double supports = 0.0;
    SupportSetPort* supportSet = SupportSetPort::instance();
    for (Model* model : ModelSet::getInstance()->models()) {
        if (cancelRequested)
            return;
        if (model->_m_deleted)
            continue;
        {
            QMutexLocker lock(&model->_m_mutex);
            QMatrix4x4 linear;
            model->getLinearMatrix(linear);
            models += meshVolume(model->_m_mesh, linear);
        }
        // By id: the window may delete the group while this runs.
        supportSet->visitModelPartMeshes(model->_m_id, [&supports](const ElementMesh& mesh) {
            supports += meshVolume(mesh, QMatrix4x4());
        });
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
    qDebug() << "calVolume Cancel" << 346 << "CalModelVolume::cancel";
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
